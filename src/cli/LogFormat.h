#pragma once
// The flight book on standard output: the tables of the log commands and the lines of an
// import, as the flight list shows its flights: aligned with the decimal comma on a
// terminal, tab-separated with a decimal point otherwise; durations as h:mm.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/TextTable.h"
#include "logbook/LogbookRows.h"

namespace qr::cli::logtext {

// value with that many decimals: "1.234,56" on a terminal, "1234.56" otherwise.
std::string number(double value, int decimals, bool terminal);
// Hours and minutes, rounded to the minute: "2:31", "0:07", "1234:05".
std::string hoursMinutes(std::int64_t seconds);
// "2024-06-12" and "11:02" of seconds since 1970 (as they stand: local times are passed in
// with their offset added).
std::string date(std::int64_t seconds);
std::string timeOfDay(std::int64_t seconds);
// The take-off time in the local time of the take-off place: "11:02", "09:02 UTC" when the
// flight's time zone is unknown.
std::string takeOffTime(const logbook::FlightRow& flight);
// "Hochalm", "Hochalm (Vorschlag)".
std::string siteText(const logbook::FlightRow& flight);
// "2024-06-12 11:02, Hochalm": what a report says to name a flight.
std::string flightLabel(const logbook::FlightRow& flight);

TableRows flightListTable(const std::vector<logbook::FlightRow>& flights, bool terminal);
TableRows flightDetailsTable(const logbook::FlightDetails& flight, bool terminal);
TableRows statisticsTable(const std::vector<logbook::StatsRow>& rows, logbook::GroupBy by,
                          bool terminal);
TableRows glidersTable(const std::vector<logbook::GliderRow>& gliders, bool terminal);
TableRows sitesTable(const std::vector<logbook::SiteRow>& sites, bool terminal);

// Every flight as CSV (RFC 4180, decimal point, times in UTC and ISO 8601), header first.
std::string flightsCsv(const std::vector<logbook::FlightDetails>& flights);

// One line of an import's report. On a terminal "neu: PATH → Flug 17 (2024-06-12 11:02,
// Hochalm)"; otherwise the fields of importReportHeader, tab-separated. `flight` names the
// flight of a new or known file.
std::string importReportHeader();
std::string importReportLine(const logbook::FileReport& report,
                             const std::optional<logbook::FlightRow>& flight, bool terminal);

}  // namespace qr::cli::logtext
