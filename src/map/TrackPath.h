#pragma once
// A flight's track on the map: the fixes that place it, projected, with what a cursor needs
// (the place of a fix or of a moment, the fix nearest to a place). Plain C++.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "flight/Fix.h"
#include "map/MapFrame.h"

namespace qr::map {

// The fixes that place a flight: 3D fixes only (a 2D fix's position may be an old one),
// each later than the one taken before it (a repeated fix adds nothing). Their indices into
// fixes, in order. The map, its cursor and the export files all show these.
std::vector<std::size_t> placedFixes(std::span<const flight::Fix> fixes);

class TrackPath {
public:
    explicit TrackPath(std::span<const flight::Fix> fixes);

    // Index i of these belongs to point i.
    const std::vector<std::size_t>& fixIndices() const { return fixes_; }
    const std::vector<WorldPoint>& points() const { return points_; }
    const std::vector<int>& times() const { return times_; }  // Fix::time
    const WorldBox& bounds() const { return bounds_; }
    bool empty() const { return points_.empty(); }

    // The point of a fix: the fix's own, or that of the last placed fix before it (the first
    // one after it when there is none before). None for a track without a placed fix.
    std::optional<std::size_t> pointOfFix(std::size_t fixIndex) const;

    // Where the flight was at a time (Fix::time, fractions allowed): on the line between the
    // points around it, in proportion; the first or last place outside the track's times.
    std::optional<WorldPoint> placeAt(double time) const;

    // The point nearest to a world point (x and y measured alike, as on the map), if it lies
    // within maxDistance world units.
    std::optional<std::size_t> nearestPoint(WorldPoint place, double maxDistance) const;

private:
    std::vector<std::size_t> fixes_;
    std::vector<WorldPoint> points_;
    std::vector<int> times_;
    WorldBox bounds_;
};

}  // namespace qr::map
