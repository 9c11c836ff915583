#pragma once
// The hours of each month of a year, for the statistics page's bar chart, from the book's sums
// per month; and the same as words, for those who do not see the chart.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/LogbookRows.h"

namespace qr::logbook {

using MonthSeconds = std::array<std::int64_t, 12>;  // January first

// The seconds flown in each month of `year`, from statistics(GroupBy::Month).
MonthSeconds monthSeconds(const std::vector<StatsRow>& byMonth, int year);
// The years of statistics(GroupBy::Year), newest first.
std::vector<int> yearsOf(const std::vector<StatsRow>& byYear);

std::string_view monthName(int month);       // 1 to 12: "Januar"
std::string_view monthShortName(int month);  // "Jan", "Mär"
// "Stunden je Monat 2024: Januar 0:00, …, Juni 3:20, …"
std::string monthHoursText(const MonthSeconds& months, int year);

}  // namespace qr::logbook
