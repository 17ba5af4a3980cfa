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

void StampRows(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy) {
    Rows128<Sse41>(row, r0, r1, from, to, wx, wy);
}
void WholeStamp(const Stamp& s) { Stamp128<Sse41>(s); }
void MaxRow(uint8_t* dst, const uint8_t* src, int n) { MaxRow128(dst, src, n); }
void TablePoint(uint8_t* dst, const uint8_t* src, const ColumnTable& t, int from, int to) {
    Table128<Sse41, false>(dst, src, src, t, from, to, 0);
}
void TableBilinear(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, const ColumnTable& t, int from, int to, int wy) {
    Table128<Sse41, true>(dst, r0, r1, t, from, to, wy);
}

}  // namespace

Level Sse41Level() { return {"sse4.1", StampRows, WholeStamp, MaxRow, TablePoint, TableBilinear}; }

}  // namespace scr::rows

#endif
