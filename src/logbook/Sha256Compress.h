#pragma once
// The block functions behind sha256(): each adds whole 64-byte blocks to the eight state
// words.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define QR_SHA256_X86 1
#endif

namespace qr::logbook::sha256detail {

extern const std::uint32_t kRoundConstants[64];

void compressPortable(std::uint32_t* state, const unsigned char* blocks, std::size_t count);
#ifdef QR_SHA256_X86
void compressShaExtension(std::uint32_t* state, const unsigned char* blocks, std::size_t count);
#endif

}  // namespace qr::logbook::sha256detail
