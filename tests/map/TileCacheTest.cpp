// The rules of the tile cache: where tiles are kept, which addresses are fetched from, how
// long a kept tile counts.
#include "map/TileCache.h"

#include <gtest/gtest.h>

#include <optional>

#include "map/OnlineMapSettings.h"

namespace qr::map {
namespace {

TEST(TileCache, TheFolderFollowsTheXdgRule) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/var/cache/pilot", "/home/pilot", "/var/cache/pilot/QuendarixReader/tiles/"},
        {"/var/cache/pilot/", "/home/pilot", "/var/cache/pilot/QuendarixReader/tiles/"},
        {nullptr, "/home/pilot", "/home/pilot/.cache/QuendarixReader/tiles/"},
        {"", "/home/pilot/", "/home/pilot/.cache/QuendarixReader/tiles/"},
        {"cache", "/home/pilot", "/home/pilot/.cache/QuendarixReader/tiles/"},  // relative
        {nullptr, nullptr, ""},
        {"relative", "also-relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileCacheFolder(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(TileCache, OnlyTemplatesWithEachNumberOnceAreFetchedFrom) {
    const std::pair<const char*, bool> cases[] = {
        {kTileTemplate.defaultText, true},
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
        {"https://tiles.example/{z}/{y}/{x}?key=a&b", true},
        {"https://tile.example/{z}/{x}.png", false},
        {"https://tile.example/{z}/{x}/{x}/{y}.png", false},
        {"ftp://tile.example/{z}/{x}/{y}.png", false},
        {"https:///{z}/{x}/{y}.png", false},
        {"file:///home/pilot/{z}/{x}/{y}.png", false},
        {"", false},
    };
    for (const auto& [text, usable] : cases) {
        EXPECT_EQ(isTileTemplate(text), usable) << text;
        EXPECT_EQ(tileUrl(text, {1, 0, 1}).has_value(), usable) << text;
    }
    EXPECT_EQ(tileUrl(kTileTemplate.defaultText, {12, 2179, 1421}),
              "https://tile.openstreetmap.org/12/2179/1421.png");
    EXPECT_EQ(tileUrl("https://tiles.example/{z}/{y}/{x}?key=a", {3, 5, 6}),
              "https://tiles.example/3/6/5?key=a");
}

TEST(TileCache, EachSourceHasAFolderOfItsOwn) {
    const std::string folder = "/c/QuendarixReader/tiles/";
    const std::string osm = sourceFolderName(kTileTemplate.defaultText);
    EXPECT_EQ(osm.rfind("tile.openstreetmap.org-", 0), 0u) << osm;
    EXPECT_EQ(osm.size(), std::string("tile.openstreetmap.org-").size() + 8);
    // The same template, the same folder, in every run; another template, another folder,
    // even on the same host.
    EXPECT_EQ(sourceFolderName(kTileTemplate.defaultText), osm);
    EXPECT_NE(sourceFolderName("https://tile.openstreetmap.org/{z}/{x}/{y}.png?v=2"), osm);
    EXPECT_EQ(
        sourceFolderName("http://user@127.0.0.1:8080/{z}/{x}/{y}").rfind("user127.0.0.18080-", 0),
        0u);

    struct Case {
        const char* urlTemplate;
        const char* ending;
    };
    const Case cases[] = {
        {"https://a.example/{z}/{x}/{y}.png", "/12/2179/1421.png"},
        {"https://a.example/{z}/{x}/{y}.jpeg?key=1.2", "/12/2179/1421.jpeg"},
        {"https://a.example/{z}/{x}/{y}", "/12/2179/1421.tile"},
        {"https://a.example/{z}/{x}/{y}.p1g", "/12/2179/1421.tile"},
        {"https://a.example/v1.5/{z}/{x}/{y}", "/12/2179/1421.tile"},
    };
    for (const Case& c : cases) {
        const std::string path = tileFilePath(folder, c.urlTemplate, {12, 2179, 1421});
        EXPECT_EQ(path, folder + sourceFolderName(c.urlTemplate) + c.ending) << c.urlTemplate;
    }
}

TEST(TileCache, AKeptTileIsFreshForSevenDays) {
    using namespace std::chrono;
    const system_clock::time_point now = sys_days(2026y / 7 / 1) + hours(12);
    const std::pair<system_clock::duration, bool> ages[] = {
        {seconds(0), true},     {hours(24 * 7) - seconds(1), true},
        {hours(24 * 7), false}, {hours(24 * 400), false},
        {-seconds(30), true},  // a file system clock a little ahead
        {-minutes(2), false},  // written "in the future": the clock was put back
    };
    for (const auto& [age, fresh] : ages)
        EXPECT_EQ(isFresh(now - age, now), fresh) << duration_cast<seconds>(age).count();
}

}  // namespace
}  // namespace qr::map
