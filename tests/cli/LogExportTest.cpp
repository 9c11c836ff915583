// quendarix-cli log export --kml/--gpx and log show --map, run as a program: gpsbabel (an
// outside reader) reads the files back with every fix of each flight, the same first and last
// position and time; the map is the picture score --map draws of the kept bytes; refusals
// leave no file.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "flight/Fix.h"
#include "logbook/IgcMaker.h"
#include "support/GpxReader.h"
#include "support/IgcOracles.h"

namespace qr::test {
namespace {

using logbook::test::FlightSpec;
using logbook::test::makeIgc;
using logbook::test::readFile;
using logbook::test::writeFile;

class LogExport : public ::testing::Test {
protected:
    LogExport() {
        for (int n = 0; n < 2; ++n) {
            FlightSpec spec;
            spec.longitude += 0.05 * n;
            spec.date = "1" + std::to_string(n) + "0624";
            spec.flying = 900 + 300 * n;
            igc_[n] = makeIgc(spec);
            writeFile(season() + "/" + std::to_string(n) + ".igc", igc_[n]);
        }
        EXPECT_EQ(log({"import", "--no-scores", season()}).status, 0);
    }
    std::string season() const { return cli_.root() + "/Flüge"; }
    std::string file(const std::string& name) const { return cli_.root() + "/" + name; }
    CliResult log(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--logbook", cli_.root() + "/book.sqlite", "log"});
        return cli_.run(args);
    }

    CliRunner cli_;
    std::string igc_[2];
};

// What gpsbabel read of flight n: every B record, the first and the last as they stand.
void expectFlight(const Gpx& gpx, const std::string& name, const std::string& igc,
                  const char* day) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(gpx.tracks.count(QString::fromStdString(name)));
    const auto& points = gpx.tracks.at(QString::fromStdString(name));
    const std::vector<flight::Fix> fixes = flight::fixesOfIgcText(igc);
    ASSERT_EQ(points.size(), fixes.size());
    for (const auto& [point, fix] :
         {std::pair{points.front(), fixes.front()}, std::pair{points.back(), fixes.back()}}) {
        EXPECT_NEAR(point.latitude, fix.latitude, 1e-7);
        EXPECT_NEAR(point.longitude, fix.longitude, 1e-7);
        EXPECT_NEAR(point.elevation, fix.gnssAltitude, 1e-9);
        const int t = fix.time;
        EXPECT_EQ(point.time, QString("%1T%2:%3:%4Z")
                                  .arg(day)
                                  .arg(t / 3600, 2, 10, QChar('0'))
                                  .arg(t / 60 % 60, 2, 10, QChar('0'))
                                  .arg(t % 60, 2, 10, QChar('0')));
    }
}

TEST_F(LogExport, GpsbabelReadsTheChosenFlightsBackFromKmlAndGpx) {
    const CliResult r =
        log({"export", "--kml", file("f.kml"), "--gpx", file("f.gpx"), "2", "1", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(file("f.kml") + ": 2 Flüge"), std::string::npos) << r.err;
    for (const char* format : {"kml", "gpx"}) {
        SCOPED_TRACE(format);
        const auto run = gpsbabelToGpx(format, file(std::string("f.") + format), file("back.gpx"));
        QR_REQUIRE_ORACLE(run, "gpsbabel");
        ASSERT_TRUE(run.accepted) << run.output;
        const Gpx gpx = readGpx(file("back.gpx"));
        ASSERT_TRUE(gpx.error.isEmpty()) << gpx.error.toStdString();
        // A number given twice is one flight (the KML file's coloured lines are tracks too).
        if (std::string(format) == "gpx") {
            EXPECT_EQ(gpx.tracks.size(), 2u);
        }
        expectFlight(gpx, "Flug 1, 2024-06-10 11:01 UTC, Hochalm (Vorschlag)", igc_[0],
                     "2024-06-10");
        expectFlight(gpx, "Flug 2, 2024-06-11 11:01 UTC, Hochalm (Vorschlag)", igc_[1],
                     "2024-06-11");
        std::filesystem::remove(file("back.gpx"));
    }
    // The solution's turnpoints are in the KML file, found again from the kept bytes.
    EXPECT_NE(CliRunner::read(file("f.kml")).find("<name>Streckenwertung: "), std::string::npos);
}

TEST_F(LogExport, TheMapIsThePictureScoreDrawsOfTheKeptBytes) {
    ASSERT_EQ(log({"show", "2", "--igc", file("2.igc"), "--map", file("book.png")}).status, 0);
    const CliResult score = cli_.run({"score", "--map", file("score.png"), file("2.igc")});
    ASSERT_EQ(score.status, 0) << score.err;
    const std::string png = CliRunner::read(file("book.png"));
    EXPECT_TRUE(png.starts_with("\x89PNG"));
    EXPECT_TRUE(png == CliRunner::read(file("score.png")));
}

TEST_F(LogExport, RefusalsLeaveNoFile) {
    writeFile(file("there.gpx"), "mine");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* text;
    } cases[] = {
        {{"export", "--kml", file("a.kml")}, 2, "braucht Flugnummern"},
        {{"export", "--kml", file("a.kml"), "7"}, 2, "Flug 7 gibt es im Flugbuch"},
        {{"export", "--kml", file("a.kml"), "1", "x"}, 2, "Keine Flugnummer: x"},
        {{"export", "--csv", file("a.csv"), "--kml", file("a.kml"), "1"}, 2, "nicht beides"},
        {{"export", "--csv", file("a.csv"), "1"}, 2, "Unerwartetes Argument"},
        {{"export", "--kml", file("a.kml"), "--gpx", file("there.gpx"), "1"},
         3,
         "existiert bereits"},
        {{"show", "1", "--map", file("there.gpx")}, 3, "existiert bereits"},
    };
    for (const auto& c : cases) {
        const CliResult r = log(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(file("a.csv")));
    }
    EXPECT_EQ(CliRunner::read(file("there.gpx")), "mine");
}

}  // namespace
}  // namespace qr::test
