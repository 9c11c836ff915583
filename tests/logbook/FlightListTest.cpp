// The flight list a window shows, without a window: the search, the order of each column,
// the sums of what is shown, and the hours per month of the statistics page.
#include <gtest/gtest.h>

#include "logbook/FlightList.h"
#include "logbook/MonthHours.h"

namespace qr::logbook {
namespace {

using Column = text::FlightColumn;

FlightRow row(std::int64_t id, std::int64_t takeOff, int seconds, std::string site,
              std::string glider, std::optional<Score> score = std::nullopt,
              std::string comment = {}) {
    FlightRow f;
    f.id = id;
    f.takeOffUtc = takeOff;
    f.landingUtc = takeOff + seconds;
    f.durationSeconds = seconds;
    f.site = std::move(site);
    f.glider = std::move(glider);
    f.xcontest = std::move(score);
    f.comment = std::move(comment);
    return f;
}

constexpr std::int64_t kJune12 = 1718150400;  // 2024-06-12 00:00 UTC

// Four flights in the order flown, as the book gives them.
std::vector<FlightRow> season() {
    std::vector<FlightRow> flights{
        row(1, kJune12 + 11 * 3600, 2940, "Hochalm", "Skyfox Alto 3",
            Score{"FAI-Dreieck", 8.66, 12.12, true}, "Thermik am Grat"),
        row(2, kJune12 + 86400 + 9 * 3600, 600, "Übungshang", "Skyfox Alto 3", std::nullopt),
        row(3, kJune12 + 2 * 86400 + 13 * 3600, 3600, "", "Brisa 2",
            Score{"Freie Strecke", 20.5, 20.5, false}, "ÖSTERREICH-Runde"),
        row(4, kJune12 + 3 * 86400 + 8 * 3600, 600, "hochalm", "", Score{"", 0, 0, true}),
    };
    flights[0].highestAltitude = 2933;
    flights[2].highestAltitude = 3100;
    flights[1].utcOffsetMinutes = 120;  // local 11:00, later in the day than flight 4's 08:00
    return flights;
}

std::vector<std::int64_t> shownIds(const FlightList& list) {
    std::vector<std::int64_t> ids;
    for (int r = 0; r < list.size(); ++r) ids.push_back(list.flight(r).id);
    return ids;
}

TEST(FlightList, TheSearchIgnoresCaseAndLooksIntoEveryCell) {
    FlightList list;
    list.setFlights(season(), {});
    const struct {
        const char* search;
        std::vector<std::int64_t> shown;
    } cases[] = {
        {"", {1, 2, 3, 4}},  {"HOCHALM", {1, 4}},  // either spelling of the site
        {"übungs", {2}},                           // an umlaut of any case
        {"österreich", {3}},                       // the comment, written in capitals
        {"fai", {1}},                              // the type
        {"2024-06-13", {2}},                       // the date
        {"11:00", {1, 2}},                         // 11:00 UTC, and 09:00 UTC at UTC+2
        {"08:00 UTC", {4}},                        // a take-off whose time zone is unknown
        {"12,12", {1}},                            // the points as shown, decimal comma
        {"Segelflug", {}},
    };
    for (const auto& c : cases) {
        list.setSearch(c.search);
        EXPECT_EQ(shownIds(list), c.shown) << c.search;
    }
}

TEST(FlightList, EveryColumnSortsByItsValueAndEqualsStayInTheOrderFlown) {
    FlightList list;
    list.setFlights(season(), {3});
    const struct {
        Column column;
        std::vector<std::int64_t> ascending;
    } cases[] = {
        {Column::Number, {1, 2, 3, 4}},
        {Column::Date, {1, 2, 3, 4}},
        {Column::TakeOff, {4, 1, 2, 3}},          // time of day, local where known
        {Column::Site, {3, 1, 4, 2}},             // none first; case ignored; Ü after H
        {Column::Glider, {4, 3, 1, 2}},           // none first, then by name
        {Column::Duration, {2, 4, 1, 3}},         // 600 s twice: in the order flown
        {Column::HighestAltitude, {2, 4, 1, 3}},  // unknown first, as numbers
        {Column::XcType, {2, 4, 1, 3}},           // no score and no shape alike
        {Column::Km, {2, 4, 1, 3}},               // 8.66 before 20.5: numbers, not text
        {Column::Points, {2, 4, 1, 3}},
        {Column::Comment, {2, 4, 1, 3}},
    };
    for (const auto& c : cases) {
        list.sortBy(c.column, false);
        EXPECT_EQ(shownIds(list), c.ascending) << text::columnTitle(c.column);
    }
    list.sortBy(Column::Duration, true);
    EXPECT_EQ(shownIds(list), (std::vector<std::int64_t>{3, 1, 2, 4}));
    list.sortByFile(true);
    EXPECT_EQ(shownIds(list), (std::vector<std::int64_t>{3, 1, 2, 4}));
    EXPECT_TRUE(list.hasFile(0));
    EXPECT_FALSE(list.hasFile(1));
    EXPECT_EQ(list.rowOf(2), 2);
}

TEST(FlightList, TheTotalsAreThoseOfTheFlightsShown) {
    FlightList list;
    list.setFlights(season(), {});
    EXPECT_EQ(list.totals().flights, 4);
    EXPECT_EQ(list.totals().seconds, 2940 + 600 + 3600 + 600);
    EXPECT_NEAR(list.totals().km, 29.16, 1e-9);
    EXPECT_EQ(totalsText(list.totals()), "4 Flüge, 2:09 h, 29,16 km, 32,62 Punkte");
    list.setSearch("skyfox");
    EXPECT_EQ(totalsText(list.totals()), "2 Flüge, 0:59 h, 8,66 km, 12,12 Punkte");
    list.setSearch("nichts");
    EXPECT_EQ(totalsText(list.totals()), "0 Flüge, 0:00 h, 0,00 km, 0,00 Punkte");
    EXPECT_EQ(list.rowOf(1), std::nullopt);
}

TEST(FlightList, FoldingTouchesOnlyLettersAndGermanCapitals) {
    EXPECT_EQ(foldCase("ÄÖÜ äöü ß É Zürich-42"), "äöü äöü ß É zürich-42");
    EXPECT_EQ(foldCase("\xC3"), "\xC3");  // a cut-off character stays as it is
}

TEST(MonthHours, TheMonthsOfTheChosenYear) {
    std::vector<StatsRow> byMonth(5);
    byMonth[0].key = "2023-06";
    byMonth[0].seconds = 100;
    byMonth[1].key = "2024-01";
    byMonth[1].seconds = 3600;
    byMonth[2].key = "2024-06";
    byMonth[2].seconds = 12000;
    byMonth[3].key = "";  // a flight without a date: in no month
    byMonth[3].seconds = 7;
    byMonth[4].total = true;
    byMonth[4].key = "Summe";
    byMonth[4].seconds = 15707;
    const MonthSeconds months = monthSeconds(byMonth, 2024);
    EXPECT_EQ(months[0], 3600);
    EXPECT_EQ(months[5], 12000);
    EXPECT_EQ(months[1] + months[2] + months[3] + months[4] + months[6] + months[11], 0);
    EXPECT_EQ(monthSeconds(byMonth, 2023)[5], 100);
    EXPECT_TRUE(monthHoursText(months, 2024)
                    .starts_with("Stunden je Monat 2024: Januar 1:00, Februar 0:00,"));
    EXPECT_NE(monthHoursText(months, 2024).find("Juni 3:20,"), std::string::npos);

    std::vector<StatsRow> byYear(3);
    byYear[0].key = "2023";
    byYear[1].key = "2024";
    byYear[2].total = true;
    byYear[2].key = "Summe";
    EXPECT_EQ(yearsOf(byYear), (std::vector<int>{2024, 2023}));
}

}  // namespace
}  // namespace qr::logbook
