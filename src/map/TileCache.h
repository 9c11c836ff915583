#pragma once
// Where map tiles are kept on the disk and how long they count, and which address a tile
// comes from. Plain C++.
//
// Tiles live in "<cache>/<source>/<zoom>/<x>/<y>.<ext>" below
// $XDG_CACHE_HOME/QuendarixReader/tiles/: one folder per tile source (named after its
// address template), so that tiles of one server are never shown for another.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "map/TileGrid.h"

namespace qr::map {

// A kept tile younger than this is used without asking the server again.
inline constexpr std::chrono::hours kTileMaxAge{24 * 7};

// "<XDG_CACHE_HOME>/QuendarixReader/tiles/"; "<HOME>/.cache/QuendarixReader/tiles/" when
// XDG_CACHE_HOME is unset, empty or not an absolute path (the XDG rule). Empty when neither
// gives an absolute folder. The arguments may be null.
std::string tileCacheFolder(const char* xdgCacheHome, const char* home);
// The same from this process's environment.
std::string tileCacheFolder();

// Whether an address template is one we fetch from: "http://" or "https://", a host, and
// each of {z}, {x} and {y} exactly once.
bool isTileTemplate(std::string_view urlTemplate);

// The template with the tile's numbers in place; none for a template that is not one.
[[nodiscard]] std::optional<std::string> tileUrl(std::string_view urlTemplate, TileId tile);

// The source's folder name: its host (letters, digits, '.', '-' only) and a hash of the
// whole template, "tile.openstreetmap.org-9c3e61a2".
std::string sourceFolderName(std::string_view urlTemplate);

// The file of a tile in the cache folder (which ends in '/'). Its extension is the
// template's ("png", "jpg", ...), "tile" when it has none of up to four letters.
std::string tileFilePath(const std::string& cacheFolder, std::string_view urlTemplate, TileId tile);

// Whether a tile written at that time is fresh now: not older than kTileMaxAge, and not
// written more than a minute in the future (a clock put back), which counts as stale.
bool isFresh(std::chrono::system_clock::time_point written,
             std::chrono::system_clock::time_point now);

}  // namespace qr::map
