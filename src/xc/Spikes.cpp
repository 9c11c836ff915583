#include "xc/Spikes.h"

#include <algorithm>

#include "xc/Geodesy.h"

namespace qr::xc {

std::vector<bool> spikesOf(std::span<const flight::Fix> fixes) {
    std::vector<int> valid;
    std::vector<Ecef> points;
    for (int i = 0; i < static_cast<int>(fixes.size()); ++i) {
        if (!fixes[i].valid) continue;
        valid.push_back(i);
        points.push_back(toEcef(fixes[i].latitude, fixes[i].longitude));
    }
    // Whether going from the k-th to the m-th 3D fix takes more than the limit.
    auto tooFast = [&](int k, int m) {
        const int seconds = std::max(1, fixes[valid[m]].time - fixes[valid[k]].time);
        return chord(points[k], points[m]) / seconds * 3600 > kSpikeSpeedKmh;
    };
    std::vector<bool> spike(fixes.size(), false);
    const int n = static_cast<int>(valid.size());
    std::vector<int> kept;  // the 3D fixes kept so far, by place among the 3D fixes
    for (int k = 0; k < n; ++k) {
        bool out = false;
        if (kept.empty()) {
            out = k + 2 < n && tooFast(k, k + 1) && tooFast(k, k + 2) && !tooFast(k + 1, k + 2);
        } else if (k + 1 < n) {
            const int before = kept.back();
            out = tooFast(before, k) && tooFast(k, k + 1) && !tooFast(before, k + 1);
        } else if (kept.size() >= 2) {
            const int before = kept.back();
            out = tooFast(before, k) && tooFast(kept[kept.size() - 2], k) &&
                  !tooFast(kept[kept.size() - 2], before);
        }
        if (out) {
            spike[valid[k]] = true;
        } else {
            kept.push_back(k);
        }
    }
    return spike;
}

std::string leftOutText(int fixes) {
    return std::to_string(fixes) + (fixes == 1 ? " Fix" : " Fixes") +
           " ausgelassen (Sprünge, schneller als " +
           std::to_string(static_cast<int>(kSpikeSpeedKmh)) + " km/h)";
}

}  // namespace qr::xc
