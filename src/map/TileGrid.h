#pragma once
// The tiles of the web's tile servers: at zoom z the world is 2^z × 2^z tiles, numbered
// from the top left (x east, y south). Plain C++.
#include <compare>
#include <vector>

#include "map/MapFrame.h"

namespace qr::map {

struct TileId {
    int zoom = 0;
    int x = 0;  // 0 to 2^zoom - 1
    int y = 0;  // 0 to 2^zoom - 1

    auto operator<=>(const TileId&) const = default;
};

// A tile and where its top left corner lies in the picture (logical pixels); it covers
// kTileSize × kTileSize of them.
struct TilePlacement {
    TileId tile;
    double x = 0;
    double y = 0;
};

// Every tile that shows in a frame of whole tiles (none for another frame), row by row.
// East and west the world repeats (a picture across 180° shows tiles of both ends); north
// and south of the world there are no tiles.
std::vector<TilePlacement> tilesCovering(const MapFrame& frame);

}  // namespace qr::map
