#pragma once
// Fixes made by hand for the map's tests.
#include <vector>

#include "flight/Fix.h"

namespace qr::map::test {

inline flight::Fix fixAt(int time, double latitude, double longitude, int altitude = 1000,
                         bool valid = true) {
    flight::Fix fix;
    fix.time = time;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.valid = valid;
    fix.pressureAltitude = altitude;
    fix.gnssAltitude = altitude + 40;
    return fix;
}

// A fix a second from t = 0 on, going east 0.001° a second at 47° N, with the altitudes
// given (pressure; GNSS 40 m higher).
inline std::vector<flight::Fix> eastwards(const std::vector<int>& altitudes) {
    std::vector<flight::Fix> fixes;
    for (std::size_t i = 0; i < altitudes.size(); ++i)
        fixes.push_back(fixAt(static_cast<int>(i), 47.0, 11.0 + 0.001 * i, altitudes[i]));
    return fixes;
}

}  // namespace qr::map::test
