// The flight's map: the track in the colours of its climb, take-off and landing, the
// solution over it, tiles on whole pixels with their attribution, and the cursor that ties
// the map to the barogram.
#include "flight/FlightMap.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "flight/FlightMapFixtures.h"
#include "map/TrackColours.h"
#include "xc/Score.h"

namespace qr::flight {
namespace {

const QColor kGo(40, 150, 60);
const QColor kStop(200, 50, 40);
const QColor kNoTile(232, 234, 237);

QColor classColour(std::size_t c) {
    const map::Rgb rgb = map::kClassColours[c];
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// The pixel under a logical point of a picture drawn at ratio.
QColor at(const QImage& image, QPointF point) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(point.x() * ratio),
                            static_cast<int>(point.y() * ratio));
}

::testing::AssertionResult near(const QColor& seen, const QColor& wanted) {
    const int off =
        std::max({std::abs(seen.red() - wanted.red()), std::abs(seen.green() - wanted.green()),
                  std::abs(seen.blue() - wanted.blue())});
    if (off <= 6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "seen " << seen.name().toStdString() << ", wanted " << wanted.name().toStdString();
}

// The darkest grey within a pixel of a point (a thin line covers some pixels only in part).
int darkest(const QImage& image, QPointF point) {
    int grey = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            grey = std::min(grey, qGray(image.pixel(point.toPoint() + QPoint(dx, dy))));
    return grey;
}

class FlightMapTest : public ::testing::Test {
protected:
    std::vector<Fix> fixes_ = climbAndGlide();
    FlightFacts facts_ = flightFacts(fixes_);
};

TEST_F(FlightMapTest, TheTrackInTheColoursOfItsClimbAtOneAndTwoPixelsPerPixel) {
    const FlightMap map(fixes_, facts_);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = map.draw(ratio);
        ASSERT_EQ(image.size(), kFlightMapSize * ratio);
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        EXPECT_TRUE(near(at(image, *map.pointOfFix(120)), classColour(6))) << ratio;
        EXPECT_TRUE(near(at(image, *map.pointOfFix(240)), classColour(0))) << ratio;
        // Take-off and landing.
        EXPECT_TRUE(near(at(image, *map.pointAtTime(facts_.takeOffTime)), kGo)) << ratio;
        EXPECT_TRUE(near(at(image, *map.pointAtTime(facts_.landingTime)), kStop)) << ratio;
        // The legend shows every class.
        const QImage legend = image.copy(QRect(QPoint(0, 0), QSize(60, 150) * ratio));
        for (std::size_t c = 0; c < map::kColourClasses; ++c) {
            bool found = false;
            for (int y = 0; y < legend.height() && !found; ++y)
                for (int x = 0; x < legend.width() && !found; ++x)
                    found = legend.pixelColor(x, y) == classColour(c);
            EXPECT_TRUE(found) << "class " << c << " ratio " << ratio;
        }
    }
    EXPECT_TRUE(facts_.movementSeen);
}

TEST_F(FlightMapTest, TheSolutionLiesOverTheTrack) {
    auto scored = [&](int i) {
        return xc::ScoredFix{i, fixes_[i].latitude, fixes_[i].longitude, fixes_[i].time};
    };
    xc::ScoreResult solution;
    solution.type = "flat triangle";
    solution.turnpoints = {scored(kClimbStart), scored(kSinkStart), scored(kLandedFrom - 1)};
    solution.legsKm = {1.8, 1.8, 2.5};
    solution.closingIn = scored(kClimbStart + 5);
    solution.closingOut = scored(kLandedFrom - 5);
    const FlightMap plain(fixes_, facts_);
    const FlightMap map(fixes_, facts_, &solution);
    const QImage image = map.draw(1);
    // The third leg, from the last turnpoint back to the first, where no track runs.
    const QPointF a = *map.pointOfFix(kLandedFrom - 1), b = *map.pointOfFix(kClimbStart);
    const QPointF middle = (a + b) / 2;
    EXPECT_GT(darkest(plain.draw(1), middle), 230);
    EXPECT_LT(darkest(image, middle), 100);
    // A turnpoint is a white disc with its number.
    const QPointF corner = *map.pointOfFix(kSinkStart);
    EXPECT_EQ(image.pixelColor((corner + QPointF(-6, 0)).toPoint()), QColor(Qt::white));
    bool number = false;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            number = number || qGray(image.pixel((corner + QPointF(dx, dy)).toPoint())) < 100;
    EXPECT_TRUE(number);
}

TEST_F(FlightMapTest, TheCursorTiesTheMapToTheBarogram) {
    fixes_.insert(fixes_.begin() + 200, map::test::fixAt(200, 0, 0, 0, false));  // a 2D fix
    for (std::size_t i = 201; i < fixes_.size(); ++i) fixes_[i].time += 1;
    const FlightMap map(fixes_, flightFacts(fixes_));
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{60}, std::size_t{120}, std::size_t{250}, fixes_.size() - 1}) {
        const auto point = map.pointOfFix(i);
        ASSERT_TRUE(point) << i;
        // Hovering the barogram at the fix's time shows the same place.
        const auto same = map.pointAtTime(fixes_[i].time);
        ASSERT_TRUE(same);
        EXPECT_NEAR(same->x(), point->x(), 1e-9) << i;
        EXPECT_NEAR(same->y(), point->y(), 1e-9) << i;
        // Hovering the map there finds the fix, or the first of those on the ground there.
        std::size_t found = i;
        while (found > 0 && fixes_[found - 1].latitude == fixes_[i].latitude &&
               fixes_[found - 1].longitude == fixes_[i].longitude)
            --found;
        EXPECT_EQ(map.fixNear(*point + QPointF(0.5, -0.5), 2), found) << i;
    }
    // The 2D fix is shown where the flight last was.
    EXPECT_EQ(*map.pointOfFix(200), *map.pointOfFix(199));
    // Between two fixes in time, between them on the map.
    const QPointF a = *map.pointOfFix(120), b = *map.pointOfFix(121);
    const QPointF half = *map.pointAtTime(fixes_[120].time + 0.5);
    EXPECT_NEAR(half.x(), (a.x() + b.x()) / 2, 1e-9);
    // Far from the track, nothing.
    EXPECT_FALSE(map.fixNear(QPointF(630, 10), 12));

    // The mark itself.
    QImage image = map.draw(1);
    QPainter painter(&image);
    FlightMap::drawCursor(painter, a);
    painter.end();
    EXPECT_LT(qGray(image.pixel(a.toPoint())), 80);
    EXPECT_LT(image.pixelColor((a + QPointF(0, 7)).toPoint()).lightness(), 100);
}

TEST_F(FlightMapTest, ATrackWithoutAPositionGetsANote) {
    for (Fix& fix : fixes_) fix.valid = false;
    for (const auto& fixes : {fixes_, std::vector<Fix>{}}) {
        const FlightMap map(fixes, flightFacts(fixes));
        const QImage image = map.draw(2);
        EXPECT_EQ(image.size(), kFlightMapSize * 2);
        EXPECT_FALSE(map.pointOfFix(0));
        EXPECT_FALSE(map.pointAtTime(100));
        EXPECT_FALSE(map.fixNear(QPointF(320, 240), 1000));
        int dark = 0;
        for (int y = image.height() / 2 - 20; y < image.height() / 2 + 20; ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 150;
        EXPECT_GT(dark, 50);  // the note in the middle
    }
}

// Tiles of a colour of their own each, none for one of them.
class ColouredTiles : public MapTiles {
public:
    explicit ColouredTiles(QString attribution) : attribution_(std::move(attribution)) {}
    static QColor colourOf(const map::TileId& id) {
        return QColor((id.x * 37) % 60 + 190, (id.y * 53) % 60 + 190, 200);  // light
    }
    QImage tile(const map::TileId& id) override {
        if (missing && id == *missing) return {};
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(colourOf(id));
        return image;
    }
    QString attribution() const override { return attribution_; }
    std::optional<map::TileId> missing;

private:
    QString attribution_;
};

int darkInCorner(const QImage& image) {
    int dark = 0;
    for (int y = image.height() - 14; y < image.height(); ++y)
        for (int x = image.width() - 150; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 110;
    return dark;
}

TEST_F(FlightMapTest, TilesLieOnWholePixelsWithTheirAttribution) {
    const FlightMap map(fixes_, facts_, nullptr, kFlightMapSize, MapBackground::Tiles);
    const auto tiles = map.tiles();
    ASSERT_GE(tiles.size(), 4u);
    ColouredTiles source(QStringLiteral("Kacheln der Tests"));
    source.missing = tiles[1].tile;
    const QImage image = map.draw(1, &source);
    int corners = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const map::TilePlacement& t = tiles[i];
        EXPECT_EQ(t.x, std::round(t.x));
        EXPECT_EQ(t.y, std::round(t.y));
        // Its top left pixel, where it lies in the picture, unblended with its neighbours;
        // where no box lies over the map.
        const int x = static_cast<int>(t.x), y = static_cast<int>(t.y);
        if (x < 110 || y < 150 || x > image.width() - 10 || y > image.height() - 50) continue;
        ++corners;
        const QColor wanted = i == 1 ? kNoTile : ColouredTiles::colourOf(t.tile);
        // The track or a mark may lie on it; then the next pixel along the diagonal.
        EXPECT_TRUE(image.pixelColor(x, y) == wanted || image.pixelColor(x + 1, y + 1) == wanted)
            << i;
    }
    EXPECT_GT(corners, 0);
    EXPECT_GT(darkInCorner(image), 20);
    // A plain map and a map without any tile at hand have no attribution.
    EXPECT_EQ(darkInCorner(FlightMap(fixes_, facts_).draw(1)), 0);
    class NoTiles : public ColouredTiles {
    public:
        using ColouredTiles::ColouredTiles;
        QImage tile(const map::TileId&) override { return {}; }
    } nothing(QStringLiteral("Kacheln der Tests"));
    const QImage empty = map.draw(1, &nothing);
    EXPECT_EQ(darkInCorner(empty), 0);
    EXPECT_EQ(empty.pixelColor(600, 10), kNoTile);
}

}  // namespace
}  // namespace qr::flight
