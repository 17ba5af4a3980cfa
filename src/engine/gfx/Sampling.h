// Sampling and blending helpers for shader kernels (inline, no virtual calls).
//
// Texel i of a row spans texture coordinates [i / w, (i + 1) / w]; its centre is
// (i + 0.5) / w. Point sampling takes the texel under the coordinate; bilinear mixes the
// four nearest centres. Addressing is clamped: outside 0..1 repeats the border texels.
// Values are 0..1 floats; an R8 texture reads as (r, r, r, 1) through Sample4 with
// `redAsGrey`, or use SampleRed. An empty (absent) texture samples as opaque white.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace eng::raster {

struct Sampler {
    const uint8_t* data = nullptr;
    int width = 0, height = 0, bpt = 4;
    float fw = 0, fh = 0;
    static Sampler Of(const Texture* t) {
        Sampler s;
        if (t && !t->empty()) {
            s.data = t->data();
            s.width = t->width();
            s.height = t->height();
            s.bpt = t->bytesPerTexel();
            s.fw = float(s.width);
            s.fh = float(s.height);
        }
        return s;
    }
    bool valid() const { return data != nullptr; }
};

constexpr float kInv255 = 1.0f / 255.0f;

inline int ClampI(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
inline float ClampF(float v, float hi) { return v > 0 ? (v < hi ? v : hi) : 0.0f; }  // NaN gives 0

// Where a read at coordinate u falls along an axis of `size` texels, clamped: its integer
// part is the first texel read (bilinear reads the next one too, weighed by the rest).
// Fast paths that must find the same texels use this very function.
template <FilterMode F>
[[gnu::always_inline]] inline float TapPos(float u, float size) {
    return F == FilterMode::Point ? ClampF(u * size, size - 1.0f) : ClampF(u * size - 0.5f, size - 1.0f);
}

// The four texels and 8-bit weights of a bilinear read; clamping happens here, so the
// border texels repeat outside 0..1.
struct Bilinear {
    size_t i00, i10, i01, i11;
    int wx, wy;
};
[[gnu::always_inline]] inline Bilinear BilinearAt(const Sampler& s, float u, float v) {
    const float fx = TapPos<FilterMode::Bilinear>(u, s.fw), fy = TapPos<FilterMode::Bilinear>(v, s.fh);
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = x0 + 1 < s.width ? x0 + 1 : x0, y1 = y0 + 1 < s.height ? y0 + 1 : y0;
    const size_t b = size_t(s.bpt), w = size_t(s.width);
    return {(size_t(y0) * w + size_t(x0)) * b,     (size_t(y0) * w + size_t(x1)) * b,
            (size_t(y1) * w + size_t(x0)) * b,     (size_t(y1) * w + size_t(x1)) * b,
            int((fx - float(x0)) * 256.0f + 0.5f), int((fy - float(y0)) * 256.0f + 0.5f)};
}
[[gnu::always_inline]] inline size_t PointAt(const Sampler& s, float u, float v) {
    const int x = int(TapPos<FilterMode::Point>(u, s.fw)), y = int(TapPos<FilterMode::Point>(v, s.fh));
    return (size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.bpt);
}
constexpr float kInvBilinear = 1.0f / (255.0f * 65536.0f);
[[gnu::always_inline]] inline int Mix(const uint8_t* d, const Bilinear& q, size_t c) {
    const int top = d[q.i00 + c] * (256 - q.wx) + d[q.i10 + c] * q.wx;
    const int bot = d[q.i01 + c] * (256 - q.wx) + d[q.i11 + c] * q.wx;
    return top * (256 - q.wy) + bot * q.wy;
}

// One channel (0 = red, 3 = alpha; R8 has only channel 0).
template <FilterMode F>
[[gnu::always_inline]] inline float SampleChannel(const Sampler& s, float u, float v, int channel) {
    if (!s.valid()) return 1.0f;
    if constexpr (F == FilterMode::Point) {
        return s.data[PointAt(s, u, v) + size_t(channel)] * kInv255;
    } else {
        return float(Mix(s.data, BilinearAt(s, u, v), size_t(channel))) * kInvBilinear;
    }
}

// Four channels; an R8 texture gives (r, r, r, 1).
template <FilterMode F>
[[gnu::always_inline]] inline Vec4 Sample4(const Sampler& s, float u, float v) {
    if (!s.valid()) return Vec4(1);
    if (s.bpt == 1) {
        const float r = SampleChannel<F>(s, u, v, 0);
        return Vec4(r, r, r, 1);
    }
    if constexpr (F == FilterMode::Point) {
        const uint8_t* p = s.data + PointAt(s, u, v);
        return Vec4(p[0], p[1], p[2], p[3]) * kInv255;
    } else {
        const Bilinear q = BilinearAt(s, u, v);
        return Vec4(float(Mix(s.data, q, 0)), float(Mix(s.data, q, 1)), float(Mix(s.data, q, 2)),
                    float(Mix(s.data, q, 3))) *
               kInvBilinear;
    }
}

// Four channels as bytes 0..255 (RGBA8 only; R8 gives (r, r, r, 255)).
template <FilterMode F>
[[gnu::always_inline]] inline void Sample4i(const Sampler& s, float u, float v, int out[4]) {
    if (!s.valid()) {
        out[0] = out[1] = out[2] = out[3] = 255;
        return;
    }
    if constexpr (F == FilterMode::Point) {
        const uint8_t* p = s.data + PointAt(s, u, v);
        if (s.bpt == 1) {
            out[0] = out[1] = out[2] = p[0];
            out[3] = 255;
            return;
        }
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
    } else {
        const Bilinear q = BilinearAt(s, u, v);
        if (s.bpt == 1) {
            out[0] = out[1] = out[2] = (Mix(s.data, q, 0) + 32768) >> 16;
            out[3] = 255;
            return;
        }
#if defined(__SSE2__)
        // All four channels at once in 16-bit lanes; sums stay below 65536.
        auto load = [&](size_t i) {
            int32_t w;
            std::memcpy(&w, s.data + i, 4);
            return _mm_unpacklo_epi8(_mm_cvtsi32_si128(w), _mm_setzero_si128());
        };
        const __m128i wx = _mm_set1_epi16(short(q.wx)), iwx = _mm_set1_epi16(short(256 - q.wx));
        const __m128i wy = _mm_set1_epi16(short(q.wy)), iwy = _mm_set1_epi16(short(256 - q.wy));
        const __m128i half = _mm_set1_epi16(128);
        const __m128i top = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(load(q.i00), iwx), _mm_mullo_epi16(load(q.i10), wx)), half), 8);
        const __m128i bot = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(load(q.i01), iwx), _mm_mullo_epi16(load(q.i11), wx)), half), 8);
        const __m128i r =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, iwy), _mm_mullo_epi16(bot, wy)), half), 8);
        out[0] = _mm_extract_epi16(r, 0);
        out[1] = _mm_extract_epi16(r, 1);
        out[2] = _mm_extract_epi16(r, 2);
        out[3] = _mm_extract_epi16(r, 3);
#else
        for (int k = 0; k < 4; ++k) out[k] = (Mix(s.data, q, size_t(k)) + 32768) >> 16;
#endif
    }
}

// round(x / 255) for x in 0..255 * 255.
[[gnu::always_inline]] inline int Div255(int x) { return ((x + 128) * 257) >> 16; }

// Writes bytes (straight alpha) into an RGBA8 texel.
template <BlendMode B>
[[gnu::always_inline]] inline void WriteRGBAi(uint8_t* d, const int c[4]) {
    if constexpr (B == BlendMode::Replace) {
        d[0] = uint8_t(c[0]), d[1] = uint8_t(c[1]), d[2] = uint8_t(c[2]), d[3] = uint8_t(c[3]);
    } else if constexpr (B == BlendMode::Max) {
        for (int k = 0; k < 4; ++k) d[k] = std::max(d[k], uint8_t(c[k]));
    } else {
        const int a = c[3];
        if (a == 0) return;
        if (a == 255) {
            d[0] = uint8_t(c[0]), d[1] = uint8_t(c[1]), d[2] = uint8_t(c[2]), d[3] = 255;
            return;
        }
        const int ia = 255 - a;
        d[0] = uint8_t(Div255(c[0] * a + d[0] * ia));
        d[1] = uint8_t(Div255(c[1] * a + d[1] * ia));
        d[2] = uint8_t(Div255(c[2] * a + d[2] * ia));
        d[3] = uint8_t(a + Div255(d[3] * ia));
    }
}

inline uint8_t ToU8(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return uint8_t(v * 255.0f + 0.5f);
}

// Writes a colour (straight alpha) into an RGBA8 texel.
template <BlendMode B>
inline void WriteRGBA(uint8_t* d, const Vec4& c) {
    if constexpr (B == BlendMode::Replace) {
        d[0] = ToU8(c.r);
        d[1] = ToU8(c.g);
        d[2] = ToU8(c.b);
        d[3] = ToU8(c.a);
    } else if constexpr (B == BlendMode::Max) {
        d[0] = std::max(d[0], ToU8(c.r));
        d[1] = std::max(d[1], ToU8(c.g));
        d[2] = std::max(d[2], ToU8(c.b));
        d[3] = std::max(d[3], ToU8(c.a));
    } else {
        const float a = c.a < 0 ? 0 : (c.a > 1 ? 1 : c.a);
        if (a <= 0) return;
        const float ia = 1.0f - a;
        d[0] = ToU8(c.r * a + d[0] * kInv255 * ia);
        d[1] = ToU8(c.g * a + d[1] * kInv255 * ia);
        d[2] = ToU8(c.b * a + d[2] * kInv255 * ia);
        d[3] = ToU8(a + d[3] * kInv255 * ia);
    }
}

// Writes a value with coverage alpha into an R8 texel.
template <BlendMode B>
inline void WriteR8(uint8_t* d, float value, float alpha) {
    if constexpr (B == BlendMode::Replace) {
        *d = ToU8(value);
    } else if constexpr (B == BlendMode::Max) {
        const uint8_t v = ToU8(value);
        if (v > *d) *d = v;
    } else {
        const float a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
        *d = ToU8(value * a + *d * kInv255 * (1.0f - a));
    }
}

}  // namespace eng::raster
