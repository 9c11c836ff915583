#include "map/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qr::map {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

}  // namespace

WorldPoint project(double latitude, double longitude) {
    const double phi = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * kDegree;
    const double y = std::log(std::tan(std::numbers::pi / 4 + phi / 2));
    return {(longitude + 180.0) / 360.0, 0.5 - y / (2 * std::numbers::pi)};
}

Position unproject(WorldPoint point) {
    const double y = (0.5 - point.y) * 2 * std::numbers::pi;
    return {(2 * std::atan(std::exp(y)) - std::numbers::pi / 2) / kDegree, point.x * 360.0 - 180.0};
}

double groundMetresPerUnit(double latitude) {
    return 2 * std::numbers::pi * kMercatorRadius * std::cos(latitude * kDegree);
}

}  // namespace qr::map
