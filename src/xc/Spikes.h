#pragma once
// GPS spikes: single fixes that the receiver placed far off the track. One such fix, a
// hundred kilometres away for one second, would make a huge triangle, so the scorer leaves
// them out before it looks for the flight.
#include <span>
#include <string>
#include <vector>

#include "flight/Fix.h"

namespace qr::xc {

// No glider moves faster over the ground: a racing sailplane at its never-exceed speed
// (under 300 km/h through the air) with a jet-stream wind of 200 km/h behind it. A fix that
// implies more is a fault of the receiver, not a flight.
inline constexpr double kSpikeSpeedKmh = 500;

// Which fixes are spikes, by index into the fixes. A 3D fix is one when reaching it from the
// last fix kept before it and leaving it for the next 3D fix both take more than
// kSpikeSpeedKmh, while going from that fix before straight to the one after does not: the
// neighbours agree without it. So steady fast travel (a car, a plane) is no spike, and the
// fix after a spike is not blamed for it. The first fix is judged by the two after it, the
// last by the two kept before it. A group of fixes that lie off the track together is
// consistent in itself and stays. Fixes without a 3D position are never spikes (the scorer
// passes over them anyway); times that do not advance count as one second.
std::vector<bool> spikesOf(std::span<const flight::Fix> fixes);

// "2 Fixes ausgelassen (Sprünge, schneller als 500 km/h)" for the notes of a score.
std::string leftOutText(int fixes);

}  // namespace qr::xc
