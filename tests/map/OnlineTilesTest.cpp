// The online map against a tile server on 127.0.0.1: the program's User-Agent, never more
// than two requests or connections at once, every tile kept and not asked for again while
// fresh, the attribution on the map, and nothing fetched while the online map is off.
#include "map/OnlineTiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <set>

#include "flight/BarogramFixtures.h"
#include "map/OnlineMapStore.h"
#include "map/TileCache.h"
#include "settings/SettingsStore.h"
#include "support/EventPump.h"
#include "support/TileServer.h"

namespace qr::map {
namespace {

using namespace std::chrono_literals;
using test::TileServer;

std::vector<TileId> idsOf(const std::vector<TilePlacement>& placements) {
    std::vector<TileId> ids;
    for (const TilePlacement& p : placements) ids.push_back(p.tile);
    return ids;
}

// Pixels that are the tile's colour, and dark pixels (text) in the bottom right corner
// where the attribution goes.
struct Seen {
    int tilePixels = 0;
    int darkInCorner = 0;
};

Seen look(const QImage& image) {
    Seen seen;
    const QRgb tile = TileServer::tileColour().rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == tile) ++seen.tilePixels;
            const bool corner = x > image.width() - 200 && y > image.height() - 20;
            if (corner && qGray(pixel) < 110) ++seen.darkInCorner;
        }
    return seen;
}

class OnlineTilesTest : public ::testing::Test {
protected:
    OnlineTilesTest()
        : fixes_(flight::sampleFlight()),
          map_(fixes_, flight::flightFacts(fixes_), nullptr, flight::kFlightMapSize,
               flight::MapBackground::Tiles),
          ids_(idsOf(map_.tiles())),
          cache_(dir_.path().toStdString() + "/tiles/") {}

    std::string fileOf(const TileId& id) const {
        return tileFilePath(cache_, server_.urlTemplate(), id);
    }

    // A first view: every tile of the map fetched and kept.
    ::testing::AssertionResult firstView() {
        OnlineTiles tiles(server_.urlTemplate(), cache_);
        tiles.fetch(ids_);
        if (!tiles.waitUntilIdle(10s)) return ::testing::AssertionFailure() << "tiles still due";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir_;
    TileServer server_;
    std::vector<flight::Fix> fixes_;
    flight::FlightMap map_;
    std::vector<TileId> ids_;
    std::string cache_;
};

TEST_F(OnlineTilesTest, AFirstViewAsksPolitelyAndKeepsEveryTile) {
    // Enough tiles that a client without a limit would open more than two connections.
    ASSERT_GE(ids_.size(), 6u);
    OnlineTiles tiles(server_.urlTemplate(), cache_);
    tiles.fetch(ids_);
    ASSERT_TRUE(tiles.waitUntilIdle(10s));

    EXPECT_EQ(server_.requests(), static_cast<int>(ids_.size()));
    EXPECT_EQ(std::set<std::string>(server_.paths().begin(), server_.paths().end()).size(),
              ids_.size());
    for (const std::string& agent : server_.userAgents())
        EXPECT_EQ(agent, "QuendarixReader/" QR_VERSION);
    EXPECT_EQ(server_.mostRequestsAtOnce(), 2);  // both used, never a third
    EXPECT_LE(server_.mostConnectionsAtOnce(), 2);
    for (const TileId& id : ids_) EXPECT_TRUE(std::filesystem::exists(fileOf(id))) << id.x;
    // Complete files only: no temporary names left beside them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache_))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    // The map shows the tiles and, with them, the attribution.
    EXPECT_EQ(tiles.attribution(), QStringLiteral("© OpenStreetMap contributors"));
    for (const qreal ratio : {1.0, 2.0}) {
        const Seen seen = look(map_.draw(ratio, &tiles));
        EXPECT_GT(seen.tilePixels, 1000) << ratio;
        EXPECT_GT(seen.darkInCorner, 20) << ratio;
    }
}

TEST_F(OnlineTilesTest, ASecondViewAsksForNothing) {
    ASSERT_TRUE(firstView());
    const int requests = server_.requests();
    OnlineTiles again(server_.urlTemplate(), cache_);
    for (const TileId& id : ids_) EXPECT_FALSE(again.tile(id).isNull()) << id.x << "," << id.y;
    again.fetch(ids_);
    EXPECT_TRUE(again.idle());
    test::pumpFor(300ms);
    EXPECT_EQ(server_.requests(), requests);
    EXPECT_GT(look(map_.draw(1, &again)).tilePixels, 1000);
}

TEST_F(OnlineTilesTest, AStaleTileIsShownAndAskedForOnceMore) {
    ASSERT_TRUE(firstView());
    const int requests = server_.requests();
    const std::string stale = fileOf(ids_.front());
    std::filesystem::last_write_time(
        stale, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8));

    OnlineTiles again(server_.urlTemplate(), cache_);
    EXPECT_FALSE(again.tile(ids_.front()).isNull());  // shown while it is fetched again
    for (const TileId& id : ids_) again.tile(id);
    again.fetch(ids_);
    ASSERT_TRUE(again.waitUntilIdle(10s));
    EXPECT_EQ(server_.requests(), requests + 1);
    EXPECT_EQ(server_.paths().back(), "/" + std::to_string(ids_.front().zoom) + "/" +
                                          std::to_string(ids_.front().x) + "/" +
                                          std::to_string(ids_.front().y) + ".png");
    const auto age =
        std::filesystem::file_time_type::clock::now() - std::filesystem::last_write_time(stale);
    EXPECT_LT(age, std::chrono::minutes(1));
}

TEST_F(OnlineTilesTest, AFailedTileIsNeitherKeptNorAskedForAgain) {
    ASSERT_GE(ids_.size(), 3u);
    auto pathOf = [](const TileId& id) {
        return "/" + std::to_string(id.zoom) + "/" + std::to_string(id.x) + "/" +
               std::to_string(id.y) + ".png";
    };
    server_.answer(pathOf(ids_[0]), 404, "not found");
    server_.answer(pathOf(ids_[1]), 200, "<html>usage policy</html>");  // not a picture
    OnlineTiles tiles(server_.urlTemplate(), cache_);
    tiles.fetch(ids_);
    ASSERT_TRUE(tiles.waitUntilIdle(10s));
    const int requests = server_.requests();
    EXPECT_EQ(requests, static_cast<int>(ids_.size()));
    for (const int failed : {0, 1}) {
        EXPECT_FALSE(std::filesystem::exists(fileOf(ids_[failed]))) << failed;
        EXPECT_TRUE(tiles.tile(ids_[failed]).isNull()) << failed;
    }
    EXPECT_FALSE(tiles.tile(ids_[2]).isNull());
    tiles.fetch(ids_);
    test::pumpFor(200ms);
    EXPECT_EQ(server_.requests(), requests);
    // The rest is drawn, with the attribution.
    EXPECT_GT(look(map_.draw(1, &tiles)).darkInCorner, 20);
    // Another view tries them again.
    OnlineTiles later(server_.urlTemplate(), cache_);
    later.fetch(ids_);
    ASSERT_TRUE(later.waitUntilIdle(10s));
    EXPECT_EQ(server_.requests(), requests + 2);
}

TEST_F(OnlineTilesTest, OffUnlessThePilotSwitchesItOn) {
    SettingsStore store(dir_.path() + "/QuendarixReader.ini");
    const OnlineMapSettings defaults = readOnlineMapSettings(store);
    EXPECT_FALSE(defaults.enabled);
    EXPECT_EQ(defaults.urlTemplate, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_EQ(onlineTilesFor(defaults, cache_), nullptr);

    // Off, with the address of our server: the map is drawn and nothing is asked.
    writeOnlineMapSettings(store, {false, server_.urlTemplate()});
    const auto off = onlineTilesFor(readOnlineMapSettings(store), cache_);
    EXPECT_EQ(off, nullptr);
    const flight::FlightMap plain(fixes_, flight::flightFacts(fixes_));
    const Seen seen = look(plain.draw(1, off.get()));
    EXPECT_EQ(seen.tilePixels, 0);
    EXPECT_EQ(seen.darkInCorner, 0);  // no attribution without tiles
    test::pumpFor(200ms);
    EXPECT_EQ(server_.connections(), 0);

    writeOnlineMapSettings(store, {true, server_.urlTemplate()});
    const OnlineMapSettings on = readOnlineMapSettings(store);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.urlTemplate, server_.urlTemplate());
    const auto tiles = onlineTilesFor(on, cache_);
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(tiles->usable());
}

TEST_F(OnlineTilesTest, AnAddressThatIsNoTemplateFetchesNothing) {
    OnlineTiles tiles("https://tile.example/{z}/{x}.png", cache_);
    EXPECT_FALSE(tiles.usable());
    tiles.fetch(ids_);
    EXPECT_TRUE(tiles.idle());
    EXPECT_TRUE(tiles.tile(ids_.front()).isNull());
}

}  // namespace
}  // namespace qr::map
