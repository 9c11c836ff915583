#pragma once
// Fewer points for the same line: what a picture cannot show is left out. Plain C++.
#include <cstddef>
#include <span>
#include <vector>

#include "map/MapFrame.h"

namespace qr::map {

// The indices of the points to keep (the first and the last among them) so that no point
// left out lies farther than tolerance from the line through the kept ones around it
// (Douglas-Peucker). A long straight glide keeps its ends; a circle smaller than the
// tolerance keeps almost nothing.
std::vector<std::size_t> simplifiedLine(std::span<const PicturePoint> points, double tolerance);

}  // namespace qr::map
