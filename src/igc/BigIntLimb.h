#pragma once
// The limb of the big integers: the general magnitudes, TBigInt and the fixed-size Montgomery
// code all count in these 64-bit words, least significant first.
#include <cstdint>

namespace qr {

using Limb = std::uint64_t;
inline constexpr int kLimbBits = 64;
// Twice a limb: a product of two limbs, or a sum with its carry.
__extension__ typedef unsigned __int128 WideLimb;

}  // namespace qr
