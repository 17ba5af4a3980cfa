// The SSE2 stamp row kernel. Self-contained on purpose (see StampRows.h).
#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <cstdint>

#include "erase/StampRows128.h"

namespace scr::stamp {
namespace {

struct Sse2 {
    // Interleaving with zero widens as unsigned, which the mixes need: they reach 255 * 256 =
    // 65280, a negative number if read as signed 16-bit.
    static __m128i Lo32(__m128i v) { return _mm_unpacklo_epi16(v, _mm_setzero_si128()); }
    static __m128i Hi32(__m128i v) { return _mm_unpackhi_epi16(v, _mm_setzero_si128()); }
    static void Widen(__m128i v, __m128i& lo, __m128i& hi) {
        lo = _mm_unpacklo_epi8(v, _mm_setzero_si128());
        hi = _mm_unpackhi_epi8(v, _mm_setzero_si128());
    }
    // Sixteen i32 in 0..255 as bytes.
    static __m128i Narrow(__m128i a, __m128i b, __m128i c, __m128i d) {
        // The signed 32-to-16 pack loses nothing because 0..255 fits, and texel order a, b, c, d
        // survives both packs.
        return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    }
};

}  // namespace

void RowsSse2(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx,
              int wy) {
    Rows128<Sse2>(row, r0, r1, from, to, wx, wy);
}

}  // namespace scr::stamp

#endif
