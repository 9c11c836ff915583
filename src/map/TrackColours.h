#pragma once
// The colours of a track: by climb (the map and the export) or by altitude (the export),
// in seven classes from blue (sinking, low) over green to red (climbing, high). Plain C++.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flight/FlightFacts.h"

namespace qr::map {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
};

inline constexpr std::size_t kColourClasses = 7;
inline constexpr std::array<Rgb, kColourClasses> kClassColours{{{40, 60, 170},
                                                                {40, 120, 220},
                                                                {40, 180, 200},
                                                                {60, 170, 80},
                                                                {230, 200, 40},
                                                                {240, 130, 30},
                                                                {210, 40, 40}}};

// The bounds between the climb classes, metres per second: class 0 sinks faster than
// 2.5 m/s, class 3 is within half a metre per second of level flight, class 6 climbs faster
// than 2.5 m/s. A rate on a bound belongs to the class above it.
inline constexpr std::array<double, kColourClasses - 1> kClimbBounds{-2.5, -1.5, -0.5,
                                                                     0.5,  1.5,  2.5};

// The climb is measured over this span around each fix: long enough to still the
// instrument's noise, short enough to show a thermal.
inline constexpr int kClimbSpanAroundSeconds = 10;

// The climb at each of the fixes (indices into fixes, in time order) in metres per second,
// in the altitude of source: the change from the first to the last of them within
// kClimbSpanAroundSeconds before and after. 0 where that span holds one fix only, and for
// AltitudeSource::None.
std::vector<double> climbRates(std::span<const flight::Fix> fixes,
                               std::span<const std::size_t> indices, flight::AltitudeSource source);

std::size_t climbClass(double rate);
// Seven equal bands from lowest to highest (all class 3 when they are equal).
std::size_t altitudeClass(int altitude, int lowest, int highest);

// A bound for the legend, with its sign: "+2,5", "-0,5".
std::string climbBoundText(double bound);

}  // namespace qr::map
