// The map as a PNG, written as the command line writes it: without an application object
// of its own, complete or absent.
#include "flight/FlightMapPng.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/Errors.h"
#include "flight/FlightMap.h"
#include "flight/FlightMapFixtures.h"

namespace qr::flight {
namespace {

TEST(FlightMapPng, WritesThePictureAtTheRatioAsked) {
    const QTemporaryDir dir;
    const auto fixes = climbAndGlide();
    const FlightMap map(fixes, flightFacts(fixes));
    for (const int ratio : {1, 2}) {
        const QString path = dir.filePath(QStringLiteral("map%1.png").arg(ratio));
        writeFlightMapPng(map, path.toStdString(), ratio);
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), kFlightMapSize * ratio);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FlightMapPng, AFileThatIsThereStaysAndNothingIsLeftBehind) {
    const QTemporaryDir dir;
    const QString path = dir.filePath("taken.png");
    QFile taken(path);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    const auto fixes = climbAndGlide();
    const FlightMap map(fixes, flightFacts(fixes));
    try {
        writeFlightMapPng(map, path.toStdString());
        FAIL() << "replaced";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Die Datei " + path.toStdString() + " existiert bereits.");
    }
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "mine");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_THROW(writeFlightMapPng(map, dir.filePath("no/such/folder/map.png").toStdString()),
                 EInOutError);
}

}  // namespace
}  // namespace qr::flight
