#pragma once
// Where the world lies in a picture: a scale and an origin, fitted so that a track fills
// the picture inside its margins. Picture points are logical pixels (device-independent),
// x to the right, y down. Plain C++.
#include <optional>

#include "map/WebMercator.h"

namespace qr::map {

inline constexpr int kTileSize = 256;  // logical pixels of a tile at its own zoom
// The closest a map comes: about 2 km across a picture of 640 pixels in the Alps. A track
// that hardly moved is not blown up to a few metres.
inline constexpr int kMaxZoom = 15;

struct PicturePoint {
    double x = 0;
    double y = 0;
};

// The smallest box around some world points; empty until a point is added.
struct WorldBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void add(WorldPoint point);
    WorldPoint centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum class Framing {
    Free,      // any scale: the track fills the picture
    TileZoom,  // a scale of whole tiles (kTileSize × 2^zoom per world), tiles on whole pixels
};

struct MapFrame {
    int width = 0;             // logical pixels
    int height = 0;            //
    double scale = kTileSize;  // logical pixels per world unit
    double left = 0;           // the world point at the picture's top left corner
    double top = 0;

    PicturePoint toPicture(WorldPoint p) const {
        return {(p.x - left) * scale, (p.y - top) * scale};
    }
    WorldPoint toWorld(PicturePoint p) const { return {left + p.x / scale, top + p.y / scale}; }
    // Metres on the ground per logical pixel at the picture's middle.
    double metresPerPixel() const;
    // The tiles' zoom when the scale is one of whole tiles.
    std::optional<int> tileZoom() const;
};

// The frame that shows the box as large as it fits between the margins, centred there, no
// closer than maxZoom. An empty box or a single point is shown at maxZoom around its centre
// (the world's centre for an empty box).
MapFrame fitFrame(const WorldBox& box, int width, int height, Margins margins, Framing framing,
                  int maxZoom = kMaxZoom);

}  // namespace qr::map
