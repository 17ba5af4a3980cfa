// Span helpers for RGBA8 kernels: the texel addressing of Sampling.h for many texels at
// once, a packed bilinear filter and packed blends, each giving exactly the bytes of the
// per-texel helpers (BilinearAt + Sample4i, PointAt, WriteRGBAi).
//
//     float u[kChunk], v[kChunk];  span::Steps(var, step, n, u, v);
//     span::Coords c;  span::BilinearCoords(sampler, u, v, n, c);
//     for (int i = 0; i < n; ++i) { span::Quad q = span::LoadQuad(sampler, c, i); ... }
// Two texels a step: PairCoords (weights spread over 16-bit lanes), LoadTaps, Filter2 and
// Write2, whose blend has no branch (alpha 0 and 255 come out exact through it).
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
// Sprite rows go in long pieces (a whole span, mostly): fewer calls and partial groups.
constexpr int kRowChunk = 1024;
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

namespace detail {
[[gnu::always_inline]] inline void Spread(__m128i w, __m128i* out) {
    const __m128i h = _mm_packs_epi32(w, w);
    const __m128i d = _mm_unpacklo_epi16(h, h);
    out[0] = _mm_unpacklo_epi32(d, d);
    out[1] = _mm_unpackhi_epi32(d, d);
}
// BilinearAt along one axis, four texels: first texel, and the 8-bit weight of the next.
// max(x, 0) takes 0 for NaN, as ClampF does.
[[gnu::always_inline]] inline __m128i AxisTap(__m128 u, __m128 size, __m128 hi, __m128i& weight) {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 f = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(u, size), half), _mm_setzero_ps()), hi);
    const __m128i t = _mm_cvttps_epi32(f);
    weight = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(f, _mm_cvtepi32_ps(t)), _mm_set1_ps(256.0f)), half));
    return t;
}
}  // namespace detail

// BilinearAt's clamp, texel and 8-bit weight, four texels a step.
inline void BilinearCoords(const Sampler& s, const float* u, const float* v, int n, Coords& c) {
    const __m128 fw = _mm_set1_ps(s.fw), fh = _mm_set1_ps(s.fh);
    const __m128 hiX = _mm_set1_ps(s.fw - 1.0f), hiY = _mm_set1_ps(s.fh - 1.0f);
    for (int i = 0; i < n; i += 4) {
        __m128i wx, wy;
        _mm_store_si128(reinterpret_cast<__m128i*>(c.x + i), detail::AxisTap(_mm_loadu_ps(u + i), fw, hiX, wx));
        _mm_store_si128(reinterpret_cast<__m128i*>(c.y + i), detail::AxisTap(_mm_loadu_ps(v + i), fh, hiY, wy));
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

// ---- two texels at a time: 16-bit lanes 0..3 hold the first, 4..7 the second ----------

// BilinearCoords with the weights spread for pairs: wx2[j] holds texel 2j's weight in
// lanes 0..3 and texel 2j + 1's in lanes 4..7.
struct PairCoords {
    alignas(16) int32_t x[kRowChunk], y[kRowChunk];
    __m128i wx2[kRowChunk / 2], wy2[kRowChunk / 2];
    alignas(16) int16_t w16[kRowChunk];  // the column weights packed, for the AVX2 rows
};

inline void BilinearPairCoords(const Sampler& s, const float* u, const float* v, int n, PairCoords& c) {
    const __m128 fw = _mm_set1_ps(s.fw), fh = _mm_set1_ps(s.fh);
    const __m128 hiX = _mm_set1_ps(s.fw - 1.0f), hiY = _mm_set1_ps(s.fh - 1.0f);
    for (int i = 0; i < n; i += 4) {
        __m128i wx, wy;
        _mm_store_si128(reinterpret_cast<__m128i*>(c.x + i), detail::AxisTap(_mm_loadu_ps(u + i), fw, hiX, wx));
        _mm_store_si128(reinterpret_cast<__m128i*>(c.y + i), detail::AxisTap(_mm_loadu_ps(v + i), fh, hiY, wy));
        detail::Spread(wx, c.wx2 + i / 2);
        detail::Spread(wy, c.wy2 + i / 2);
    }
}

// Only the columns and their weights, for a row whose v does not change (c.y unused).
inline void BilinearColumns(const Sampler& s, const float* u, int n, PairCoords& c) {
    const __m128 fw = _mm_set1_ps(s.fw), hiX = _mm_set1_ps(s.fw - 1.0f);
    for (int i = 0; i < n; i += 4) {
        __m128i wx;
        _mm_store_si128(reinterpret_cast<__m128i*>(c.x + i), detail::AxisTap(_mm_loadu_ps(u + i), fw, hiX, wx));
        detail::Spread(wx, c.wx2 + i / 2);
    }
}

// Texels x0 and x1 of rows r0 and r1 (low 64 bits of top and bottom).
[[gnu::always_inline]] inline void LoadTapsAt(const uint8_t* r0, const uint8_t* r1, int x0, int width, __m128i& top,
                                              __m128i& bottom) {
    r0 += size_t(x0) * 4;
    r1 += size_t(x0) * 4;
    if (x0 + 1 < width) {
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0));
        bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1));
    } else {  // right border: x1 is x0
        int a, b;
        std::memcpy(&a, r0, 4);
        std::memcpy(&b, r1, 4);
        top = _mm_shuffle_epi32(_mm_cvtsi32_si128(a), 0);
        bottom = _mm_shuffle_epi32(_mm_cvtsi32_si128(b), 0);
    }
}

// The taps of texel i.
[[gnu::always_inline]] inline void LoadTaps(const Sampler& s, const PairCoords& c, int i, __m128i& top,
                                            __m128i& bottom) {
    const int y0 = c.y[i];
    const size_t row = size_t(s.width) * 4;
    const uint8_t* r0 = s.data + size_t(y0) * row;
    LoadTapsAt(r0, y0 + 1 < s.height ? r0 + row : r0, c.x[i], s.width, top, bottom);
}

// A pair's taps: all eight texels clear, or all eight opaque.
[[gnu::always_inline]] inline bool AllClear(__m128i top, __m128i bottom) {
    const __m128i a = _mm_and_si128(_mm_or_si128(top, bottom), _mm_set1_epi32(int(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF;
}
[[gnu::always_inline]] inline bool AllOpaque(__m128i top, __m128i bottom) {
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i a = _mm_and_si128(_mm_and_si128(top, bottom), alpha);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF;
}

// Filter for two texels: top and bottom hold texel 2j's taps low, texel 2j + 1's high.
// Each lerp is (l * (256 - w) + r * w + 128) >> 8, below 65536 in 16 bits.
[[gnu::always_inline]] inline __m128i Filter2(__m128i top, __m128i bottom, __m128i wx, __m128i wy) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), k256 = _mm_set1_epi16(256);
    auto lerp = [&](__m128i l, __m128i r, __m128i w) {
        const __m128i a = _mm_add_epi16(_mm_mullo_epi16(l, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(r, w));
        return _mm_srli_epi16(_mm_add_epi16(a, half), 8);
    };
    const __m128i t0 = _mm_unpacklo_epi8(top, zero), t1 = _mm_unpackhi_epi8(top, zero);
    const __m128i b0 = _mm_unpacklo_epi8(bottom, zero), b1 = _mm_unpackhi_epi8(bottom, zero);
    const __m128i t = lerp(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), wx);
    const __m128i b = lerp(_mm_unpacklo_epi64(b0, b1), _mm_unpackhi_epi64(b0, b1), wx);
    return lerp(t, b, wy);
}

// Write for two texels (8 bytes at d). The blend needs no branch: alpha 0 keeps the
// texel and 255 replaces it, exactly, through the same formula.
template <BlendMode B>
[[gnu::always_inline]] inline void Write2(uint8_t* d, __m128i c) {
    if constexpr (B == BlendMode::Replace) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(c, c));
    } else if constexpr (B == BlendMode::Max) {
        const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_max_epu8(_mm_packus_epi16(c, c), old));
    } else {
        const __m128i old =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), _mm_setzero_si128());
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
        const __m128i src =
            _mm_or_si128(_mm_andnot_si128(alphaLanes, c), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
        const __m128i x =
            _mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(old, _mm_sub_epi16(_mm_set1_epi16(255), a)));
        const __m128i r = _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));  // Div255
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(r, r));
    }
}

// Two opaque texels under a white tint: no blend.
[[gnu::always_inline]] inline void Store2(uint8_t* d, __m128i c) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(c, c));
}

#endif  // SCRUBLA_SPAN_SIMD

}  // namespace eng::raster::span
