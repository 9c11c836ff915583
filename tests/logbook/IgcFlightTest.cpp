// What the flight book reads from one IGC text, and the flights it takes from a download.
#include <gtest/gtest.h>

#include <algorithm>

#include "IgcMaker.h"
#include "logbook/DownloadFlights.h"
#include "logbook/IgcFlight.h"

namespace qr::logbook {
namespace {

using test::FlightSpec;
using test::makeIgc;

TEST(DeriveFlight, FactsOfAFlightFollowFromHowItWasFlown) {
    FlightSpec spec;
    spec.groundBefore = 300;
    spec.flying = 3600;
    const DerivedFlight flight = deriveFlight(makeIgc(spec));
    const long long takeOff = test::dayStart(spec.date) + spec.firstFix + spec.groundBefore;
    // Take-off and landing are known to within the facts' span of 10 s.
    EXPECT_NEAR(static_cast<double>(flight.takeOffUtc), static_cast<double>(takeOff), 10);
    EXPECT_NEAR(static_cast<double>(flight.landingUtc), static_cast<double>(takeOff + 3600), 10);
    EXPECT_NEAR(flight.durationSeconds, 3600, 20);
    EXPECT_EQ(flight.durationSeconds, flight.landingUtc - flight.takeOffUtc);
    // 10 m/s for an hour, east along the parallel: 36 km there and as the crow flies.
    EXPECT_NEAR(flight.trackLength, 36000, 36000 * 0.01);
    ASSERT_TRUE(flight.largestDistance);
    EXPECT_NEAR(*flight.largestDistance, 36000, 36000 * 0.01);
    ASSERT_TRUE(flight.takeOff && flight.landing);
    EXPECT_NEAR(flight.takeOff->latitude, spec.latitude, 1e-4);
    EXPECT_NEAR(flight.takeOff->longitude, spec.longitude, 2e-3);
    EXPECT_NEAR(flight.landing->longitude - flight.takeOff->longitude,
                36000 / (test::kMetresPerDegree * std::cos(spec.latitude * M_PI / 180)), 5e-3);
    // Climbing 120 m and sinking 60 m a cycle of two minutes: 30 cycles, 1800 m net up.
    ASSERT_TRUE(flight.highestAltitude);
    EXPECT_NEAR(*flight.highestAltitude, spec.altitude + 1800 + 60, 5);
    EXPECT_GT(flight.altitudeGain, 1800);
    ASSERT_TRUE(flight.bestClimb);
    EXPECT_NEAR(*flight.bestClimb, 2.0, 0.05);
    EXPECT_EQ(flight.glider, "Skyfox Alto 3");
    EXPECT_EQ(flight.site, "Hochalm");
    EXPECT_FALSE(flight.utcOffsetMinutes);
    EXPECT_EQ(flight.fingerprint.count, spec.groundBefore + spec.flying + spec.groundAfter + 1);
}

TEST(DeriveFlight, LineEndsAndAGRecordChangeNothing) {
    FlightSpec spec;
    const DerivedFlight crlf = deriveFlight(makeIgc(spec));
    for (const char* end : {"\n", "\r"}) {
        spec.lineEnd = end;
        spec.gRecord = true;
        const DerivedFlight other = deriveFlight(makeIgc(spec));
        EXPECT_EQ(other.fingerprint, crlf.fingerprint);
        EXPECT_EQ(other.takeOffUtc, crlf.takeOffUtc);
        EXPECT_EQ(other.trackLength, crlf.trackLength);
        EXPECT_EQ(other.glider, crlf.glider);
    }
}

TEST(DeriveFlight, AFlightPastMidnightUtcCountsOnIntoTheNextDay) {
    FlightSpec spec;
    spec.firstFix = 23 * 3600 + 50 * 60;
    const DerivedFlight flight = deriveFlight(makeIgc(spec));
    EXPECT_NEAR(flight.durationSeconds, spec.flying, 20);
    EXPECT_GT(flight.landingUtc, test::dayStart(spec.date) + 86400);
}

TEST(DeriveFlight, TextsThatHoldNoFlightSayWhy) {
    const std::string fix = test::bRecord(40000, 47.2, 11.5, 1000) + "\r\n";
    const struct {
        std::string igc;
        std::string reason;
    } cases[] = {
        {"", "keine B-Records"},
        {"AXVN\r\nHFDTE120624\r\nLXVN\r\n", "keine B-Records"},
        {std::string("\x00\xff\x13garbage", 10), "keine B-Records"},
        {"HFDTE120624\r\nBROKEN RECORD\r\n", "kein gültiger B-Record"},
        {"HFDTE120624\r\nB9999994716929N01131644EA0167401652\r\n", "kein gültiger B-Record"},
        {"AXVN\r\n" + fix, "kein Datum (HFDTE)"},
        {"HFDTE320624\r\n" + fix, "ungültiges Datum: HFDTE320624"},
        {"HFDTEDATE:\r\n" + fix, "ungültiges Datum: HFDTEDATE:"},
    };
    for (const auto& c : cases) {
        try {
            deriveFlight(c.igc);
            ADD_FAILURE() << "read: " << c.igc;
        } catch (const UnreadableFlight& e) {
            EXPECT_EQ(e.what(), c.reason);
        }
    }
}

TEST(DeriveFlight, HeaderValuesFromAnySourceLongDatesAndPlaceholders) {
    const std::string fix = test::bRecord(40000, 47.2, 11.5, 1000) + "\n";
    const struct {
        std::string header;
        std::string glider, site;
    } cases[] = {
        {"HFDTEDATE:120624,01\nHPGTYGLIDERTYPE: Skyfox Alto 3 \nHOSITSite:Hochalm\n",
         "Skyfox Alto 3", "Hochalm"},
        {"HFDTE120624\nHFGTY:?\nHFSIT:None\n", "", ""},
        {"HFDTE120624\nHFGTYGLIDERTYPE:NKN\nHFSITSITE:not set\n", "", ""},
        {"HFDTE120624\nHFGTYGLIDERTYPE:---\nHFSITSITE:Col de l'Arpettaz\n", "",
         "Col de l'Arpettaz"},
        // Latin-1 bytes become UTF-8; UTF-8 stays.
        {"HFDTE120624\nHFSITSITE:M\xfcnchen\nHFGTYGLIDERTYPE:Gr\xc3\xbcn\n", "Grün", "München"},
    };
    for (const auto& c : cases) {
        const DerivedFlight flight = deriveFlight(c.header + fix);
        EXPECT_EQ(flight.glider, c.glider) << c.header;
        EXPECT_EQ(flight.site, c.site) << c.header;
    }
}

TEST(UtcOffset, TheFormsRecordersWrite) {
    const struct {
        const char* value;
        std::optional<int> minutes;
    } cases[] = {
        {"2", 120},           {"+2", 120},
        {"-3", -180},         {"+2.00", 120},
        {"-3.5", -210},       {"5.75", 345},
        {"+05:30", 330},      {"UTC+1", 60},
        {"utc-09:30", -570},  {"0", 0},
        {"+14", 840},         {"+15", std::nullopt},
        {"", std::nullopt},   {"CET", std::nullopt},
        {"2x", std::nullopt}, {"+05:60", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(utcOffsetMinutes(c.value), c.minutes) << c.value;
}

TEST(DeriveFlight, TheTimeZoneOfTheHeader) {
    FlightSpec spec;
    spec.timeZone = "+2.00";
    EXPECT_EQ(deriveFlight(makeIgc(spec)).utcOffsetMinutes, 120);
}

TEST(DownloadFlights, EachFlightOfTheMemoryAsTheLoggersOwnText) {
    const std::string memory = test::readFile(QR_SAMPLE_MEMORY);
    const std::vector<LoggerFlight> flights = flightsOfDownload(memory);
    // Track 3 of the sample has no fix.
    ASSERT_EQ(flights.size(), 3u);
    EXPECT_EQ(flights[0].track, 1);
    EXPECT_EQ(flights[1].track, 2);
    EXPECT_EQ(flights[2].track, 4);
    // The text of track 2 is the memory's lines from its A record to the line before the next
    // A record, the A record as the evaluation writes it.
    const std::size_t from = memory.find("AXQV0471FLIGHT:2");
    const std::size_t to = memory.find("AQVD0471FLIGHT:3");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(flights[1].igc, "AXVN 0471FLIGHT:2" + memory.substr(from + 16, to - from - 16));
    // Its G record came with it; the facts read it as a flight.
    EXPECT_NE(flights[1].igc.find("\r\nG07B33D09BC69B"), std::string::npos);
    EXPECT_EQ(deriveFlight(flights[1].igc).glider, "Skyfox Alto 3");
}

TEST(DownloadFlights, ATrackWithoutItsOwnDateGetsTheDateCarriedOver) {
    const std::string fixA = test::bRecord(40000, 47.2, 11.5, 1000);
    const std::string fixB = test::bRecord(50000, 47.2, 11.5, 1000);
    const std::string memory = "QUENDARIX\r\nAQVD0471FLIGHT:1\r\nHFDTE120624\r\n" + fixA +
                               "\r\nAQVD0471FLIGHT:2\r\nHFPLTPILOT:X\r\n" + fixB + "\r\n";
    const std::vector<LoggerFlight> flights = flightsOfDownload(memory);
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[0].igc, "AXVN 0471FLIGHT:1\r\nHFDTE120624\r\n" + fixA + "\r\n");
    EXPECT_EQ(flights[1].igc,
              "AXVN 0471FLIGHT:2\r\nHFDTE120624\r\nHFPLTPILOT:X\r\n" + fixB + "\r\n");
    EXPECT_EQ(deriveFlight(flights[1].igc).takeOffUtc, test::dayStart("120624") + 50000);
}

TEST(DownloadFlights, BytesThatAreNoMemoryGiveNoFlight) {
    EXPECT_TRUE(flightsOfDownload("").empty());
    EXPECT_TRUE(flightsOfDownload("garbage\r\nmore\r\n").empty());
}

}  // namespace
}  // namespace qr::logbook
