// The map's plain maths: Web Mercator, fitting a track into a picture, the tiles of a
// picture, the track's points for the cursor, its colours, the scale bar, the line
// simplification, the figure of a solution.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "map/MapFixtures.h"
#include "map/MapFrame.h"
#include "map/ScaleBar.h"
#include "map/Simplify.h"
#include "map/SolutionFigure.h"
#include "map/TileGrid.h"
#include "map/TrackColours.h"
#include "map/TrackPath.h"
#include "map/WebMercator.h"

namespace qr::map {
namespace {

using test::eastwards;
using test::fixAt;

TEST(WebMercator, AgreesWithTheTileServersFormula) {
    // x = (lon + 180) / 360, y = (1 - asinh(tan(lat)) / pi) / 2 (another form of the same
    // projection), worked out apart from this code.
    struct Case {
        double latitude, longitude, x, y;
        int tileX, tileY;  // at zoom 12
    };
    const Case cases[] = {
        {48.1372, 11.5756, 0.5321544444444445, 0.3470440947903077, 2179, 1421},
        {-33.8688, 151.2093, 0.9200258333333333, 0.6000922514587762, 3768, 2457},
        {0, 0, 0.5, 0.5, 2048, 2048},
        {47.0, -122.0, 0.16111111111111112, 0.3517262233712446, 659, 1440},
    };
    for (const Case& c : cases) {
        const WorldPoint p = project(c.latitude, c.longitude);
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.latitude;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.latitude;
        EXPECT_EQ(static_cast<int>(p.x * 4096), c.tileX);
        EXPECT_EQ(static_cast<int>(p.y * 4096), c.tileY);
        const Position back = unproject(p);
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
    // The square's corners, and latitudes beyond its edge taken at it.
    EXPECT_NEAR(project(kMaxLatitude, -180).y, 0.0, 1e-12);
    EXPECT_NEAR(project(-kMaxLatitude, 180).x, 1.0, 1e-12);
    EXPECT_NEAR(project(90, 0).y, 0.0, 1e-12);
    EXPECT_NEAR(project(-90, 0).y, 1.0, 1e-12);
    // A degree of longitude on the equator is 111.32 km; half that at 60°.
    EXPECT_NEAR(groundMetresPerUnit(0) / 360, 111319.49, 0.01);
    EXPECT_NEAR(groundMetresPerUnit(60) / 360, 111319.49 / 2, 0.01);
}

WorldBox boxOf(std::initializer_list<WorldPoint> points) {
    WorldBox box;
    for (const WorldPoint p : points) box.add(p);
    return box;
}

TEST(MapFrame, FitsTheBoxBetweenTheMarginsCentred) {
    const Margins margins{90, 20, 20, 40};
    struct Case {
        const char* name;
        WorldBox box;
        bool wide;  // fills the width between the margins, else the height
    };
    const Case cases[] = {
        {"wide", boxOf({{0.53, 0.347}, {0.54, 0.348}}), true},
        {"tall", boxOf({{0.53, 0.340}, {0.5301, 0.35}}), false},
    };
    for (const Case& c : cases) {
        const MapFrame frame = fitFrame(c.box, 640, 480, margins, Framing::Free);
        const PicturePoint topLeft = frame.toPicture({c.box.left, c.box.top});
        const PicturePoint bottomRight = frame.toPicture({c.box.right, c.box.bottom});
        if (c.wide) {
            EXPECT_NEAR(topLeft.x, 90, 1e-6) << c.name;
            EXPECT_NEAR(bottomRight.x, 620, 1e-6) << c.name;
        } else {
            EXPECT_NEAR(topLeft.y, 20, 1e-6) << c.name;
            EXPECT_NEAR(bottomRight.y, 440, 1e-6) << c.name;
        }
        // Centred between the margins both ways.
        EXPECT_NEAR((topLeft.x + bottomRight.x) / 2, (90 + 620) / 2.0, 1e-6) << c.name;
        EXPECT_NEAR((topLeft.y + bottomRight.y) / 2, (20 + 440) / 2.0, 1e-6) << c.name;
        // And back.
        const WorldPoint back = frame.toWorld(topLeft);
        EXPECT_NEAR(back.x, c.box.left, 1e-12);
        EXPECT_FALSE(frame.tileZoom()) << c.name;
    }
}

TEST(MapFrame, ForTilesTheScaleIsOneOfWholeTilesOnWholePixels) {
    const WorldBox box = boxOf({{0.53217, 0.34704}, {0.53390, 0.34811}});
    const MapFrame free = fitFrame(box, 640, 480, {}, Framing::Free);
    const MapFrame tiled = fitFrame(box, 640, 480, {}, Framing::TileZoom);
    ASSERT_TRUE(tiled.tileZoom());
    // The largest whole zoom at which the box still fits.
    EXPECT_EQ(*tiled.tileZoom(), static_cast<int>(std::floor(std::log2(free.scale / 256))));
    EXPECT_LE(tiled.scale, free.scale);
    EXPECT_GT(tiled.scale * 2, free.scale);
    EXPECT_DOUBLE_EQ(tiled.left * tiled.scale, std::round(tiled.left * tiled.scale));
    EXPECT_DOUBLE_EQ(tiled.top * tiled.scale, std::round(tiled.top * tiled.scale));
    const PicturePoint a = tiled.toPicture({box.left, box.top});
    const PicturePoint b = tiled.toPicture({box.right, box.bottom});
    EXPECT_GE(a.x, -0.5);
    EXPECT_LE(b.x, 640.5);
    EXPECT_GE(a.y, -0.5);
    EXPECT_LE(b.y, 480.5);
}

TEST(MapFrame, APointOrNothingIsShownAtTheClosestZoom) {
    const WorldPoint point = project(47.2, 11.4);
    for (const Framing framing : {Framing::Free, Framing::TileZoom}) {
        const MapFrame one = fitFrame(boxOf({point}), 640, 480, {}, framing);
        EXPECT_EQ(one.tileZoom(), kMaxZoom);
        const PicturePoint at = one.toPicture(point);
        EXPECT_NEAR(at.x, 320, 0.5);
        EXPECT_NEAR(at.y, 240, 0.5);
        const MapFrame none = fitFrame(WorldBox{}, 640, 480, {}, framing);
        EXPECT_NEAR(none.toPicture({0.5, 0.5}).x, 320, 0.5);
    }
    // A very short line is not blown up beyond it either.
    const MapFrame line =
        fitFrame(boxOf({point, {point.x + 1e-9, point.y}}), 640, 480, {}, Framing::Free);
    EXPECT_EQ(line.scale, std::ldexp(256.0, kMaxZoom));
    // About 3.3 m per pixel at 47° at the closest zoom.
    EXPECT_NEAR(line.metresPerPixel(),
                40075016.686 * std::cos(47.2 * std::numbers::pi / 180) / line.scale, 1e-6);
}

TEST(TileGrid, TheTilesOfAPictureAndWhereTheyLie) {
    // Zoom 1 with the world's top left at the picture's: four tiles, two by two.
    MapFrame world{512, 512, 512, 0, 0};
    const auto four = tilesCovering(world);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[3].tile, (TileId{1, 1, 1}));
    EXPECT_DOUBLE_EQ(four[3].x, 256);
    EXPECT_DOUBLE_EQ(four[3].y, 256);

    // Across 180° at zoom 3: the world's last column, then its first, side by side; nothing
    // above the world's top.
    MapFrame across{300, 300, 2048, 7.5 / 8, -0.1};
    const auto tiles = tilesCovering(across);
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles[0].tile, (TileId{3, 7, 0}));
    EXPECT_DOUBLE_EQ(tiles[0].x, -128);
    EXPECT_DOUBLE_EQ(tiles[0].y, 0.1 * 2048);
    EXPECT_EQ(tiles[1].tile, (TileId{3, 0, 0}));
    EXPECT_DOUBLE_EQ(tiles[1].x, 128);
    for (const TilePlacement& t : tiles) {
        EXPECT_GE(t.tile.y, 0);
        EXPECT_LT(t.tile.x, 8);
    }
    // Two columns of one row: the picture reaches 0.37 tiles into the world.
    EXPECT_EQ(tiles.size(), 2u);

    // A frame that is not one of whole tiles has none.
    EXPECT_TRUE(tilesCovering(MapFrame{300, 300, 1000, 0, 0}).empty());
}

TEST(TrackPath, PlacesTheFlightWith3DFixesEachLaterThanTheLast) {
    const std::vector<flight::Fix> fixes{
        fixAt(10, 47.0, 11.0),   fixAt(11, 0.0, 0.0, 0, false),  // a 2D fix
        fixAt(11, 47.0, 11.001), fixAt(11, 47.5, 11.5),          // a repeat
        fixAt(9, 47.0, 11.1),                                    // back in time
        fixAt(13, 47.0, 11.002),
    };
    EXPECT_EQ(placedFixes(fixes), (std::vector<std::size_t>{0, 2, 5}));
    const TrackPath path(fixes);
    EXPECT_EQ(path.times(), (std::vector<int>{10, 11, 13}));
    // A fix that does not place the flight is shown where the last one that does was.
    EXPECT_EQ(path.pointOfFix(1), 0u);
    EXPECT_EQ(path.pointOfFix(4), 1u);
    EXPECT_EQ(path.pointOfFix(5), 2u);
    EXPECT_EQ(path.pointOfFix(99), 2u);
    // Before the first placed fix: the first.
    const std::vector<flight::Fix> late{fixAt(0, 0, 0, 0, false), fixAt(1, 47.0, 11.0)};
    EXPECT_EQ(TrackPath(late).pointOfFix(0), 0u);
    EXPECT_FALSE(TrackPath(std::vector<flight::Fix>{fixAt(0, 0, 0, 0, false)}).pointOfFix(0));
}

TEST(TrackPath, TheCursorFollowsTimeAndFindsTheNearestFix) {
    const auto fixes = eastwards({1000, 1000, 1000, 1000, 1000});
    const TrackPath path(fixes);
    const auto& p = path.points();
    // Half-way between two fixes in time is half-way between them on the map.
    const auto half = path.placeAt(1.5);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->x, (p[1].x + p[2].x) / 2, 1e-15);
    EXPECT_NEAR(half->y, p[1].y, 1e-15);
    EXPECT_NEAR(path.placeAt(-5)->x, p.front().x, 0);
    EXPECT_NEAR(path.placeAt(99)->x, p.back().x, 0);
    EXPECT_NEAR(path.placeAt(3)->x, p[3].x, 0);

    const double step = p[1].x - p[0].x;
    struct Case {
        double offset;  // from fix 2, in steps east
        double within;  // in steps
        std::optional<std::size_t> nearest;
    };
    const Case cases[] = {
        {0, 0.1, 2},
        {0.4, 0.5, 2},
        {0.6, 0.5, 3},
        {0.45, 0.4, std::nullopt},
        {-10, 1, std::nullopt},
        {-10, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path.nearestPoint({p[2].x + c.offset * step, p[2].y}, c.within * step), c.nearest)
            << c.offset;
    EXPECT_FALSE(TrackPath(std::vector<flight::Fix>{}).placeAt(0));
}

TEST(TrackPath, AFlightAcross180DegreesStaysInOnePiece) {
    std::vector<flight::Fix> fixes;
    for (int i = 0; i < 20; ++i) {
        double longitude = 179.995 + 0.001 * i;
        if (longitude > 180) longitude -= 360;
        fixes.push_back(fixAt(i, -16.8, longitude));
    }
    const TrackPath path(fixes);
    const WorldBox& box = path.bounds();
    // 19 thousandths of a degree wide, not the whole world.
    EXPECT_NEAR((box.right - box.left) * 360, 0.019, 1e-9);
    for (std::size_t i = 1; i < path.points().size(); ++i)
        EXPECT_GT(path.points()[i].x, path.points()[i - 1].x);
}

TEST(TrackColours, ClimbIsMeasuredAroundEachFixAndSortedIntoClasses) {
    // 60 s climbing at 3 m/s, then 60 s sinking at 1 m/s.
    std::vector<int> altitudes;
    for (int t = 0; t <= 60; ++t) altitudes.push_back(1000 + 3 * t);
    for (int t = 1; t <= 60; ++t) altitudes.push_back(1180 - t);
    const auto fixes = eastwards(altitudes);
    const auto placed = placedFixes(fixes);
    const auto rates = climbRates(fixes, placed, flight::AltitudeSource::Pressure);
    ASSERT_EQ(rates.size(), fixes.size());
    EXPECT_DOUBLE_EQ(rates[0], 3.0);  // only forwards at the start
    EXPECT_DOUBLE_EQ(rates[30], 3.0);
    EXPECT_DOUBLE_EQ(rates[60], (3.0 * 10 - 10) / 20);  // the top: up, then down
    EXPECT_DOUBLE_EQ(rates[100], -1.0);
    EXPECT_DOUBLE_EQ(rates.back(), -1.0);
    // The GNSS altitude gives the same here (40 m higher); no altitude, no climb.
    EXPECT_EQ(climbRates(fixes, placed, flight::AltitudeSource::Gnss), rates);
    for (const double r : climbRates(fixes, placed, flight::AltitudeSource::None))
        EXPECT_EQ(r, 0.0);
    // A lone fix has nothing to measure over.
    const auto one = eastwards({1000});
    EXPECT_EQ(climbRates(one, placedFixes(one), flight::AltitudeSource::Pressure),
              (std::vector<double>{0.0}));

    // A rate on a bound belongs to the class above it.
    const std::pair<double, std::size_t> classes[] = {
        {-9, 0},   {-2.5, 1}, {-2.49, 1}, {-1.5, 2}, {-0.51, 2}, {-0.5, 3}, {0, 3},
        {0.49, 3}, {0.5, 4},  {1.5, 5},   {2.49, 5}, {2.5, 6},   {12, 6},
    };
    for (const auto& [rate, cls] : classes) EXPECT_EQ(climbClass(rate), cls) << rate;
    const std::tuple<int, int, int, std::size_t> bands[] = {
        {500, 500, 2200, 0}, {2200, 500, 2200, 6}, {1350, 500, 2200, 3},
        {700, 700, 700, 3},  {100, 500, 2200, 0},  {9000, 500, 2200, 6},
    };
    for (const auto& [altitude, low, high, cls] : bands)
        EXPECT_EQ(altitudeClass(altitude, low, high), cls) << altitude;
    EXPECT_EQ(climbBoundText(2.5), "+2,5");
    EXPECT_EQ(climbBoundText(-0.5), "-0,5");
}

TEST(ScaleBar, ARoundLengthThatFits) {
    struct Case {
        double metresPerPixel, most;
        double metres;
        const char* text;
    };
    const Case cases[] = {
        {10, 120, 1000, "1 km"}, {3, 120, 200, "200 m"},     {50, 120, 5000, "5 km"},
        {0.001, 120, 1, "1 m"},  {170, 120, 20000, "20 km"}, {8.3, 120, 500, "500 m"},
    };
    for (const Case& c : cases) {
        const ScaleBar bar = scaleBar(c.metresPerPixel, c.most);
        EXPECT_EQ(bar.metres, c.metres) << c.metresPerPixel;
        EXPECT_EQ(bar.text, c.text) << c.metresPerPixel;
        EXPECT_DOUBLE_EQ(bar.pixels, c.metres / c.metresPerPixel);
        if (c.metres > 1) {
            EXPECT_LE(bar.pixels, c.most);
        }
    }
}

// The distance of p from the segment a–b, worked out apart from the code under test.
double distanceToSegment(PicturePoint p, PicturePoint a, PicturePoint b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length;
    if (along <= 0) return std::hypot(p.x - a.x, p.y - a.y);
    if (along >= length) return std::hypot(p.x - b.x, p.y - b.y);
    return std::abs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / length;
}

TEST(Simplify, KeepsWhatThePictureShowsAndNothingElse) {
    // Straight: the ends. A zigzag above the tolerance: every corner; below it: the ends.
    std::vector<PicturePoint> straight, zigzag, ripple;
    for (int i = 0; i <= 100; ++i) {
        straight.push_back({i * 0.3, i * 0.1});
        zigzag.push_back({i * 2.0, i % 2 ? 1.0 : 0.0});
        ripple.push_back({i * 2.0, i % 2 ? 0.2 : 0.0});
    }
    EXPECT_EQ(simplifiedLine(straight, 0.35), (std::vector<std::size_t>{0, 100}));
    EXPECT_EQ(simplifiedLine(zigzag, 0.35).size(), 101u);
    EXPECT_EQ(simplifiedLine(ripple, 0.35), (std::vector<std::size_t>{0, 100}));
    EXPECT_TRUE(simplifiedLine({}, 1).empty());
    const std::vector<PicturePoint> one{{1, 1}}, two{{1, 1}, {1, 1}};
    EXPECT_EQ(simplifiedLine(one, 1), (std::vector<std::size_t>{0}));
    EXPECT_EQ(simplifiedLine(two, 1), (std::vector<std::size_t>{0, 1}));

    // A random walk that doubles back on itself: no point left out lies farther than the
    // tolerance from the line through the kept points around it, and fewer are kept.
    std::vector<PicturePoint> walk{{0, 0}};
    unsigned state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        const double angle = (state >> 8) % 3600 / 10.0 * std::numbers::pi / 180;
        walk.push_back(
            {walk.back().x + 0.4 * std::cos(angle), walk.back().y + 0.4 * std::sin(angle)});
    }
    for (const double tolerance : {0.175, 0.35, 2.0}) {
        const auto kept = simplifiedLine(walk, tolerance);
        ASSERT_EQ(kept.front(), 0u);
        ASSERT_EQ(kept.back(), walk.size() - 1);
        EXPECT_LT(kept.size(), walk.size());
        for (std::size_t k = 1; k < kept.size(); ++k)
            for (std::size_t i = kept[k - 1] + 1; i < kept[k]; ++i)
                ASSERT_LE(distanceToSegment(walk[i], walk[kept[k - 1]], walk[kept[k]]),
                          tolerance + 1e-12)
                    << tolerance << " point " << i;
    }
}

xc::ScoredFix scored(int index, double latitude, double longitude) {
    return {index, latitude, longitude, index};
}

TEST(SolutionFigure, TurnpointsLegsAndClosingOfEachShape) {
    xc::ScoreResult triangle;
    triangle.type = "FAI triangle";
    triangle.turnpoints = {scored(10, 47.0, 11.0), scored(20, 47.1, 11.1), scored(30, 47.0, 11.2)};
    triangle.legsKm = {12.346, 11, 13};
    triangle.closingIn = scored(5, 47.0, 11.01);
    triangle.closingOut = scored(35, 47.0, 11.02);
    triangle.closingKm = 0.8;
    const SolutionFigure t = solutionFigure(triangle);
    ASSERT_EQ(t.points.size(), 5u);
    EXPECT_EQ(t.points[0].name, "Wendepunkt 1");
    EXPECT_EQ(t.points[2].label, "3");
    EXPECT_EQ(t.points[3].kind, FigurePointKind::ClosingIn);
    ASSERT_EQ(t.lines.size(), 4u);
    EXPECT_EQ(t.lines[0].name, "Schenkel 1 (12,35 km)");
    // The third leg closes the triangle.
    EXPECT_EQ(t.lines[2].from.index, 30);
    EXPECT_EQ(t.lines[2].to.index, 10);
    EXPECT_EQ(t.lines[3].kind, FigureLineKind::Closing);
    EXPECT_EQ(t.lines[3].name, "Schließlinie (0,80 km)");

    xc::ScoreResult free;
    free.type = "free flight";
    free.start = scored(1, 47.0, 11.0);
    free.turnpoints = {scored(2, 47.1, 11.0), scored(3, 47.2, 11.0)};
    free.finish = scored(4, 47.3, 11.0);
    free.legsKm = {1, 2, 3};
    const SolutionFigure f = solutionFigure(free);
    ASSERT_EQ(f.points.size(), 4u);
    EXPECT_EQ(f.points.front().label, "A");
    EXPECT_EQ(f.points.back().label, "E");
    ASSERT_EQ(f.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.lines[i].from.index, i + 1);
        EXPECT_EQ(f.lines[i].to.index, i + 2);
    }

    EXPECT_TRUE(solutionFigure(xc::ScoreResult{}).empty());
}

}  // namespace
}  // namespace qr::map
