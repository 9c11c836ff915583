#include "map/Simplify.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qr::map {
namespace {

// The square of the distance of p from the segment a–b.
double squaredDistance(PicturePoint p, PicturePoint a, PicturePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

}  // namespace

std::vector<std::size_t> simplifiedLine(std::span<const PicturePoint> points, double tolerance) {
    if (points.size() <= 2) {
        std::vector<std::size_t> all(points.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        return all;
    }
    const double limit = tolerance * tolerance;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    // The pieces still to look at, without recursion: a long track must not run out of stack.
    std::vector<std::pair<std::size_t, std::size_t>> pieces{{0, points.size() - 1}};
    while (!pieces.empty()) {
        const auto [first, last] = pieces.back();
        pieces.pop_back();
        double farthest = limit;
        std::size_t at = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = squaredDistance(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (at == 0) continue;
        keep[at] = true;
        pieces.emplace_back(first, at);
        pieces.emplace_back(at, last);
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) kept.push_back(i);
    return kept;
}

}  // namespace qr::map
