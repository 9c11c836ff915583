#pragma once
// The scoring rules of the cross-country leagues: which shapes of flight count, their
// multipliers and their closing rules, as the leagues publish them.
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qr::xc {

// Distances and points are rounded to hundredths, in this order: each leg and the closing
// distance; the legs summed; the shape's conditions checked on the rounded figures; the
// subtracted closing distance; the multiplier; the points.
inline double roundHundredths(double value) {
    return std::floor(value * 100 + 0.5) / 100;
}
constexpr double kRoundUp = 0.005;  // km: the most that rounding adds to a distance

enum class Shape {
    FreeFlight,    // launch side, up to three turnpoints, landing side: four legs
    Triangle,      // three turnpoints, closed near the start
    OutAndReturn,  // two turnpoints, out and back, closed near the start
};

struct FlightType {
    std::string name;        // the league's own name, e.g. "Closed FAI Triangle"
    std::string code;        // short code: "od", "oar", "tri", "fai"
    std::string germanName;  // for the program's own texts, e.g. "FAI-Dreieck (geschlossen)"
    // For programs reading the program's output: one identifier per German name, the same in
    // every league ("closed_fai_triangle").
    std::string id;
    Shape shape = Shape::FreeFlight;
    double multiplier = 1;
    double minSideShare = 0;   // each side at least this share of the perimeter (FAI: 0.28)
    double closingShare = 0;   // closing distance at most this share of the perimeter
    double closingFreeKm = 0;  // a closing up to this distance is not subtracted
};

struct Rules {
    std::string name;  // "XContest", "FFVL"
    std::vector<FlightType> types;
};

// Each identifier of the flight types of every league once, with its German name, in the
// order of the leagues' tables.
std::vector<std::pair<std::string, std::string>> flightTypeIds();

const Rules& xcontestRules();
const Rules& ffvlRules();
// The rules of that name (case-insensitive), or nullptr.
const Rules* rulesNamed(std::string_view name);

}  // namespace qr::xc
