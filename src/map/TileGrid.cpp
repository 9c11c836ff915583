#include "map/TileGrid.h"

#include <algorithm>
#include <cmath>

namespace qr::map {

std::vector<TilePlacement> tilesCovering(const MapFrame& frame) {
    const auto zoom = frame.tileZoom();
    if (!zoom || frame.width <= 0 || frame.height <= 0) return {};
    const long long count = 1LL << *zoom;
    // In tiles of this zoom: the picture's edges.
    const double tilesPerUnit = static_cast<double>(count);
    const double west = frame.left * tilesPerUnit;
    const double north = frame.top * tilesPerUnit;
    const double east = west + frame.width / double(kTileSize);
    const double south = north + frame.height / double(kTileSize);
    const auto firstX = static_cast<long long>(std::floor(west));
    const auto lastX = static_cast<long long>(std::ceil(east)) - 1;
    const auto firstY = std::max(static_cast<long long>(std::floor(north)), 0LL);
    const auto lastY = std::min(static_cast<long long>(std::ceil(south)) - 1, count - 1);
    std::vector<TilePlacement> tiles;
    for (long long y = firstY; y <= lastY; ++y)
        for (long long x = firstX; x <= lastX; ++x) {
            const long long wrapped = ((x % count) + count) % count;
            tiles.push_back({{*zoom, static_cast<int>(wrapped), static_cast<int>(y)},
                             (x - west) * kTileSize,
                             (y - north) * kTileSize});
        }
    return tiles;
}

}  // namespace qr::map
