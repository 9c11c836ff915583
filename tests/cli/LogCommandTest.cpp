// quendarix-cli log, run as a program: import, list, show, edit, stats, gliders, sites,
// export, rebuild, the help of each subcommand and the exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CliRunner.h"
#include "logbook/IgcMaker.h"

namespace qr::test {
namespace {

using logbook::test::FlightSpec;
using logbook::test::makeIgc;
using logbook::test::readFile;
using logbook::test::writeFile;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::string> fields(const std::string& line, char separator = '\t') {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(separator, start)) != std::string::npos; start = end + 1)
        result.push_back(line.substr(start, end - start));
    result.push_back(line.substr(start));
    return result;
}

FlightSpec flight(int n) {
    FlightSpec spec;
    spec.longitude += 0.05 * n;
    spec.date = "1" + std::to_string(n) + "0624";  // the 10th, 11th, ... of June 2024
    return spec;
}

class LogCommand : public ::testing::Test {
protected:
    LogCommand() {
        for (int n = 0; n < 3; ++n)
            writeFile(season() + "/" + std::to_string(n) + ".igc", makeIgc(flight(n)));
    }
    std::string season() const { return cli_.root() + "/Flüge"; }
    std::string book() const { return cli_.root() + "/book.sqlite"; }
    CliResult log(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--logbook", book(), "log"});
        return cli_.run(args);
    }

    CliRunner cli_;
};

TEST_F(LogCommand, ImportReportsEachFileAndExitsThreeWhenOneIsUnreadable) {
    writeFile(season() + "/kaputt.igc", "kein Flug");
    CliResult r = log({"import", "--no-scores", season()});
    EXPECT_EQ(r.status, 3) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    EXPECT_EQ(out[0], "Datei\tErgebnis\tFlug\tDatum\tStart\tStartplatz\tHinweis");
    // Take-off is seen a few seconds before the pilot leaves the ground at 11:02:00.
    EXPECT_EQ(out[1], season() + "/0.igc\tneu\t1\t2024-06-10\t11:01 UTC\tHochalm (Vorschlag)\t");
    EXPECT_EQ(out[4], season() + "/kaputt.igc\tnicht gelesen\t\t\t\t\tkeine B-Records");
    EXPECT_NE(r.err.find("3 neu, 0 schon vorhanden, 1 nicht gelesen"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 Datei konnte nicht gelesen werden"), std::string::npos) << r.err;

    std::filesystem::remove(season() + "/kaputt.igc");
    r = log({"import", "--no-scores", season(), season() + "/1.igc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("0 neu, 4 schon vorhanden, 0 nicht gelesen"), std::string::npos) << r.err;
    EXPECT_EQ(fields(lines(r.out)[2])[1], "vorhanden");
    EXPECT_EQ(fields(lines(r.out)[2])[2], "2");
}

TEST_F(LogCommand, ListShowEditStatsAndExport) {
    ASSERT_EQ(log({"import", "--no-scores", season()}).status, 0);
    CliResult r = log({"edit", "2", "--comment", "Thermik, \"gut\""});
    ASSERT_EQ(r.status, 0) << r.err;

    r = log({"list", "--year", "2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto list = lines(r.out);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0],
              "Nr\tDatum\tStart\tStartplatz\tFluggerät\tDauer\tMax. Höhe\tXC-Typ\tkm\tPunkte\t"
              "Kommentar");
    const auto second = fields(list[2]);
    EXPECT_EQ(second[0], "2");
    EXPECT_EQ(second[1], "2024-06-11");
    EXPECT_EQ(second[4], "Skyfox Alto 3");
    EXPECT_EQ(second[5], "0:30");
    EXPECT_EQ(second[10], "Thermik, \"gut\"");
    EXPECT_EQ(lines(log({"list", "--year", "2023"}).out).size(), 1u);

    // The kept bytes, unchanged; an existing file is never replaced.
    const std::string out = cli_.root() + "/back.igc";
    r = log({"show", "1", "--igc", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(out) == readFile(season() + "/0.igc"));
    r = log({"show", "2", "--igc", out});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("existiert bereits"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(out) == readFile(season() + "/0.igc"));

    r = log({"show", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Streckenlänge\t18.00 km"), std::string::npos) << r.out;

    r = log({"stats", "--by", "month"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto stats = lines(r.out);
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(fields(stats[1])[0], "2024-06");
    EXPECT_EQ(fields(stats[1])[1], "3");
    EXPECT_EQ(fields(stats[2])[0], "Summe");
    EXPECT_EQ(fields(stats[2])[2], "1:31");  // three flights of 30 min and some seconds
    EXPECT_NE(r.err.find("Noch ohne Wertung: 3 Flüge"), std::string::npos) << r.err;

    const std::string csv = cli_.root() + "/flights.csv";
    r = log({"export", "--csv", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(readFile(csv));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].starts_with("Nr,Start (UTC),Landung (UTC),"));
    EXPECT_NE(rows[2].find(",\"Thermik, \"\"gut\"\"\","), std::string::npos) << rows[2];
    EXPECT_TRUE(rows[1].starts_with("1,2024-06-10T11:01:")) << rows[1];
}

TEST_F(LogCommand, GlidersAndSites) {
    FlightSpec other = flight(5);
    other.glider = "SKYFOX ALTO3";
    writeFile(season() + "/5.igc", makeIgc(other));
    ASSERT_EQ(log({"import", "--no-scores", season()}).status, 0);
    CliResult r = log({"gliders", "--join", "Skyfox Alto 3", "SKYFOX ALTO3"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(lines(r.out).size(), 2u) << r.out;
    EXPECT_EQ(fields(lines(r.out)[1])[2], "SKYFOX ALTO3 | Skyfox Alto 3");
    EXPECT_EQ(fields(lines(r.out)[1])[3], "4");
    EXPECT_EQ(log({"gliders", "--join", "Skyfox Alto 3", "Nimbus"}).status, 3);

    const FlightSpec place = flight(0);
    writeFile(cli_.root() + "/sites.geojson",
              "{\"type\":\"Feature\",\"properties\":{\"name\":\"Hochalm Süd\"},\"geometry\":"
              "{\"type\":\"Point\",\"coordinates\":[" +
                  std::to_string(place.longitude) + "," + std::to_string(place.latitude) + "]}}");
    r = log({"sites", "--import", cli_.root() + "/sites.geojson"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 Startplätze neu"), std::string::npos) << r.err;
    r = log({"list", "--site", "Hochalm Süd"});
    ASSERT_EQ(lines(r.out).size(), 2u) << r.out;
    EXPECT_EQ(fields(lines(r.out)[1])[3], "Hochalm Süd");
    // Suggestions get names from the pilot.
    r = log({"sites"});
    std::string suggestion;
    for (const std::string& line : lines(r.out))
        if (fields(line)[4] == "Vorschlag") suggestion = fields(line)[0];
    ASSERT_FALSE(suggestion.empty()) << r.out;
    r = log({"sites", "--rename", suggestion, "Zweiter Hang"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(log({"list", "--site", "Zweiter Hang"}).out.find("Vorschlag"), std::string::npos);
    EXPECT_EQ(lines(log({"list", "--site", "Zweiter Hang"}).out).size(), 2u);
}

TEST_F(LogCommand, RebuildIntoANewBookFromTheArchiveAndFolders) {
    writeFile(cli_.archive() + "2024-06-16_101500.qvd", readFile(QR_SAMPLE_MEMORY));
    const std::string fresh = cli_.root() + "/neu.sqlite";
    CliResult r = log({"rebuild", "--no-scores", "--into", fresh, season()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("6 neu"), std::string::npos) << r.err;
    EXPECT_EQ(lines(cli_.run({"--logbook", fresh, "log", "list"}).out).size(), 7u);
    // The configured book was not touched, and an existing file is no new book.
    EXPECT_FALSE(std::filesystem::exists(book()));
    r = log({"rebuild", "--into", fresh});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("existiert bereits"), std::string::npos) << r.err;
}

TEST_F(LogCommand, TheBookOfTheSettingsAndTheDefaultOne) {
    writeFile(cli_.config(), "[Flugbuch]\nDatei=" + cli_.root() + "/from-settings.sqlite\n");
    ASSERT_EQ(cli_.run({"log", "import", "--no-scores", season() + "/0.igc"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(cli_.root() + "/from-settings.sqlite"));
    std::filesystem::remove(cli_.config());
    ASSERT_EQ(cli_.run({"log", "import", "--no-scores", season() + "/0.igc"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(cli_.root() + "/data/QuendarixReader/flugbuch.sqlite"));
}

TEST_F(LogCommand, ScoresFollowTheImport) {
    CliResult r = log({"import", season() + "/0.igc"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto row = fields(lines(log({"list"}).out)[1]);
    EXPECT_EQ(row[7], "Freie Strecke");
    // A straight 18 km, and the minute on either side that the scorer gives a flight.
    EXPECT_NEAR(std::stod(row[8]), 18.0, 0.2);
    EXPECT_EQ(row[9], row[8]);  // free flight: a point a kilometre
}

TEST_F(LogCommand, HelpAndRefusals) {
    for (const char* sub :
         {"import", "list", "show", "edit", "stats", "gliders", "sites", "rebuild", "export"}) {
        const CliResult r = log({sub, "--help"});
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_TRUE(r.out.starts_with(std::string("Aufruf: quendarix-cli [OPTIONEN] log ") + sub))
            << r.out;
    }
    EXPECT_NE(log({"--help"}).out.find("rebuild"), std::string::npos);
    // Before anything was imported there is no book to read, and none is made.
    CliResult r = log({"list"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(book()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("log import"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(book()));
    ASSERT_EQ(log({"import", "--no-scores", season()}).status, 0);
    const struct {
        std::vector<std::string> args;
        int status;
        const char* text;
    } cases[] = {
        {{"bogus"}, 2, "Unbekannter Unterbefehl"},
        {{"list", "--year", "zwei"}, 2, "Kein Jahr: zwei"},
        {{"show", "99"}, 2, "Flug 99 gibt es im Flugbuch"},
        {{"show", "x1"}, 2, "Keine Flugnummer: x1"},
        {{"edit", "1"}, 2, "braucht --comment"},
        {{"stats", "--by", "week"}, 2, "Unbekannte Gruppierung"},
        {{"import"}, 2, "braucht eine Datei"},
        {{"export"}, 2, "braucht --csv"},
        {{"sites", "--rename", "1"}, 2, "braucht Nummer und Namen"},
        {{"sites", "--import", "/nonexistent.kml"}, 3, "/nonexistent.kml: Datei nicht gefunden"},
    };
    for (const auto& c : cases) {
        r = log(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace qr::test
