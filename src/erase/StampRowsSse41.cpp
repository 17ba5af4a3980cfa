// The SSE4.1 stamp row kernel: the SSE4.1 widening and narrowing. Self-contained on
// purpose (see StampRows.h); compiled with -msse4.1.
#if defined(__x86_64__) || defined(__i386__)
#include <smmintrin.h>
#include <cstdint>

#include "erase/StampRows128.h"

namespace scr::stamp {
namespace {

struct Sse41 {
    static __m128i Lo32(__m128i v) { return _mm_cvtepu16_epi32(v); }
    static __m128i Hi32(__m128i v) { return _mm_cvtepu16_epi32(_mm_srli_si128(v, 8)); }
    static void Widen(__m128i v, __m128i& lo, __m128i& hi) {
        lo = _mm_cvtepu8_epi16(v);
        hi = _mm_cvtepu8_epi16(_mm_srli_si128(v, 8));
    }
    static __m128i Narrow(__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_packus_epi16(_mm_packus_epi32(a, b), _mm_packus_epi32(c, d));
    }
};

}  // namespace

void RowsSse41(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx,
               int wy) {
    Rows128<Sse41>(row, r0, r1, from, to, wx, wy);
}

}  // namespace scr::stamp

#endif
