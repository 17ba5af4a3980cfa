// The body of the 128-bit stamp row kernels (StampRows.h), shared by the SSE2 and SSE4.1
// files: each passes its own widening and narrowing steps. Internal linkage throughout,
// so each file's copy stays its own.
#pragma once

#include <emmintrin.h>
#include <cstdint>

namespace scr::stamp {
namespace {

// Sixteen texels: the two rows' horizontal mixes, their vertical mix, scaled and rounded
// as SampleChannel and WriteR8<Max> do it, kept by maximum.
template <class Level>
[[gnu::always_inline]] inline void Sixteen(uint8_t* dst, const uint8_t* r0, const uint8_t* r1,
                                           __m128i bx, __m128i ax, __m128 by, __m128 ay) {
    const auto mixRow = [&](const uint8_t* r, __m128i& lo, __m128i& hi) {
        __m128i a0, a1, b0, b1;
        Level::Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)), a0, a1);
        Level::Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1)), b0, b1);
        // t0 * (256 - wx) + t1 * wx <= 255 * 256: exact in 16 unsigned bits.
        lo = _mm_add_epi16(_mm_mullo_epi16(a0, bx), _mm_mullo_epi16(b0, ax));
        hi = _mm_add_epi16(_mm_mullo_epi16(a1, bx), _mm_mullo_epi16(b1, ax));
    };
    __m128i t[2], u[2];
    mixRow(r0, t[0], t[1]);
    mixRow(r1, u[0], u[1]);
    const __m128 scale = _mm_set1_ps(1.0f / (255.0f * 65536.0f)), one = _mm_set1_ps(1.0f),
                 zero = _mm_setzero_ps();
    const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const auto bytes4 = [&](__m128i top32, __m128i bot32) {
        // Products below 2^24 and their sum below 2^24: the float mix is the integer one.
        const __m128 top = _mm_cvtepi32_ps(top32), bot = _mm_cvtepi32_ps(bot32);
        const __m128 v = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(top, by), _mm_mul_ps(bot, ay)), scale);
        const __m128 c = _mm_min_ps(_mm_max_ps(v, zero), one);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, k255), half));
    };
    const __m128i packed = Level::Narrow(
        bytes4(Level::Lo32(t[0]), Level::Lo32(u[0])), bytes4(Level::Hi32(t[0]), Level::Hi32(u[0])),
        bytes4(Level::Lo32(t[1]), Level::Lo32(u[1])), bytes4(Level::Hi32(t[1]), Level::Hi32(u[1])));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_max_epu8(packed, old));
}

template <class Level>
[[gnu::always_inline]] inline void Rows128(uint8_t* row, const uint8_t* r0, const uint8_t* r1,
                                           int from, int to, int wx, int wy) {
    const __m128i bx = _mm_set1_epi16(short(256 - wx)), ax = _mm_set1_epi16(short(wx));
    const __m128 by = _mm_set1_ps(float(256 - wy)), ay = _mm_set1_ps(float(wy));
    for (int i = from; i < to; i += 16) {
        const int k = i < to - 16 ? i : to - 16;
        Sixteen<Level>(row + k, r0 + k, r1 + k, bx, ax, by, ay);
    }
}

}  // namespace
}  // namespace scr::stamp
