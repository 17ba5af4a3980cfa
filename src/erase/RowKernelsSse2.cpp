// The SSE2 row kernels. Self-contained on purpose (see RowKernelTypes.h). SSE2 has no
// byte shuffle, so a column table's reads are gathered one by one.
#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <cstdint>

#include "erase/RowKernels128.h"

namespace scr::rows {
namespace {

// Supplies the SSE2 steps that the shared 128-bit row templates take as a type parameter, and
// wraps those templates as plain functions. Sse2Level hands the wrappers out as one named set, so
// a caller reaches them through function pointers. StraightPoint128 takes no level type, as its
// wrapper shows.
struct Sse2 {
    // Interleaving with zero extends without sign: 65280 stays 65280 instead of turning into -256.
    static __m128i Lo32(__m128i v) { return _mm_unpacklo_epi16(v, _mm_setzero_si128()); }
    static __m128i Hi32(__m128i v) { return _mm_unpackhi_epi16(v, _mm_setzero_si128()); }
    static void Widen(__m128i v, __m128i& lo, __m128i& hi) {
        lo = _mm_unpacklo_epi8(v, _mm_setzero_si128());
        hi = _mm_unpackhi_epi8(v, _mm_setzero_si128());
    }
    // Sixteen i32 in 0..255 as bytes.
    static __m128i Narrow(__m128i a, __m128i b, __m128i c, __m128i d) {
        // The 32-bit pack saturates as signed, which is harmless here: 200 passes both packs
        // unchanged, and a, b, c, d keep their order.
        return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    }
    static __m128i Tap(const uint8_t* src, const ColumnTable& t, int g) {
        alignas(16) uint8_t a[16];
        // Each group owns sixteen entries, so g = 2 starts at entry 32.
        const int32_t* tap = t.tap + g * 16;
        for (int l = 0; l < 16; ++l) a[l] = src[tap[l]];
        return _mm_load_si128(reinterpret_cast<const __m128i*>(a));
    }
    static void Taps(const uint8_t* src, const ColumnTable& t, int g, __m128i& a, __m128i& b) {
        alignas(16) uint8_t x[16], y[16];
        const int32_t* tap = t.tap + g * 16;
        // The byte after each tap is read too, so src must extend one past the largest tap.
        for (int l = 0; l < 16; ++l) x[l] = src[tap[l]], y[l] = src[tap[l] + 1];
        a = _mm_load_si128(reinterpret_cast<const __m128i*>(x));
        b = _mm_load_si128(reinterpret_cast<const __m128i*>(y));
    }
};

void Stamps(const StampSet& s) { Stamps128<Sse2>(s); }
void StraightPoint(const MaskRows& r, int from, int to, int tap0) { StraightPoint128(r, from, to, tap0); }
void StraightBilinear(const MaskRows& r, int from, int to, int tap0, int wx) {
    StraightBilinear128<Sse2>(r, from, to, tap0, wx);
}
void TablePoint(const MaskRows& r, const ColumnTable& t, int from, int to) {
    TableRows128<Sse2, false>(r, t, from, to);
}
void TableBilinear(const MaskRows& r, const ColumnTable& t, int from, int to) {
    TableRows128<Sse2, true>(r, t, from, to);
}

}  // namespace

// Order matters: TablePoint and TableBilinear share a signature, so swapping them would still
// compile.
Level Sse2Level() { return {"sse2", Stamps, StraightPoint, StraightBilinear, TablePoint, TableBilinear}; }

}  // namespace scr::rows

#endif
