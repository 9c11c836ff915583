#pragma once
// The flight book on standard output: the tables of the log commands and the lines of an
// import, as the flight list shows its flights: aligned with the decimal comma on a
// terminal, tab-separated with a decimal point otherwise; durations as h:mm.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/TextTable.h"
#include "logbook/FlightText.h"
#include "logbook/LogbookRows.h"

namespace qr::cli::logtext {

// The book's own words and numbers (logbook/FlightText.h); `terminal` is their `german`.
using logbook::text::date;
using logbook::text::flightLabel;
using logbook::text::hoursMinutes;
using logbook::text::number;
using logbook::text::siteText;
using logbook::text::takeOffTime;
using logbook::text::timeOfDay;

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
