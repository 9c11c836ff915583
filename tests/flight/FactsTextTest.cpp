#include "flight/FactsText.h"

#include <gtest/gtest.h>

namespace qr::flight {
namespace {

TEST(FactsText, GermanAndPlainNumbers) {
    const struct {
        double value;
        int decimals;
        const char* german;
        const char* plain;
    } cases[] = {
        {2314, 0, "2.314", "2314"},
        {598, 0, "598", "598"},
        {1000000, 0, "1.000.000", "1000000"},
        {189.971, 2, "189,97", "189.97"},
        {118.734, 2, "118,73", "118.73"},
        {0.05, 2, "0,05", "0.05"},
        {-12, 0, "-12", "-12"},
        {-1234.56, 1, "-1.234,6", "-1234.6"},
        {-0.04, 1, "0,0", "0.0"},
        {999.96, 1, "1.000,0", "1000.0"},
        {3.2, 1, "3,2", "3.2"},
        {0, 0, "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(germanNumber(c.value, c.decimals), c.german) << c.value;
        EXPECT_EQ(plainNumber(c.value, c.decimals), c.plain) << c.value;
    }
}

TEST(FactsText, DurationsAndTimes) {
    EXPECT_EQ(durationText(2 * 3600 + 31 * 60 + 10), "2:31 h");
    EXPECT_EQ(durationText(2 * 3600 + 31 * 60 + 30), "2:32 h");
    EXPECT_EQ(durationText(59 * 60 + 45), "1:00 h");
    EXPECT_EQ(durationText(0), "0:00 h");
    EXPECT_EQ(timeOfDayText(36000), "10:00:00");
    EXPECT_EQ(timeOfDayText(86401), "00:00:01");  // the next day
}

FlightFacts sampleFacts() {
    FlightFacts facts;
    facts.fixes = 9000;
    facts.movementSeen = true;
    facts.takeOffTime = 10 * 3600 + 15 * 60;
    facts.landingTime = facts.takeOffTime + 2 * 3600 + 31 * 60;
    facts.pressureAltitude = AltitudeRange{598, 2314};
    facts.gnssAltitude = AltitudeRange{610, 2290};
    facts.source = AltitudeSource::Pressure;
    facts.altitudeGain = 3456;
    facts.greatestClimb = 3.24;
    facts.straightDistance = 4561;
    facts.largestDistanceFromTakeOff = 12345;
    return facts;
}

TEST(FactsText, LinesOfAFlight) {
    const std::vector<std::string> expected = {
        "Dauer 2:31 h",
        "Start 10:15:00 UTC, Landung 12:46:00 UTC",
        "max. Höhe 2.314 m, min. Höhe 598 m (Druckhöhe)",
        "GPS-Höhe 610 bis 2.290 m",
        "Höhengewinn 3.456 m",
        "bestes Steigen 3,2 m/s (über 30 s)",
        "Strecke Start–Landung 4,56 km",
        "größte Entfernung vom Start 12,35 km",
    };
    EXPECT_EQ(factLines(sampleFacts()), expected);
    EXPECT_EQ(factColumns(sampleFacts()),
              (std::vector<std::string>{"2:31 h", "2.314 m", "3.456 m", "12,35 km"}));
    EXPECT_EQ(factColumnHeaders().size(), factColumns(sampleFacts()).size());
    EXPECT_EQ(plainFactColumns(sampleFacts()),
              (std::vector<std::string>{"9060", "2314", "3456", "12.35"}));
    EXPECT_EQ(plainFactColumnHeaders().size(), plainFactColumns(sampleFacts()).size());
    EXPECT_EQ(barogramTitle(3, "2024-06-14", sampleFacts()),
              "Track 3, 2024-06-14: Start 10:15:00, Landung 12:46:00 UTC");
}

TEST(FactsText, AFlightThatOnlySankHadNoClimb) {
    // The best mean climb over the spans is then a sink, or rounds to none.
    const struct {
        double best;
        const char* line;
    } cases[] = {
        {-1.6, "kein Steigen (über 30 s)"},
        {-0.04, "kein Steigen (über 30 s)"},
        {0.0, "kein Steigen (über 30 s)"},
        {0.06, "bestes Steigen 0,1 m/s (über 30 s)"},
    };
    for (const auto& c : cases) {
        FlightFacts facts = sampleFacts();
        facts.greatestClimb = c.best;
        EXPECT_EQ(factLines(facts)[5], c.line) << c.best;
    }
}

TEST(FactsText, LinesWithoutBarometerOrPositionAndWithoutFixes) {
    FlightFacts facts = sampleFacts();
    facts.movementSeen = false;
    facts.pressureAltitude.reset();
    facts.source = AltitudeSource::Gnss;
    facts.straightDistance.reset();
    facts.largestDistanceFromTakeOff.reset();
    facts.greatestClimb.reset();
    const std::vector<std::string> expected = {
        "Dauer 2:31 h",
        "Erster Fix 10:15:00 UTC, letzter Fix 12:46:00 UTC (kein Flug erkannt)",
        "max. Höhe 2.290 m, min. Höhe 610 m (GPS-Höhe, kein Barometer)",
        "Höhengewinn 3.456 m",
    };
    EXPECT_EQ(factLines(facts), expected);
    EXPECT_EQ(factColumns(facts), (std::vector<std::string>{"2:31 h", "2.290 m", "3.456 m", "-"}));
    EXPECT_EQ(plainFactColumns(facts), (std::vector<std::string>{"9060", "2290", "3456", ""}));
    EXPECT_EQ(barogramTitle(1, "", facts),
              "Track 1: erster Fix 10:15:00, letzter Fix 12:46:00 UTC");
    EXPECT_EQ(factLines(FlightFacts{}), std::vector<std::string>{kNoFixesText});
    EXPECT_EQ(factColumns(FlightFacts{}), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(plainFactColumns(FlightFacts{}), (std::vector<std::string>{"", "", "", ""}));
}

}  // namespace
}  // namespace qr::flight
