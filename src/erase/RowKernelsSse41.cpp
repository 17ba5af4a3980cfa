// The SSE4.1 row kernels: the SSE4.1 widening and narrowing, and column-table reads
// gathered by SSSE3 byte shuffles. Self-contained on purpose (see RowKernelTypes.h);
// compiled with -msse4.1 (which brings SSSE3).
#if defined(__x86_64__) || defined(__i386__)
#include <smmintrin.h>
#include <cstdint>

#include "erase/RowKernels128.h"

namespace scr::rows {
namespace {

struct Sse41 : WindowTaps {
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

void Stamps(const StampSet& s) { Stamps128<Sse41>(s); }
void StraightPoint(const MaskRows& r, int from, int to, int tap0) { StraightPoint128(r, from, to, tap0); }
void StraightBilinear(const MaskRows& r, int from, int to, int tap0, int wx) {
    StraightBilinear128<Sse41>(r, from, to, tap0, wx);
}
void TablePoint(const MaskRows& r, const ColumnTable& t, int from, int to) {
    TableRows128<Sse41, false>(r, t, from, to);
}
void TableBilinear(const MaskRows& r, const ColumnTable& t, int from, int to) {
    TableRows128<Sse41, true>(r, t, from, to);
}

}  // namespace

Level Sse41Level() { return {"sse4.1", Stamps, StraightPoint, StraightBilinear, TablePoint, TableBilinear}; }

}  // namespace scr::rows

#endif
