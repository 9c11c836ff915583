#include "map/MapFrame.h"

#include <algorithm>
#include <cmath>

namespace qr::map {

void WorldBox::add(WorldPoint point) {
    if (empty) {
        left = right = point.x;
        top = bottom = point.y;
        empty = false;
        return;
    }
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
}

double MapFrame::metresPerPixel() const {
    const WorldPoint middle = toWorld({width / 2.0, height / 2.0});
    return groundMetresPerUnit(unproject(middle).latitude) / scale;
}

std::optional<int> MapFrame::tileZoom() const {
    const double zoom = std::log2(scale / kTileSize);
    const double whole = std::round(zoom);
    if (whole < 0 || std::abs(zoom - whole) > 1e-9) return std::nullopt;
    return static_cast<int>(whole);
}

MapFrame fitFrame(const WorldBox& box, int width, int height, Margins margins, Framing framing,
                  int maxZoom) {
    MapFrame frame;
    frame.width = width;
    frame.height = height;
    const double innerWidth = std::max(width - margins.left - margins.right, 1);
    const double innerHeight = std::max(height - margins.top - margins.bottom, 1);
    const double closest = std::ldexp(double(kTileSize), maxZoom);
    double scale = closest;
    if (!box.empty) {
        const double across = box.right - box.left;
        const double down = box.bottom - box.top;
        const double fitted = std::min(across > 0 ? innerWidth / across : closest,
                                       down > 0 ? innerHeight / down : closest);
        scale = std::min(fitted, closest);
    }
    if (framing == Framing::TileZoom) {
        const int zoom =
            std::clamp(static_cast<int>(std::floor(std::log2(scale / kTileSize))), 0, maxZoom);
        scale = std::ldexp(double(kTileSize), zoom);
    }
    const WorldPoint centre = box.empty ? WorldPoint{0.5, 0.5} : box.centre();
    frame.scale = scale;
    frame.left = centre.x - (margins.left + innerWidth / 2) / scale;
    frame.top = centre.y - (margins.top + innerHeight / 2) / scale;
    if (framing == Framing::TileZoom) {
        // Tiles on whole pixels: a tile's edge is a whole number of pixels from the corner.
        frame.left = std::round(frame.left * scale) / scale;
        frame.top = std::round(frame.top * scale) / scale;
    }
    return frame;
}

}  // namespace qr::map
