// SHA-256 blocks on the x86 SHA instructions: four rounds per pair of sha256rnds2, the message
// schedule by sha256msg1 and sha256msg2. sha256() calls it after cpuid has shown them.
#include "logbook/Sha256Compress.h"

#ifdef QR_SHA256_X86
#include <immintrin.h>

namespace qr::logbook::sha256detail {

[[gnu::target("sha,sse4.1,ssse3")]] void compressShaExtension(std::uint32_t* state,
                                                              const unsigned char* blocks,
                                                              std::size_t count) {
    // The instructions keep the state as ABEF and CDGH.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    abcd = _mm_shuffle_epi32(abcd, 0xB1);              // CDAB
    efgh = _mm_shuffle_epi32(efgh, 0x1B);              // EFGH reversed: HGFE
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);     // ABEF
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);  // CDGH

    for (std::size_t b = 0; b < count; ++b, blocks += 64) {
        const __m128i savedAbef = abef;
        const __m128i savedCdgh = cdgh;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
        for (int group = 0; group < 16; ++group) {
            if (group >= 4) {
                // W[4g..4g+3] from the four groups before it.
                const __m128i older = m[group % 4];  // W[4g-16..4g-13]
                __m128i next = _mm_sha256msg1_epu32(older, m[(group + 1) % 4]);
                next =
                    _mm_add_epi32(next, _mm_alignr_epi8(m[(group + 3) % 4], m[(group + 2) % 4], 4));
                m[group % 4] = _mm_sha256msg2_epu32(next, m[(group + 3) % 4]);
            }
            __m128i message = _mm_add_epi32(
                m[group % 4],
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, savedAbef);
        cdgh = _mm_add_epi32(cdgh, savedCdgh);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace qr::logbook::sha256detail

#endif
