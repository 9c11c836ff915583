#include "map/TrackPath.h"

#include <algorithm>
#include <cmath>

namespace qr::map {

std::vector<std::size_t> placedFixes(std::span<const flight::Fix> fixes) {
    std::vector<std::size_t> placed;
    placed.reserve(fixes.size());
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        if (!fixes[i].valid) continue;
        if (!placed.empty() && fixes[i].time <= fixes[placed.back()].time) continue;
        placed.push_back(i);
    }
    return placed;
}

TrackPath::TrackPath(std::span<const flight::Fix> fixes) : fixes_(placedFixes(fixes)) {
    points_.reserve(fixes_.size());
    times_.reserve(fixes_.size());
    for (const std::size_t i : fixes_) {
        WorldPoint point = project(fixes[i].latitude, fixes[i].longitude);
        // A flight across 180° goes on east or west of the world's edge instead of jumping
        // to its other side.
        if (!points_.empty()) point.x += std::round(points_.back().x - point.x);
        points_.push_back(point);
        times_.push_back(fixes[i].time);
        bounds_.add(point);
    }
}

std::optional<std::size_t> TrackPath::pointOfFix(std::size_t fixIndex) const {
    if (fixes_.empty()) return std::nullopt;
    const auto after = std::upper_bound(fixes_.begin(), fixes_.end(), fixIndex);
    if (after == fixes_.begin()) return 0;
    return static_cast<std::size_t>(after - fixes_.begin()) - 1;
}

std::optional<WorldPoint> TrackPath::placeAt(double time) const {
    if (points_.empty()) return std::nullopt;
    const auto after = std::upper_bound(times_.begin(), times_.end(), time,
                                        [](double t, int fixTime) { return t < fixTime; });
    if (after == times_.begin()) return points_.front();
    if (after == times_.end()) return points_.back();
    const auto i = static_cast<std::size_t>(after - times_.begin());
    const double share = (time - times_[i - 1]) / (times_[i] - times_[i - 1]);
    const WorldPoint a = points_[i - 1], b = points_[i];
    return WorldPoint{a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share};
}

std::optional<std::size_t> TrackPath::nearestPoint(WorldPoint place, double maxDistance) const {
    std::optional<std::size_t> nearest;
    double best = maxDistance * maxDistance;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const double dx = points_[i].x - place.x, dy = points_[i].y - place.y;
        const double distance = dx * dx + dy * dy;
        if (distance <= best) {
            if (nearest && distance == best) continue;  // the first of equals
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace qr::map
