#pragma once
// A short flight for the map's tests: a minute on the ground, two minutes climbing at 3 m/s
// heading east, two minutes sinking at 3 m/s heading north, a minute landed; a fix a second.
// Climb and sink fall into the map's outermost colour classes.
#include <vector>

#include "map/MapFixtures.h"

namespace qr::flight {

inline constexpr int kClimbStart = 60;   // first fix moving east and climbing
inline constexpr int kSinkStart = 180;   // first fix moving north and sinking
inline constexpr int kLandedFrom = 300;  // first fix on the ground again

inline std::vector<Fix> climbAndGlide() {
    std::vector<Fix> fixes;
    double latitude = 47.0, longitude = 11.0;
    int altitude = 1000;
    for (int t = 0; t < 360; ++t) {
        if (t >= kClimbStart && t < kSinkStart) {
            longitude += 0.0002;  // 15 m/s
            altitude += 3;
        } else if (t >= kSinkStart && t < kLandedFrom) {
            latitude += 0.000135;  // 15 m/s
            altitude -= 3;
        }
        fixes.push_back(map::test::fixAt(t, latitude, longitude, altitude));
    }
    return fixes;
}

}  // namespace qr::flight
