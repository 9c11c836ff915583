// The flight book: filling it from files, downloads and saved files, telling flights apart,
// second recorders, gliders, sites, sums, rebuild and the score worker.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>

#include "IgcMaker.h"
#include "flight/Fix.h"
#include "logbook/Logbook.h"
#include "logbook/ScoreWorker.h"
#include "logbook/SiteFile.h"
#include "xc/Score.h"

namespace qr::logbook {
namespace {

using Outcome = AddResult::Outcome;
using test::FlightSpec;
using test::makeIgc;
using test::writeFile;

std::string opensslHex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    for (const unsigned char b : digest) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

// A point `metres` north and `east` metres east of a spec's place.
FlightSpec movedBy(FlightSpec spec, double north, double east) {
    spec.latitude += north / test::kMetresPerDegree;
    spec.longitude += east / (test::kMetresPerDegree * std::cos(spec.latitude * M_PI / 180));
    return spec;
}

class BookTest : public ::testing::Test {
protected:
    std::string bookPath() const { return folder_ / "book.sqlite"; }
    Logbook& book() {
        if (!book_) book_ = std::make_unique<Logbook>(bookPath());
        return *book_;
    }
    // A test that only sets up casts the result away: its checks find a flight missing.
    AddResult add(const FlightSpec& spec, const std::string& name = "f.igc") {
        return book().addIgc(makeIgc(spec), Origin::Import, folder_ / name);
    }
    std::vector<FileReport> import(const std::vector<std::string>& paths) {
        std::vector<FileReport> reports;
        book().importPaths(paths, [&](const FileReport& r) { reports.push_back(r); });
        return reports;
    }
    std::string file(const std::string& name) const { return folder_ / name; }

    test::TempFolder folder_;
    std::unique_ptr<Logbook> book_;
};

TEST_F(BookTest, AnImportReportsEveryFileInOrderAndASecondOneAddsNothing) {
    // B records hold no date: flights flown alike on two days differ by where they went.
    FlightSpec first, second = movedBy(first, 0, 2000);
    second.date = "130624";
    second.lineEnd = "\n";
    FlightSpec firstWithCr = first;
    firstWithCr.lineEnd = "\r";
    writeFile(file("season/f1.igc"), makeIgc(first));
    writeFile(file("season/sub/f2.IGC"), makeIgc(second));
    writeFile(file("season/.hidden/f3.igc"), makeIgc(movedBy(first, 0, 5000)));
    writeFile(file("season/.f4.igc"), makeIgc(movedBy(first, 0, 9000)));
    writeFile(file("season/notes.txt"), "not a flight");
    writeFile(file("season/bad.igc"), "garbage");
    writeFile(file("season/nodate.igc"), test::bRecord(40000, 47, 11, 1000) + "\r\n");
    writeFile(file("season/z-copy.igc"), makeIgc(firstWithCr));

    const auto reports = import({file("season")});
    const struct {
        std::string path;
        Outcome outcome;
        std::int64_t flight;
        std::string reason;
    } expected[] = {
        {"season/bad.igc", Outcome::NotRead, 0, "keine B-Records"},
        {"season/f1.igc", Outcome::New, 1, ""},
        {"season/nodate.igc", Outcome::NotRead, 0, "kein Datum (HFDTE)"},
        {"season/sub/f2.IGC", Outcome::New, 2, ""},
        {"season/z-copy.igc", Outcome::AlreadyThere, 1, ""},
    };
    ASSERT_EQ(reports.size(), std::size(expected));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].path, file(expected[i].path));
        EXPECT_EQ(reports[i].outcome, expected[i].outcome) << expected[i].path;
        EXPECT_EQ(reports[i].flight, expected[i].flight) << expected[i].path;
        EXPECT_EQ(reports[i].reason, expected[i].reason) << expected[i].path;
    }

    ImportTotals again;
    book().importPaths({file("season")}, [&](const FileReport& r) { again.count(r); });
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.alreadyThere, 3);
    EXPECT_EQ(again.notRead, 2);
    EXPECT_EQ(book().flights().size(), 2u);

    // The bytes are kept as they came, under their SHA-256, with every place they were seen.
    const std::string bytes = test::readFile(file("season/f1.igc"));
    EXPECT_EQ(book().igcBytes(1), bytes);
    const auto details = book().flight(1);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->igcSha256, opensslHex(bytes));
    std::vector<std::string> seen;
    for (const SourceRow& s : details->sources) seen.push_back(s.path);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{file("season/f1.igc"), file("season/z-copy.igc")}));
}

TEST_F(BookTest, PathsThatCannotBeReadAreReportedAndTheRestIsImported) {
    writeFile(file("ok.igc"), makeIgc({}));
    std::filesystem::create_directories(file("locked"));
    writeFile(file("locked/x.igc"), makeIgc(movedBy({}, 0, 4000)));
    std::filesystem::permissions(file("locked"), std::filesystem::perms::none);
    const bool root = ::geteuid() == 0;  // root reads every folder
    const auto reports = import({file("missing.igc"), file("locked"), file("ok.igc")});
    std::filesystem::permissions(file("locked"), std::filesystem::perms::owner_all);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].outcome, Outcome::NotRead);
    EXPECT_EQ(reports[0].reason, "Datei nicht gefunden");
    if (!root) {
        EXPECT_EQ(reports[1].outcome, Outcome::NotRead);
        EXPECT_EQ(reports[1].reason, "Ordner nicht lesbar: Dateizugriff verweigert");
    }
    EXPECT_EQ(reports.back().outcome, Outcome::New);
}

TEST_F(BookTest, ASecondRecordersLogIsLinkedAndNeverCountedTwice) {
    FlightSpec base;
    base.flying = 3600;
    ASSERT_EQ(add(base).outcome, Outcome::New);
    const struct {
        const char* what;
        int laterSeconds;
        double northMetres;
        bool linked;
    } cases[] = {
        {"40 s later, 100 m away", 40, 100, true},
        {"110 s earlier, 250 m away", -110, -250, true},
        {"130 s later", 130, 0, false},
        {"400 m away", 0, 400, false},
    };
    std::int64_t expectedFlights = 1;
    for (const auto& c : cases) {
        FlightSpec other = movedBy(base, c.northMetres, 0);
        other.firstFix += c.laterSeconds;
        other.glider = "Vario";
        const AddResult result = add(other);
        ASSERT_EQ(result.outcome, Outcome::New) << c.what;
        EXPECT_EQ(result.sameAs, c.linked ? std::optional<std::int64_t>(1) : std::nullopt)
            << c.what;
        if (!c.linked) ++expectedFlights;
    }
    EXPECT_EQ(static_cast<std::int64_t>(book().flights().size()), expectedFlights);
    const auto details = book().flight(1);
    EXPECT_EQ(details->repeats, (std::vector<std::int64_t>{2, 3}));
    const StatsRow total = book().statistics(GroupBy::Year).back();
    EXPECT_TRUE(total.total);
    EXPECT_EQ(total.flights, expectedFlights);
    std::int64_t seconds = 0;
    for (const FlightRow& f : book().flights()) seconds += f.durationSeconds;
    EXPECT_EQ(total.seconds, seconds);
}

TEST_F(BookTest, TakeOffsAMinuteApartAcrossMidnightUtcAreTwoFlights) {
    FlightSpec late;
    late.firstFix = 23 * 3600 + 57 * 60 + 30;  // take-off about 23:59:30
    FlightSpec early = movedBy(late, 50, 0);
    early.firstFix = 23 * 3600 + 58 * 60 + 40;  // take-off about 00:00:40, the next UTC day
    EXPECT_FALSE(add(late).sameAs);
    const AddResult second = add(early);
    EXPECT_FALSE(second.sameAs);
    EXPECT_EQ(book().flights().size(), 2u);
}

TEST_F(BookTest, JoinedSpellingsAreOneGliderInEverySum) {
    FlightSpec a, b = movedBy(a, 0, 3000), c = movedBy(a, 0, 6000);
    b.glider = "SKYFOX ALTO3";
    c.glider = "SKYFOX ALTO3";
    c.date = "130624";
    (void)add(a);
    (void)add(b);
    ASSERT_EQ(book().gliders().size(), 2u);
    book().joinGliders("Skyfox Alto 3", "skyfox alto3");
    const auto gliders = book().gliders();
    ASSERT_EQ(gliders.size(), 1u);
    EXPECT_EQ(gliders[0].name, "Skyfox Alto 3");
    EXPECT_EQ(gliders[0].spellings, (std::vector<std::string>{"SKYFOX ALTO3", "Skyfox Alto 3"}));
    // A flight of the joined spelling that comes later counts for the joined glider too.
    (void)add(c);
    const auto byGlider = book().statistics(GroupBy::Glider);
    ASSERT_EQ(byGlider.size(), 2u);  // one glider and the totals
    EXPECT_EQ(byGlider[0].key, "Skyfox Alto 3");
    EXPECT_EQ(byGlider[0].flights, 3);
    ListFilter filter;
    filter.glider = "skyfox alto3";
    EXPECT_EQ(book().flights(filter).size(), 3u);
    EXPECT_THROW(book().joinGliders("Skyfox Alto 3", "Nimbus"), LogbookError);
}

TEST_F(BookTest, SitesFromHeadersFilesAndThePilot) {
    FlightSpec a;  // Hochalm
    FlightSpec b = movedBy(a, 300, 0);
    b.site = "Hochalm Ost";
    b.date = "130624";
    FlightSpec c = movedBy(a, -800, 0);
    c.site = "Talwiese";
    c.date = "140624";
    FlightSpec d = movedBy(a, 0, 20000);
    d.site = "";
    d.date = "150624";
    for (const FlightSpec& s : {a, b, c, d}) (void)add(s);

    auto siteOf = [this](std::int64_t id) { return book().flight(id)->site; };
    auto suggested = [this](std::int64_t id) { return book().flight(id)->siteSuggested; };
    EXPECT_EQ(siteOf(1), "Hochalm");
    EXPECT_TRUE(suggested(1));
    EXPECT_EQ(siteOf(2), "Hochalm");  // within 500 m of the first suggestion
    EXPECT_EQ(siteOf(3), "Talwiese");
    EXPECT_EQ(siteOf(4), "");

    // A site file: a point 100 m from the Hochalm take-off names both its flights, and the
    // suggestion no flight is named by any more goes.
    const FlightSpec place = movedBy(a, 100, 0);
    const std::string geojson =
        "{\"type\":\"FeatureCollection\",\"features\":["
        "{\"type\":\"Feature\",\"properties\":{\"name\":\"Hochalm Startplatz\"},"
        "\"geometry\":{\"type\":\"Point\",\"coordinates\":[" +
        std::to_string(place.longitude) + "," + std::to_string(place.latitude) +
        ",1650]}},"
        "{\"type\":\"Feature\",\"properties\":{\"name\":\"Weg\"},"
        "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[11,47],[11.1,47.1]]}},"
        "{\"type\":\"Feature\",\"properties\":{},"
        "\"geometry\":{\"type\":\"Point\",\"coordinates\":[11.2,47.2]}},"
        "{\"type\":\"Feature\",\"properties\":{\"name\":\"Fern\"},"
        "\"geometry\":{\"type\":\"Point\",\"coordinates\":[200,47.2]}}]}";
    const SiteFileReport report = book().importSites(geojson);
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(report.notRead, 3);
    EXPECT_EQ(siteOf(1), "Hochalm Startplatz");
    EXPECT_FALSE(suggested(1));
    EXPECT_EQ(siteOf(2), "Hochalm Startplatz");
    for (const SiteRow& s : book().sites()) EXPECT_NE(s.name, "Hochalm");
    EXPECT_EQ(book().importSites(geojson).added, 0);  // the same file again adds nothing

    // Naming a suggestion confirms it and names every flight from it.
    const std::int64_t talwiese = *book().flight(3)->siteId;
    book().renameSite(talwiese, "Talwiese Nord");
    EXPECT_EQ(siteOf(3), "Talwiese Nord");
    EXPECT_FALSE(suggested(3));

    // The pilot names a take-off nobody named: a site there, for every flight from there.
    book().setSite(4, "Kleiner Hügel");
    FlightSpec e = movedBy(d, 200, 0);
    e.date = "160624";
    (void)add(e);
    EXPECT_EQ(siteOf(5), "Kleiner Hügel");
    ListFilter filter;
    filter.site = "kleiner hügel";
    EXPECT_EQ(book().flights(filter).size(), 2u);
    EXPECT_THROW(book().renameSite(999, "x"), LogbookError);
    EXPECT_THROW((void)book().importSites("no site file"), LogbookError);
    EXPECT_THROW((void)book().importSites("{\"type\": broken"), LogbookError);
}

TEST(SiteFile, KmlPlacemarksAsSiteFilesWriteThem) {
    const std::string kml =
        "<?xml version=\"1.0\"?>\n<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\">"
        "<kml:Document><kml:Placemark><kml:name><![CDATA[Col & Lac]]></kml:name>"
        "<kml:Point><kml:coordinates> 6.5, 45.9,1800 </kml:coordinates></kml:Point>"
        "</kml:Placemark>\n"
        "<Placemark id=\"p2\"><name>Berg &amp; Tal &#xE4;</name><description>x</description>"
        "<Point><coordinates>11.25,47.5</coordinates></Point></Placemark>"
        "<Placemark><name>Only a line</name><LineString><coordinates>1,2 3,4</coordinates>"
        "</LineString></Placemark>"
        "<Placemark><name/><Point><coordinates>1,2</coordinates></Point></Placemark>"
        "<Placemark><name>Cut off</name><Point><coordinates>1,";
    const SiteFileContent content = readKmlSites(kml);
    ASSERT_EQ(content.sites.size(), 2u);
    EXPECT_EQ(content.sites[0].name, "Col & Lac");
    EXPECT_DOUBLE_EQ(content.sites[0].latitude, 45.9);
    EXPECT_DOUBLE_EQ(content.sites[0].longitude, 6.5);
    EXPECT_EQ(content.sites[1].name, "Berg & Tal ä");
    EXPECT_EQ(content.notRead, 2);  // the line and the empty name; the cut-off one is no element
}

TEST_F(BookTest, SumsPerYearAndMonthInTheLocalTimeOfTheTakeOff) {
    FlightSpec june, newYear = movedBy(june, 0, 5000), lastYear = movedBy(june, 0, 10000);
    june.date = "120624";
    lastYear.date = "010823";
    newYear.date = "311224";
    // Take-off about 22:32 UTC on 31 December 2024: 00:32 on 1 January 2025 at UTC+2.
    newYear.firstFix = 22 * 3600 + 30 * 60;
    newYear.timeZone = "+2";
    for (const FlightSpec& s : {june, newYear, lastYear}) (void)add(s);
    const auto byYear = book().statistics(GroupBy::Year);
    ASSERT_EQ(byYear.size(), 4u);
    EXPECT_EQ(byYear[0].key, "2023");
    EXPECT_EQ(byYear[1].key, "2024");
    EXPECT_EQ(byYear[2].key, "2025");
    EXPECT_TRUE(byYear[3].total);
    std::int64_t seconds = 0;
    int longest = 0;
    for (const FlightRow& f : book().flights()) {
        seconds += f.durationSeconds;
        longest = std::max(longest, f.durationSeconds);
    }
    EXPECT_EQ(byYear[3].seconds, seconds);
    EXPECT_EQ(byYear[3].longestSeconds, longest);
    EXPECT_EQ(byYear[3].flights, 3);
    const auto byMonth = book().statistics(GroupBy::Month);
    EXPECT_EQ(byMonth[0].key, "2023-08");
    EXPECT_EQ(byMonth[1].key, "2024-06");
    EXPECT_EQ(byMonth[2].key, "2025-01");
    ListFilter filter;
    filter.year = 2025;
    ASSERT_EQ(book().flights(filter).size(), 1u);
    EXPECT_EQ(book().flights(filter)[0].utcOffsetMinutes, 120);
}

TEST_F(BookTest, ADownloadAndTheFileSavedFromItAreOneFlight) {
    const std::string memory = test::readFile(QR_SAMPLE_MEMORY);
    const auto first = book().addDownload(memory, file("downloads/2024-06-16_101500.qvd"));
    ASSERT_EQ(first.size(), 3u);
    for (const FileReport& r : first) EXPECT_EQ(r.outcome, Outcome::New);
    EXPECT_EQ(first[2].track, 4);
    for (const FileReport& r : book().addDownload(memory, file("downloads/again.qvd")))
        EXPECT_EQ(r.outcome, Outcome::AlreadyThere);
    const std::string loggerText = *book().igcBytes(1);
    EXPECT_TRUE(loggerText.starts_with("AXVN 0471FLIGHT:1\r\nHFDTE120624\r\n"));

    // The saved file: the first A record, the completed header, the same B records, the
    // signature. It replaces the logger's text; the flight stays one.
    std::string saved =
        "AXVN QUENDARIX\r\nHFDTE120624\r\nHFPLTPILOT:Erika Musterfrau\r\n"
        "HFGTYGLIDERTYPE:Skyfox Alto 3 Light\r\nHFSITSITE:Hochalm\r\n";
    for (std::size_t at = loggerText.find("\r\nB"); at != std::string::npos;
         at = loggerText.find("\r\nB", at + 2))
        saved += loggerText.substr(at + 2, loggerText.find("\r\n", at + 2) - at);
    saved += "LQVDsaved\r\nG0123\r\n";
    writeFile(file("out/46CHaMu1.igc"), saved);
    const FileReport recorded = book().recordSavedFile(file("out/46CHaMu1.igc"));
    EXPECT_EQ(recorded.outcome, Outcome::AlreadyThere);
    EXPECT_EQ(recorded.flight, 1);
    EXPECT_EQ(book().igcBytes(1), saved);
    const auto details = book().flight(1);
    EXPECT_EQ(details->igcOrigin, Origin::Save);
    EXPECT_EQ(details->headerGlider, "Skyfox Alto 3 Light");
    EXPECT_EQ(details->sources.size(), 3u);  // two downloads and the saved file
    // Importing the saved file later changes nothing.
    EXPECT_EQ(book().addIgc(saved, Origin::Import, file("out/46CHaMu1.igc")).outcome,
              Outcome::AlreadyThere);
    EXPECT_EQ(book().igcBytes(1), saved);
    // A saved file that cannot be read is reported, not thrown.
    const FileReport missing = book().recordSavedFile(file("out/none.igc"));
    EXPECT_EQ(missing.outcome, Outcome::NotRead);
    EXPECT_EQ(missing.reason, "Datei nicht gefunden");
}

TEST_F(BookTest, RebuildDerivesAfreshAndKeepsWhatThePilotEntered) {
    FlightSpec a, b = movedBy(a, 0, 3000);
    b.date = "130624";
    b.glider = "SKYFOX ALTO3";
    (void)add(a);
    (void)add(b);
    book().setComment(1, "Thermik bis 2800 m");
    book().setGlider(2, "Leihschirm");
    book().joinGliders("Skyfox Alto 3", "SKYFOX ALTO3");
    book().renameSite(*book().flight(1)->siteId, "Hochalm Süd");
    const FlightDetails before = *book().flight(1);
    // Computed columns gone wrong (a change of the rules, say).
    book().database().exec(
        "UPDATE flight SET duration_s = 1, track_length_m = 0, xc_points = 99, xc_km = 1,"
        " xc_type = 'x', xc_optimal = 1, ffvl_points = 99, ffvl_km = 1, ffvl_type = 'x',"
        " ffvl_optimal = 1");
    // The archive holds a download the book never saw.
    writeFile(file("archive/2024-06-16_101500.qvd"), test::readFile(QR_SAMPLE_MEMORY));
    writeFile(file("archive/2024-06-17_101500.cut.qvd"), "AQVD cut off\r\n");
    ImportTotals totals = book().rebuild(file("archive"), {}, {});
    EXPECT_EQ(totals.added, 3);
    const FlightDetails after = *book().flight(1);
    EXPECT_EQ(after.durationSeconds, before.durationSeconds);
    EXPECT_EQ(after.trackLength, before.trackLength);
    EXPECT_FALSE(after.xcontest);
    EXPECT_EQ(after.comment, "Thermik bis 2800 m");
    EXPECT_EQ(after.site, "Hochalm Süd");
    EXPECT_EQ(book().flight(2)->glider, "Leihschirm");
    EXPECT_EQ(book().gliders().size(), 2u);  // Skyfox (both spellings) and Leihschirm
    EXPECT_EQ(book().unscoredFlights(), 5);
    totals = book().rebuild(file("archive"), {}, {});
    EXPECT_EQ(totals.added, 0);
    EXPECT_EQ(totals.alreadyThere, 3);
}

TEST_F(BookTest, EditsOfAFlightThatIsNotThere) {
    EXPECT_THROW(book().setComment(7, "x"), LogbookError);
    EXPECT_THROW(book().setGlider(7, "x"), LogbookError);
    EXPECT_THROW(book().setSite(7, "x"), LogbookError);
    EXPECT_FALSE(book().flight(7));
    EXPECT_FALSE(book().igcBytes(7));
}

TEST_F(BookTest, TheScoreWorkerFillsWhatTheScorerFindsWhileTheBookStaysInUse) {
    book().addDownload(test::readFile(QR_SAMPLE_MEMORY), file("a.qvd"));
    (void)add({});
    ASSERT_EQ(book().unscoredFlights(), 4);
    {
        ScoreWorker worker(bookPath(), {2, xc::kListTimeLimitSeconds});
        EXPECT_EQ(worker.total(), 4);
        // Reading and writing on while the worker writes.
        book().setComment(4, "während der Wertung");
        EXPECT_EQ(book().flights().size(), 4u);
        worker.wait();
        EXPECT_EQ(worker.done(), 4);
        EXPECT_FALSE(worker.error());
    }
    EXPECT_EQ(book().unscoredFlights(), 0);
    xc::ScoreOptions options;
    options.maxTimeSeconds = xc::kListTimeLimitSeconds;
    for (const FlightRow& f : book().flights()) {
        const auto fixes = flight::fixesOfIgcText(*book().igcBytes(f.id));
        for (const auto& [rules, score] :
             {std::pair{&xc::xcontestRules(), f.xcontest}, std::pair{&xc::ffvlRules(), f.ffvl}}) {
            const xc::ScoreResult expected = xc::score(fixes, *rules, options);
            ASSERT_TRUE(score) << f.id;
            EXPECT_EQ(score->type, expected.germanType) << f.id;
            EXPECT_DOUBLE_EQ(score->points, expected.points) << f.id;
        }
    }
    EXPECT_EQ(book().flight(4)->comment, "während der Wertung");
    // Nothing left: a worker has nothing to do.
    ScoreWorker idle(bookPath());
    EXPECT_EQ(idle.total(), 0);
}

}  // namespace
}  // namespace qr::logbook
