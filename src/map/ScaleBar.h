#pragma once
// The map's scale bar: a round length (1, 2 or 5 times a power of ten metres) that fits in
// the room given. Plain C++.
#include <string>

namespace qr::map {

struct ScaleBar {
    double metres = 0;
    double pixels = 0;  // logical pixels
    std::string text;   // "500 m", "2 km", "20 km"
};

// The longest round length not longer than maxPixels; at least 1 m.
ScaleBar scaleBar(double metresPerPixel, double maxPixels);

}  // namespace qr::map
