#include "logbook/MonthHours.h"

#include <algorithm>
#include <charconv>

#include "logbook/FlightText.h"

namespace qr::logbook {

namespace {

// The number at the front of text ("2024" of "2024-06"), none when it has none.
std::optional<int> leadingNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace

MonthSeconds monthSeconds(const std::vector<StatsRow>& byMonth, int year) {
    MonthSeconds months{};
    for (const StatsRow& row : byMonth) {
        // "2024-06"
        if (row.total || row.key.size() != 7 || row.key[4] != '-') continue;
        if (leadingNumber(row.key) != year) continue;
        const auto month = leadingNumber(std::string_view(row.key).substr(5));
        if (month && *month >= 1 && *month <= 12) months[*month - 1] += row.seconds;
    }
    return months;
}

std::vector<int> yearsOf(const std::vector<StatsRow>& byYear) {
    std::vector<int> years;
    for (const StatsRow& row : byYear)
        if (!row.total)
            if (const auto year = leadingNumber(row.key)) years.push_back(*year);
    std::sort(years.rbegin(), years.rend());
    return years;
}

std::string_view monthName(int month) {
    static constexpr std::string_view kNames[12] = {"Januar",    "Februar", "März",     "April",
                                                    "Mai",       "Juni",    "Juli",     "August",
                                                    "September", "Oktober", "November", "Dezember"};
    return kNames[std::clamp(month, 1, 12) - 1];
}

std::string_view monthShortName(int month) {
    static constexpr std::string_view kNames[12] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                    "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return kNames[std::clamp(month, 1, 12) - 1];
}

std::string monthHoursText(const MonthSeconds& months, int year) {
    std::string text = "Stunden je Monat " + std::to_string(year) + ": ";
    for (int m = 1; m <= 12; ++m)
        text += std::string(monthName(m)) + " " + text::hoursMinutes(months[m - 1]) +
                (m < 12 ? ", " : "");
    return text;
}

}  // namespace qr::logbook
