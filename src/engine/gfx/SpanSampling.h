// Span helpers for RGBA8 kernels: the texel addressing of Sampling.h for many texels at
// once, a packed bilinear filter and packed blends, each giving exactly the bytes of the
// per-texel helpers (BilinearAt + Sample4i, PointAt, WriteRGBAi).
//
//     float u[kChunk], v[kChunk];  span::Steps(var, step, n, u, v);
//     span::Coords c;  span::BilinearCoords(sampler, u, v, n, c);
//     for (int i = 0; i < n; ++i) { span::Quad q = span::LoadQuad(sampler, c, i); ... }
// Traps: SSE2 only (Available()); callers keep a texel-by-texel path for the rest. The
// float steps must stay in the same order as the scalar ones (multiply, then subtract),
// or rare texels round to another weight.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gfx/Sampling.h"

#if defined(__SSE2__) && defined(__x86_64__)
#define SCRUBLA_SPAN_SIMD 1
#include <emmintrin.h>
#else
#define SCRUBLA_SPAN_SIMD 0
#endif

namespace eng::raster::span {

constexpr int kChunk = 64;
constexpr bool Available() { return SCRUBLA_SPAN_SIMD != 0; }

// Repeats the last texel's u, v up to a multiple of four.
inline void PadSteps(int n, float* u, float* v) {
    for (int i = n; n > 0 && i < ((n + 3) & ~3); ++i) u[i] = u[n - 1], v[i] = v[n - 1];
}

// The interpolated u, v of n texels, stepped one texel at a time as the rasterizer does;
// var is left stepped past them.
[[gnu::always_inline]] inline void Steps(float* var, const float* step, int n, float* u, float* v) {
    float a = var[0], b = var[1];
    const float sa = step[0], sb = step[1];
    for (int i = 0; i < n; ++i) {
        u[i] = a;
        v[i] = b;
        a += sa;
        b += sb;
    }
    var[0] = a;
    var[1] = b;
    PadSteps(n, u, v);
}

#if SCRUBLA_SPAN_SIMD

struct Coords {
    alignas(16) int32_t x[kChunk], y[kChunk], wx[kChunk], wy[kChunk];
};

// BilinearAt's clamp, texel and 8-bit weight, four texels a step.
inline void BilinearCoords(const Sampler& s, const float* u, const float* v, int n, Coords& c) {
    const __m128 fw = _mm_set1_ps(s.fw), fh = _mm_set1_ps(s.fh);
    const __m128 hiX = _mm_set1_ps(s.fw - 1.0f), hiY = _mm_set1_ps(s.fh - 1.0f);
    const __m128 half = _mm_set1_ps(0.5f), k256 = _mm_set1_ps(256.0f), zero = _mm_setzero_ps();
    for (int i = 0; i < n; i += 4) {
        // max(x, 0) takes 0 for NaN, as ClampF does.
        const __m128 fx = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(u + i), fw), half), zero), hiX);
        const __m128 fy = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(v + i), fh), half), zero), hiY);
        const __m128i x0 = _mm_cvttps_epi32(fx), y0 = _mm_cvttps_epi32(fy);
        const __m128i wx = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(fx, _mm_cvtepi32_ps(x0)), k256), half));
        const __m128i wy = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(fy, _mm_cvtepi32_ps(y0)), k256), half));
        _mm_store_si128(reinterpret_cast<__m128i*>(c.x + i), x0);
        _mm_store_si128(reinterpret_cast<__m128i*>(c.y + i), y0);
        _mm_store_si128(reinterpret_cast<__m128i*>(c.wx + i), wx);
        _mm_store_si128(reinterpret_cast<__m128i*>(c.wy + i), wy);
    }
}

// PointAt's texel, four texels a step (weights unused).
inline void PointCoords(const Sampler& s, const float* u, const float* v, int n, Coords& c) {
    const __m128 fw = _mm_set1_ps(s.fw), fh = _mm_set1_ps(s.fh);
    const __m128 hiX = _mm_set1_ps(s.fw - 1.0f), hiY = _mm_set1_ps(s.fh - 1.0f), zero = _mm_setzero_ps();
    for (int i = 0; i < n; i += 4) {
        const __m128 fx = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(u + i), fw), zero), hiX);
        const __m128 fy = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(v + i), fh), zero), hiY);
        _mm_store_si128(reinterpret_cast<__m128i*>(c.x + i), _mm_cvttps_epi32(fx));
        _mm_store_si128(reinterpret_cast<__m128i*>(c.y + i), _mm_cvttps_epi32(fy));
    }
}

constexpr uint64_t kAlphaBytes = 0xFF000000FF000000ull;

// The four texels of a bilinear read as two pairs: (x0, x1) of row y0 and of row y1.
struct Quad {
    uint64_t top, bottom;
};
[[gnu::always_inline]] inline Quad LoadQuad(const Sampler& s, const Coords& c, int i) {
    const int x0 = c.x[i], y0 = c.y[i];
    const size_t w = size_t(s.width);
    const uint8_t* r0 = s.data + size_t(y0) * w * 4 + size_t(x0) * 4;
    const uint8_t* r1 = y0 + 1 < s.height ? r0 + w * 4 : r0;
    Quad q;
    if (x0 + 1 < s.width) {
        std::memcpy(&q.top, r0, 8);
        std::memcpy(&q.bottom, r1, 8);
    } else {  // right border: x1 is x0
        uint32_t a, b;
        std::memcpy(&a, r0, 4);
        std::memcpy(&b, r1, 4);
        q.top = a * 0x100000001ull;
        q.bottom = b * 0x100000001ull;
    }
    return q;
}

// One texel's bytes in the low four 16-bit lanes.
[[gnu::always_inline]] inline __m128i Widen(uint32_t texel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(texel)), _mm_setzero_si128());
}

// Sample4i's bilinear mix (round after each lerp) of a quad, RGBA in 16-bit lanes 0..3.
[[gnu::always_inline]] inline __m128i Filter(const Quad& q, int wx, int wy) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(128);
    __m128i t = _mm_cvtsi64_si128(int64_t(q.top)), b = _mm_cvtsi64_si128(int64_t(q.bottom));
    // r00 r10 g00 g10 ... so that one multiply-add lerps a channel.
    t = _mm_unpacklo_epi8(t, _mm_srli_si128(t, 4));
    b = _mm_unpacklo_epi8(b, _mm_srli_si128(b, 4));
    const __m128i tb = _mm_unpacklo_epi64(t, b);
    const __m128i wxs = _mm_set1_epi32((wx << 16) | (256 - wx));
    const __m128i top = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(tb, zero), wxs), round), 8);
    const __m128i bot = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(tb, zero), wxs), round), 8);
    __m128i p = _mm_packs_epi32(top, bot);
    p = _mm_unpacklo_epi16(p, _mm_srli_si128(p, 8));
    const __m128i wys = _mm_set1_epi32((wy << 16) | (256 - wy));
    const __m128i r = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(p, wys), round), 8);
    return _mm_packs_epi32(r, r);
}

// (c * tint + 128) >> 8 per channel, tint in 0..256 per 16-bit lane.
[[gnu::always_inline]] inline __m128i Tint(__m128i c, __m128i tint) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, tint), _mm_set1_epi16(128)), 8);
}

[[gnu::always_inline]] inline void Store(uint8_t* d, __m128i c) {
    const int v = _mm_cvtsi128_si32(_mm_packus_epi16(c, c));
    std::memcpy(d, &v, 4);
}

// WriteRGBAi: straight-alpha blend, replace or maximum of a colour in 16-bit lanes.
template <BlendMode B>
[[gnu::always_inline]] inline void Write(uint8_t* d, __m128i c) {
    if constexpr (B == BlendMode::Replace) {
        Store(d, c);
    } else if constexpr (B == BlendMode::Max) {
        int old;
        std::memcpy(&old, d, 4);
        const int v = _mm_cvtsi128_si32(_mm_max_epu8(_mm_packus_epi16(c, c), _mm_cvtsi32_si128(old)));
        std::memcpy(d, &v, 4);
    } else {
        const int a = _mm_extract_epi16(c, 3);
        if (a == 0) return;
        if (a == 255) return Store(d, c);
        uint32_t old;
        std::memcpy(&old, d, 4);
        // Alpha gets a + round(d * (255 - a) / 255), which is round((255 * a + d * (255 - a)) / 255):
        // the colour lanes' formula with 255 in place of the source alpha.
        const __m128i src = _mm_insert_epi16(c, 255, 3);
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(src, _mm_set1_epi16(short(a))),
                                        _mm_mullo_epi16(Widen(old), _mm_set1_epi16(short(255 - a))));
        Store(d, _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257)));  // Div255
    }
}

#endif  // SCRUBLA_SPAN_SIMD

}  // namespace eng::raster::span
