#include "map/ScaleBar.h"

#include <algorithm>
#include <cmath>

#include "flight/FactsText.h"

namespace qr::map {

ScaleBar scaleBar(double metresPerPixel, double maxPixels) {
    const double most = std::max(metresPerPixel * maxPixels, 1.0);
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    double metres = power;
    for (const double step : {2.0, 5.0})
        if (power * step <= most) metres = power * step;
    const std::string text = metres >= 1000 ? flight::germanNumber(metres / 1000) + " km"
                                            : flight::germanNumber(metres) + " m";
    return {metres, metres / metresPerPixel, text};
}

}  // namespace qr::map
