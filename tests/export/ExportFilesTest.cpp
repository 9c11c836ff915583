// KML and GPX files of flights: gpsbabel reads them back with every fix that places the
// flight, the same first and last position and time; the KML file carries the timed track,
// the coloured curtain, the solution's folder and the take-off and landing marks; files are
// complete or absent.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "common/Errors.h"
#include "export/Gpx.h"
#include "export/Kml.h"
#include "flight/Fix.h"
#include "map/TrackColours.h"
#include "support/GpxReader.h"
#include "support/IgcOracles.h"
#include "xc/Score.h"

namespace qr::exports {
namespace {

using namespace std::chrono;
using test::Gpx;
using test::Point;
using test::readGpx;

// An IGC body from 23:50 to 00:10 UTC on New Year's Eve, a fix every 10 s, every seventh
// of them a 2D fix ("V"), climbing 2 m/s east and sinking 1.8 m/s north; GNSS altitude 37 m
// over the pressure altitude.
struct IgcFlight {
    std::string text;
    int validFixes = 0;
    std::string firstValid, lastValid;  // the B records
};

IgcFlight newYearsEveFlight() {
    IgcFlight flight;
    flight.text = "AXVN001\r\nHFDTE311224\r\n";
    for (int i = 0; i <= 120; ++i) {
        const int t = (23 * 3600 + 50 * 60 + i * 10) % 86400;
        const bool valid = i % 7 != 3;
        const int east = i * 150, north = i < 60 ? 0 : (i - 60) * 120;
        const int altitude = i < 60 ? 1000 + 20 * i : 2180 - 18 * (i - 60);
        char line[64];
        std::snprintf(line, sizeof line, "B%02d%02d%02d47%05dN011%05dE%c%05d%05d", t / 3600,
                      t / 60 % 60, t % 60, 5000 + north, 10000 + east, valid ? 'A' : 'V', altitude,
                      altitude + 37);
        flight.text += line;
        flight.text += "\r\n";
        if (!valid) continue;
        if (flight.validFixes++ == 0) flight.firstValid = line;
        flight.lastValid = line;
    }
    return flight;
}

// The position, GNSS altitude and ISO time a B record of the flight above stands for.
Point pointOf(const std::string& b, const char* day) {
    const flight::Fix fix = *flight::parseBRecord(b);
    return {
        fix.latitude, fix.longitude, double(fix.gnssAltitude),
        QStringLiteral("%1T%2:%3:%4Z")
            .arg(day, QString::fromStdString(b.substr(1, 2)),
                 QString::fromStdString(b.substr(3, 2)), QString::fromStdString(b.substr(5, 2)))};
}

void expectSame(const Point& seen, const Point& wanted, const char* which) {
    EXPECT_NEAR(seen.latitude, wanted.latitude, 1e-7) << which;
    EXPECT_NEAR(seen.longitude, wanted.longitude, 1e-7) << which;
    EXPECT_NEAR(seen.elevation, wanted.elevation, 1e-9) << which;
    EXPECT_EQ(seen.time, wanted.time) << which;
}

xc::ScoreResult triangleOf(const std::vector<flight::Fix>& fixes) {
    auto scored = [&](std::size_t i) {
        return xc::ScoredFix{int(i), fixes[i].latitude, fixes[i].longitude, fixes[i].time};
    };
    xc::ScoreResult r;
    r.type = "flat triangle";
    r.germanType = "Flaches Dreieck";
    r.distanceKm = 9.5;
    r.points = 11.4;
    r.turnpoints = {scored(1), scored(59), scored(119)};
    r.legsKm = {3, 3, 3.5};
    r.closingIn = scored(2);
    r.closingOut = scored(118);
    r.closingKm = 0.4;
    return r;
}

class ExportFilesTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (dir_ / name).string(); }

    ~ExportFilesTest() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_ = [] {
        char pattern[] = "/tmp/qr-export-XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    IgcFlight igc_ = newYearsEveFlight();
    std::vector<flight::Fix> fixes_ = flight::fixesOfIgcText(igc_.text);
    // A second flight: the first forty fixes again, under another name, a day later.
    std::vector<flight::Fix> second_{fixes_.begin(), fixes_.begin() + 40};
    xc::ScoreResult solution_ = triangleOf(fixes_);
    std::vector<ExportFlight> flights_{
        {"Silvester & Neujahr", *igcDate(igc_.text), fixes_, &solution_},
        {"Tag danach", 2025y / 1 / 1, second_, nullptr},
    };
};

// Both flights as gpsbabel reads them from a file of ours in format.
void expectBothFlights(const std::string& file, const char* format, const Gpx& gpx,
                       const IgcFlight& igc, const std::vector<flight::Fix>& second) {
    SCOPED_TRACE(std::string(format) + " " + file);
    ASSERT_TRUE(gpx.error.isEmpty()) << gpx.error.toStdString();
    const auto& first = gpx.tracks.at(QStringLiteral("Silvester & Neujahr"));
    EXPECT_EQ(first.size(), static_cast<std::size_t>(igc.validFixes));
    ASSERT_FALSE(first.empty());
    expectSame(first.front(), pointOf(igc.firstValid, "2024-12-31"), "first");
    expectSame(first.back(), pointOf(igc.lastValid, "2025-01-01"), "last");
    int secondValid = 0;
    for (const flight::Fix& fix : second) secondValid += fix.valid;
    const auto& next = gpx.tracks.at(QStringLiteral("Tag danach"));
    EXPECT_EQ(next.size(), static_cast<std::size_t>(secondValid));
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front().time, QStringLiteral("2025-01-01T23:50:00Z"));
}

TEST_F(ExportFilesTest, GpsbabelReadsOurGpxBack) {
    writeGpxFile(path("flights.gpx"), flights_);
    const auto run = test::gpsbabelToGpx("gpx", path("flights.gpx"), path("back.gpx"));
    QR_REQUIRE_ORACLE(run, "gpsbabel");
    ASSERT_TRUE(run.accepted) << run.output;
    const Gpx gpx = readGpx(path("back.gpx"));
    EXPECT_EQ(gpx.tracks.size(), 2u);
    expectBothFlights(path("flights.gpx"), "gpx", gpx, igc_, second_);
}

TEST_F(ExportFilesTest, GpsbabelReadsOurKmlBack) {
    writeKmlFile(path("flights.kml"), flights_);
    const auto run = test::gpsbabelToGpx("kml", path("flights.kml"), path("back.gpx"));
    QR_REQUIRE_ORACLE(run, "gpsbabel");
    ASSERT_TRUE(run.accepted) << run.output;
    const Gpx gpx = readGpx(path("back.gpx"));
    expectBothFlights(path("flights.kml"), "kml", gpx, igc_, second_);
    // The marks of both flights and the solution's points of the first.
    std::map<QString, int> names;
    for (const QString& name : gpx.waypoints) ++names[name];
    EXPECT_EQ(names[QStringLiteral("Start")], 2);
    EXPECT_EQ(names[QStringLiteral("Landung")], 2);
    for (const char* name : {"Wendepunkt 1", "Wendepunkt 2", "Wendepunkt 3", "Schließpunkt Anfang",
                             "Schließpunkt Ende"})
        EXPECT_EQ(names[QString::fromUtf8(name)], 1) << name;
    // The legs and the closing line, two points each.
    for (const char* name :
         {"Schenkel 1 (3,00 km)", "Schenkel 3 (3,50 km)", "Schließlinie (0,40 km)"}) {
        const auto leg = gpx.tracks.find(QString::fromUtf8(name));
        ASSERT_NE(leg, gpx.tracks.end()) << name;
        EXPECT_EQ(leg->second.size(), 2u) << name;
    }
}

// What our KML file says of its first flight, read with Qt's XML reader.
struct KmlFlight {
    int whens = 0, coords = 0;
    std::vector<std::pair<QString, int>> curtain;  // style and points of each line
    bool allExtrudedAbsolute = true;
    QStringList solutionFolder;  // names in it
    QString error;
};

KmlFlight readKml(const std::string& text) {
    KmlFlight kml;
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    int folderDepth = 0;
    QString folder, style;
    bool extrude = false, absolute = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QStringLiteral("Folder")) --folderDepth;
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QStringLiteral("Folder")) {
            if (++folderDepth == 1 && !folder.isEmpty()) break;  // the second flight
        } else if (name == QStringLiteral("name") && folderDepth >= 1) {
            const QString text = xml.readElementText();
            if (folderDepth == 1 && folder.isEmpty()) folder = text;
            if (folderDepth == 2 && text.startsWith(QStringLiteral("Streckenwertung")))
                kml.solutionFolder << text;
            else if (folderDepth == 2 && !kml.solutionFolder.isEmpty())
                kml.solutionFolder << text;
        } else if (name == QStringLiteral("when")) {
            ++kml.whens;
        } else if (name.endsWith(QStringLiteral("coord")) && xml.prefix() == QStringLiteral("gx")) {
            ++kml.coords;
        } else if (name == QStringLiteral("styleUrl")) {
            style = xml.readElementText();
        } else if (name == QStringLiteral("extrude")) {
            extrude = xml.readElementText() == QStringLiteral("1");
        } else if (name == QStringLiteral("altitudeMode")) {
            absolute = xml.readElementText() == QStringLiteral("absolute");
        } else if (name == QStringLiteral("coordinates") && style.startsWith("#class")) {
            const QString text = xml.readElementText();
            kml.curtain.emplace_back(style, int(text.split(' ', Qt::SkipEmptyParts).size()));
            kml.allExtrudedAbsolute = kml.allExtrudedAbsolute && extrude && absolute;
            extrude = absolute = false;
        }
    }
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        kml.error = xml.errorString();
    return kml;
}

TEST_F(ExportFilesTest, KmlHasTheTimedTrackTheCurtainTheSolutionAndTheMarks) {
    for (const KmlColouring colouring : {KmlColouring::Climb, KmlColouring::Altitude}) {
        const std::string text = kmlDocument(flights_, colouring);
        const KmlFlight kml = readKml(text);
        ASSERT_TRUE(kml.error.isEmpty()) << kml.error.toStdString();
        EXPECT_EQ(kml.whens, igc_.validFixes);
        EXPECT_EQ(kml.coords, igc_.validFixes);
        // The curtain's lines join end to end over every fix of the track.
        int points = 0;
        std::map<QString, int> styles;
        for (const auto& [style, count] : kml.curtain) {
            points += count;
            ++styles[style];
            EXPECT_GE(count, 2);
        }
        EXPECT_EQ(points - (int(kml.curtain.size()) - 1), igc_.validFixes);
        EXPECT_TRUE(kml.allExtrudedAbsolute);
        if (colouring == KmlColouring::Climb) {
            // Climbing 2 m/s (class 5) and sinking 1.8 m/s (class 1), nothing stronger.
            EXPECT_GT(styles[QStringLiteral("#class5")], 0);
            EXPECT_GT(styles[QStringLiteral("#class1")], 0);
            EXPECT_EQ(styles.count(QStringLiteral("#class6")), 0u);
            EXPECT_EQ(kml.curtain.front().first, QStringLiteral("#class5"));
            EXPECT_EQ(kml.curtain.back().first, QStringLiteral("#class1"));
        } else {
            // From the lowest band up to the highest and down again.
            EXPECT_EQ(kml.curtain.front().first, QStringLiteral("#class0"));
            EXPECT_GT(styles[QStringLiteral("#class6")], 0);
        }
        ASSERT_FALSE(kml.solutionFolder.isEmpty());
        EXPECT_EQ(kml.solutionFolder.front(),
                  QStringLiteral("Streckenwertung: Flaches Dreieck, 9,50 km, 11,40 Punkte"));
        EXPECT_EQ(kml.solutionFolder.size(), 1 + 5 + 4);  // points, legs and closing
    }
    // Absolute altitudes are the GNSS altitudes.
    EXPECT_NE(kmlDocument(flights_).find(" 1077</gx:coord>"), std::string::npos);
}

TEST_F(ExportFilesTest, NamesAreEscapedSoTheFilesStayWellFormed) {
    const std::string name = "Süd <West> & \"Ost\"\x01 \xfc";
    const ExportFlight flight{name, 2024y / 12 / 31, fixes_, nullptr};
    for (const std::string& text : {kmlDocument({&flight, 1}), gpxDocument({&flight, 1})}) {
        QXmlStreamReader xml(QByteArray::fromStdString(text));
        QString first;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QStringLiteral("name") && first.isEmpty())
                first = xml.readElementText();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(first, QString::fromUtf8("Süd <West> & \"Ost\" \xef\xbf\xbd"));
    }
}

TEST_F(ExportFilesTest, NothingToExportOrANameTakenLeavesNoFile) {
    std::vector<flight::Fix> unplaced = fixes_;
    for (flight::Fix& fix : unplaced) fix.valid = false;
    const ExportFlight empty{"leer", 2024y / 12 / 31, unplaced, nullptr};
    EXPECT_THROW(writeKmlFile(path("empty.kml"), {&empty, 1}), std::invalid_argument);
    EXPECT_THROW(writeGpxFile(path("empty.gpx"), {&empty, 1}), std::invalid_argument);
    EXPECT_THROW(writeGpxFile(path("none.gpx"), {}), std::invalid_argument);

    std::FILE* taken = std::fopen(path("taken.kml").c_str(), "w");
    std::fputs("mine", taken);
    std::fclose(taken);
    EXPECT_THROW(writeKmlFile(path("taken.kml"), flights_), EInOutError);
    EXPECT_THROW(writeGpxFile(path("taken.kml"), flights_), EInOutError);
    EXPECT_THROW(writeGpxFile(path("no/folder.gpx"), flights_), EInOutError);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken.kml"});
    std::FILE* again = std::fopen(path("taken.kml").c_str(), "r");
    char text[8] = {};
    std::fgets(text, sizeof text, again);
    std::fclose(again);
    EXPECT_STREQ(text, "mine");
}

}  // namespace
}  // namespace qr::exports
