#pragma once
// SHA-256 (FIPS 180-4): the key under which the flight book keeps the bytes of each IGC file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qr::logbook {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The ways of compressing blocks; both give the same digests.
enum class Sha256Engine {
    Portable,      // plain C++, any processor
    ShaExtension,  // the x86 SHA instructions
};

// The engines this processor can run, the fastest last; Portable is always there.
const std::vector<Sha256Engine>& sha256Engines();

// The digest of the bytes, with the fastest engine or the one given (which must be among
// sha256Engines(); std::invalid_argument otherwise).
Sha256Digest sha256(std::string_view bytes);
Sha256Digest sha256(std::string_view bytes, Sha256Engine engine);

// 64 lower-case hexadecimal digits.
std::string hexDigest(const Sha256Digest& digest);

}  // namespace qr::logbook
