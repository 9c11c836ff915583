#pragma once
// The flight book's words and numbers, as every front end shows them: the list's columns,
// one flight's fields, the sums. German numbers (decimal comma, "." between thousands) for a
// person, plain ones (decimal point) for a program; durations as h:mm.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logbook/LogbookRows.h"

namespace qr::logbook::text {

// value with that many decimals: "1.234,56" in German, "1234.56" otherwise.
std::string number(double value, int decimals, bool german);
// Hours and minutes, rounded to the minute: "2:31", "0:07", "1234:05".
std::string hoursMinutes(std::int64_t seconds);
// "2024-06-12" and "11:02" of seconds since 1970 (as they stand: local times are passed in
// with their offset added).
std::string date(std::int64_t seconds);
std::string timeOfDay(std::int64_t seconds);
// The take-off time in the local time of the take-off place: "11:02", "09:02 UTC" when the
// flight's time zone is unknown.
std::string takeOffTime(const FlightRow& flight);
// "Hochalm", "Hochalm (Vorschlag)".
std::string siteText(const FlightRow& flight);
// "2024-06-12 11:02, Hochalm": what a report says to name a flight.
std::string flightLabel(const FlightRow& flight);
// Points with "*" when the search ended before it proved them best; "" without a score.
std::string points(const std::optional<Score>& score, bool german);

// One file of an import for a person: "neu: a.igc → Flug 7 (2024-06-12 11:02, Hochalm)",
// "schon im Flugbuch: …", "nicht gelesen: b.igc: <why>" (flight: the book's row, if read).
std::string importReportText(const FileReport& report, const std::optional<FlightRow>& flight);
// Its parts: "a.qvd (Track 3)", and the note (why not read, or the flight of a second logger).
std::string importWhere(const FileReport& report);
std::string importNote(const FileReport& report);

// "3 neu, 0 schon vorhanden, 1 nicht gelesen": what an import did.
std::string importTotalsText(const ImportTotals& totals);

// The columns of the flight list, in their order.
enum class FlightColumn {
    Number,
    Date,
    TakeOff,
    Site,
    Glider,
    Duration,
    HighestAltitude,
    XcType,
    Km,
    Points,
    Comment,
};
inline constexpr int kFlightColumns = static_cast<int>(FlightColumn::Comment) + 1;
std::string_view columnTitle(FlightColumn column);  // "Nr", "Datum", ...
std::string flightCell(const FlightRow& flight, FlightColumn column, bool german);

// One flight's fields and values ("Start", "2024-06-12 11:02 UTC, 13:02 Ortszeit (UTC+2:00)").
std::vector<std::pair<std::string, std::string>> detailRows(const FlightDetails& flight,
                                                            bool german);

// A table of sums: its header and one row per group, the totals last.
std::vector<std::vector<std::string>> statisticsRows(const std::vector<StatsRow>& rows, GroupBy by,
                                                     bool german);

}  // namespace qr::logbook::text
