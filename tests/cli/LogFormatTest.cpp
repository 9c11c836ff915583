// The flight book's texts on standard output: numbers, durations, dates, the tables on a
// terminal and in tab-separated form, CSV, and the lines of an import.
#include <gtest/gtest.h>

#include "cli/LogFormat.h"

namespace qr::cli::logtext {
namespace {

logbook::FlightRow sampleFlight() {
    logbook::FlightRow f;
    f.id = 17;
    f.takeOffUtc = 1718190125;  // 2024-06-12 11:02:05 UTC
    f.landingUtc = f.takeOffUtc + 9045;
    f.durationSeconds = 9045;
    f.highestAltitude = 2314;
    f.glider = "Skyfox Alto 3";
    f.site = "Hochalm";
    f.siteSuggested = true;
    f.xcontest = logbook::Score{"FAI-Dreieck", 1234.567, 1728.39, false};
    f.comment = "gut";
    return f;
}

TEST(LogText, NumbersAndDurations) {
    EXPECT_EQ(number(1234.5, 2, true), "1.234,50");
    EXPECT_EQ(number(1234.5, 2, false), "1234.50");
    EXPECT_EQ(number(2314, 0, true), "2.314");
    const struct {
        std::int64_t seconds;
        const char* text;
    } durations[] = {{0, "0:00"},    {29, "0:00"}, {30, "0:01"},          {3599, "1:00"},
                     {9045, "2:31"}, {-5, "0:00"}, {36000000, "10000:00"}};
    for (const auto& d : durations) EXPECT_EQ(hoursMinutes(d.seconds), d.text) << d.seconds;
}

TEST(LogText, DatesAndTheLocalTimeOfTheTakeOff) {
    logbook::FlightRow f = sampleFlight();
    EXPECT_EQ(date(f.takeOffUtc), "2024-06-12");
    EXPECT_EQ(takeOffTime(f), "11:02 UTC");
    f.utcOffsetMinutes = 120;
    EXPECT_EQ(takeOffTime(f), "13:02");
    f.utcOffsetMinutes = -780;  // the day before, local time
    EXPECT_EQ(date(f.localTakeOff()), "2024-06-11");
    EXPECT_EQ(takeOffTime(f), "22:02");
    EXPECT_EQ(date(-1), "1969-12-31");
    EXPECT_EQ(timeOfDay(-1), "23:59");
}

TEST(LogText, TheListOnATerminalAndForAProgram) {
    const std::vector<logbook::FlightRow> flights{sampleFlight()};
    const TableRows terminal = flightListTable(flights, true);
    EXPECT_EQ(terminal[1],
              (std::vector<std::string>{"17", "2024-06-12", "11:02 UTC", "Hochalm (Vorschlag)",
                                        "Skyfox Alto 3", "2:31", "2.314", "FAI-Dreieck", "1.234,57",
                                        "1.728,39*", "gut"}));
    const TableRows tabs = flightListTable(flights, false);
    EXPECT_EQ(tabs[1][6], "2314");
    EXPECT_EQ(tabs[1][8], "1234.57");
    EXPECT_EQ(tabs[1][9], "1728.39*");
}

TEST(LogText, StatisticsNameTheUnknownAndTheTotals) {
    std::vector<logbook::StatsRow> rows(2);
    rows[0].key = "";
    rows[0].flights = 2;
    rows[0].seconds = 5400;
    rows[1].total = true;
    rows[1].flights = 2;
    rows[1].seconds = 5400;
    rows[1].xcontestKm = 12.345;
    const TableRows table = statisticsTable(rows, logbook::GroupBy::Site, true);
    EXPECT_EQ(table[0][0], "Startplatz");
    EXPECT_EQ(table[1][0], "(unbekannt)");
    EXPECT_EQ(table[2][0], "Summe");
    EXPECT_EQ(table[2][2], "1:30");
    EXPECT_EQ(table[2][3], "12,35");
}

TEST(LogText, CsvQuotesWhatNeedsIt) {
    logbook::FlightDetails f;
    static_cast<logbook::FlightRow&>(f) = sampleFlight();
    f.comment = "Thermik, \"stark\"\nzweite Zeile";
    f.takeOff = logbook::PositionRow{47.2, 11.5, 1650};
    const std::string csv = flightsCsv({f});
    const std::size_t row = csv.find("\r\n") + 2;
    EXPECT_EQ(csv.substr(row, 43), "17,2024-06-12T11:02:05Z,2024-06-12T13:32:50");
    EXPECT_NE(csv.find(",\"Thermik, \"\"stark\"\"\nzweite Zeile\","), std::string::npos);
    EXPECT_NE(csv.find(",47.200000,11.500000,1650,"), std::string::npos);
}

TEST(LogText, TheLinesOfAnImport) {
    logbook::FileReport added;
    added.outcome = logbook::AddResult::Outcome::New;
    added.flight = 17;
    added.sameAs = 12;
    added.path = "/f/a.igc";
    EXPECT_EQ(importReportLine(added, sampleFlight(), true),
              "neu: /f/a.igc → Flug 17 (2024-06-12 11:02 UTC, Hochalm (Vorschlag)), zweiter "
              "Logger von Flug 12\n");
    EXPECT_EQ(importReportLine(added, sampleFlight(), false),
              "/f/a.igc\tneu\t17\t2024-06-12\t11:02 UTC\tHochalm (Vorschlag)\tzweiter Logger von "
              "Flug 12\n");
    logbook::FileReport bad;
    bad.reason = "keine B-Records";
    bad.path = "/f/b.igc";
    EXPECT_EQ(importReportLine(bad, std::nullopt, true),
              "nicht gelesen: /f/b.igc: keine B-Records\n");
    logbook::FileReport track;
    track.outcome = logbook::AddResult::Outcome::AlreadyThere;
    track.flight = 3;
    track.track = 2;
    track.path = "/a/x.qvd";
    EXPECT_EQ(importReportLine(track, sampleFlight(), true),
              "schon im Flugbuch: /a/x.qvd (Track 2) → Flug 3 (2024-06-12 11:02 UTC, Hochalm "
              "(Vorschlag))\n");
}

}  // namespace
}  // namespace qr::cli::logtext
