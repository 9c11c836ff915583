#include "map/TrackColours.h"

#include <algorithm>

#include "flight/FactsText.h"

namespace qr::map {

std::vector<double> climbRates(std::span<const flight::Fix> fixes,
                               std::span<const std::size_t> indices,
                               flight::AltitudeSource source) {
    std::vector<double> rates(indices.size(), 0.0);
    if (source == flight::AltitudeSource::None) return rates;
    auto altitude = [&](std::size_t i) {
        return flight::altitudeOf(fixes[indices[i]], source).value_or(0);
    };
    auto time = [&](std::size_t i) { return fixes[indices[i]].time; };
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        while (time(first) < time(i) - kClimbSpanAroundSeconds) ++first;
        while (last + 1 < indices.size() && time(last + 1) <= time(i) + kClimbSpanAroundSeconds)
            ++last;
        if (time(last) > time(first))
            rates[i] = double(altitude(last) - altitude(first)) / (time(last) - time(first));
    }
    return rates;
}

std::size_t climbClass(double rate) {
    return static_cast<std::size_t>(
        std::upper_bound(kClimbBounds.begin(), kClimbBounds.end(), rate) - kClimbBounds.begin());
}

std::size_t altitudeClass(int altitude, int lowest, int highest) {
    if (highest <= lowest) return kColourClasses / 2;
    const auto classes = static_cast<long long>(kColourClasses);
    const long long band = (static_cast<long long>(altitude) - lowest) * classes /
                           (static_cast<long long>(highest) - lowest);
    return static_cast<std::size_t>(std::clamp<long long>(band, 0, classes - 1));
}

std::string climbBoundText(double bound) {
    // Appended, not added: optimised GCC 12 builds warn falsely on "literal" + string.
    std::string text = bound > 0 ? "+" : "";
    text += flight::germanNumber(bound, 1);
    return text;
}

}  // namespace qr::map
