// MaxSpan: the erasing engine's exact R8 max-blend span of reads, shared by the triangle
// path and the mask plan's texel-by-texel reads.
//
// A span of `count` texels from dst reads, for texel i, at the position `pos` makes of
// var + step * (first + i) (raster::IndexedVar), so every texel gets the bytes the
// reference kernel gives it, however the span is cut. Runs already at 255 are passed
// over, and with `runs` the reads that can see only 0s or only 255s are settled without
// sampling.
//     MaxSpan<3, F>(row + x, x - lo, 1, var, step, brush, channel, &runs, ClipPos{});
// Traps: `pos` must be monotone along the span, which Pos::Monotone checks (else no reads
// are foreseen); the sampler must be valid.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"
#include "erase/FourTexels.h"
#include "erase/PlaneRuns.h"

namespace scr {

// An R8 max-blend indexed span of reads from `s`. `pos` turns the interpolated values into
// the read position, for one texel or (SSE2) four.
template <int N, eng::FilterMode F, class Pos>
[[gnu::always_inline]] inline void MaxSpan(uint8_t* dst, int first, int count, const float* var, const float* step,
                                           const eng::raster::Sampler& s, int channel, const PlaneRuns* runs,
                                           const Pos& pos) {
    if (count <= 0) return;
    // A span over texels all at 255 already (common: stamps overlap a lot) costs one look.
    int i = 0;
    if (dst[0] == 255) {
        i = eng::raster::SkipFullR8(dst, 0, count);
        if (i == count) return;
    }
    // Locals: texel stores could alias the caller's floats, which would be read again each time.
    float var1[N], step1[N];
    for (int k = 0; k < N; ++k) var1[k] = var[k], step1[k] = step[k];
    four::Known known;
    bool fore = false;
    if (runs && Pos::Monotone(var1, step1)) {
        // Positions are monotone along the span, so the rows read lie between those of its
        // ends (one and the same when the row position does not move along it).
        float a[N], ua, ta;
        eng::raster::IndexedVar<N>(a, var1, step1, first + i);
        pos(static_cast<const float*>(a), ua, ta);
        const int ya = four::TapRow<F>(s, ta);
        int yb = ya;
        if (step1[1] != 0.0f) {
            float b[N], ub, tb;
            eng::raster::IndexedVar<N>(b, var1, step1, first + count - 1);
            pos(static_cast<const float*>(b), ub, tb);
            yb = four::TapRow<F>(s, tb);
        }
        known = runs->Rows(std::min(ya, yb), std::min(std::max(ya, yb) + four::kReach<F>, s.height - 1));
        if (known.AllZero()) return;
        fore = true;
    }
    const auto one = [&](int k) {
        float v[N], u, t;
        eng::raster::IndexedVar<N>(v, var1, step1, first + k);
        pos(static_cast<const float*>(v), u, t);
        if (fore) {
            const int seen = four::ForeseeOne<F>(s, u, known);
            if (seen == 255) dst[k] = 255;
            if (seen >= 0) return;
        }
        eng::raster::WriteR8<eng::BlendMode::Max>(dst + k, eng::raster::SampleChannel<F>(s, u, t, channel), 1);
    };
#if defined(__SSE2__)
    __m128 base[N], inc[N];
    for (int k = 0; k < N; ++k) base[k] = _mm_set1_ps(var1[k]), inc[k] = _mm_set1_ps(step1[k]);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    // Texels [from, to) of the span, four at a time.
    const auto run = [&](int k, int to) {
        while (k < to) {
            if (dst[k] == 255) {
                k = eng::raster::SkipFullR8(dst, k, to);
                continue;
            }
            if (count < 4) {
                one(k++);
                continue;
            }
            // Four that end past the span start earlier: texels done already get the
            // same value again, which maximum leaves as it is.
            const int j = std::min(k, count - 4);
            // As raster::IndexedVar, lane by lane: var + step * float(index).
            const __m128 idx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(first + j), lanes));
            __m128 v[N], u, t;
            for (int c = 0; c < N; ++c) v[c] = _mm_add_ps(base[c], _mm_mul_ps(inc[c], idx));
            pos(static_cast<const __m128*>(v), u, t);
            int32_t bytes;
            if (fore && four::Foresee<F>(s, u, known, bytes)) {
                if (bytes) {
                    int32_t old;
                    std::memcpy(&old, dst + j, 4);
                    old |= bytes;
                    std::memcpy(dst + j, &old, 4);
                }
            } else {
                four::WriteMax(dst + j, four::Sample<F>(s, u, t, channel));
            }
            k = j + 4;
        }
    };
#else
    const auto run = [&](int k, int to) {
        for (; k < to; ++k) {
            if (dst[k] == 255) {
                k = eng::raster::SkipFullR8(dst, k, to) - 1;
                continue;
            }
            one(k);
        }
    };
#endif
    // A long span is cut where its reads start and stop seeing only 255s (the tap column is
    // monotone along it, so each is one place): those texels become one fill.
    constexpr int kLong = 12;
    if (!fore || count - i < kLong) {
        run(i, count);
        return;
    }
    const auto column = [&](int k) {
        float v[N], u, t;
        eng::raster::IndexedVar<N>(v, var1, step1, first + k);
        pos(static_cast<const float*>(v), u, t);
        return four::TapColumn<F>(s, u);
    };
    constexpr int reach = four::kReach<F>;
    const four::Known k = known;
    if (k.fullLo > k.fullHi) {
        run(i, count);
        return;
    }
    const bool up = step1[0] >= 0;
    // Where the column's real-valued line crosses a bound: the value of var[0] there, then
    // its index. The line, not the floats, so the guess may be a texel off either way.
    const double perStep = step1[0] != 0 ? 1.0 / double(step1[0]) : 0.0, perTexel = 1.0 / double(s.fw);
    const double offset = (F == eng::FilterMode::Point ? 0.0 : 0.5) + (up ? 0.0 : 1.0);
    const double startAt = -double(var1[0]) * perStep - double(first);
    // The first k in [i, count] where pred(column(k)) holds (count: none), pred turning
    // from false to true once along the span; searched from where the line puts it.
    const auto firstWhere = [&](auto pred, int target) {
        int g = i;
        if (perStep != 0) {
            const double at = Pos::VarOf((double(target) + offset) * perTexel) * perStep + startAt;
            if (at >= double(count - 1)) {
                g = count - 1;
            } else if (at > double(i)) {
                g = int(at);
                g += double(g) < at;  // rounded up
            }
        }
        int lo = i, hi = count;  // answer in [lo, hi]
        if (pred(column(g))) {
            if (g == i || !pred(column(g - 1))) return g;
            hi = g - 1;
        } else {
            lo = g + 1;
            if (lo >= count) return count;
            if (pred(column(lo))) return lo;
            lo = lo + 1;
        }
        while (lo < hi) {
            const int m = lo + (hi - lo) / 2;
            if (pred(column(m)))
                hi = m;
            else
                lo = m + 1;
        }
        return lo;
    };
    int fullFrom, fullTo;
    if (up) {
        fullFrom = firstWhere([&](int x) { return x >= k.fullLo; }, k.fullLo);
        fullTo = firstWhere([&](int x) { return x + reach > k.fullHi; }, k.fullHi - reach + 1);
    } else {
        fullFrom = firstWhere([&](int x) { return x + reach <= k.fullHi; }, k.fullHi - reach);
        fullTo = firstWhere([&](int x) { return x < k.fullLo; }, k.fullLo - 1);
    }
    fullFrom = std::max(fullFrom, i);
    if (fullFrom >= fullTo) {
        run(i, count);
        return;
    }
    run(i, fullFrom);
    std::memset(dst + fullFrom, 255, size_t(fullTo - fullFrom));
    run(fullTo, count);
}

// All four finite: x - x is 0 for finite x and NaN for infinities and NaN.
[[gnu::always_inline]] inline bool Finite(float a, float b, float c, float d) {
    return (a - a) + (b - b) + (c - c) + (d - d) == 0.0f;
}

// The "uv-space-mask" kernel's read position: the brush target at the clip position of
// the surface point, (x / w + 1) / 2 and (y / w + 1) / 2.
struct ClipPos {
    // The interpolated x that reads at u.
    static double VarOf(double u) { return 2 * u - 1; }
    static bool Monotone(const float* var, const float* step) {
        // Orthographic views only (w = 1 all along), and finite, so no lane turns into NaN.
        return var[2] == 1.0f && step[2] == 0.0f && Finite(var[0], var[1], step[0], step[1]);
    }
    [[gnu::always_inline]] void operator()(const float* v, float& u, float& t) const {
        // Orthographic cameras give w = 1, where skipping the division changes no bit.
        const float iw = v[2] == 1.0f ? 1.0f : (v[2] != 0 ? 1.0f / v[2] : 0.0f);
        u = (v[0] * iw + 1) * 0.5f;
        t = (v[1] * iw + 1) * 0.5f;
    }
#if defined(__SSE2__)
    [[gnu::always_inline]] void operator()(const __m128* v, __m128& u, __m128& t) const {
        const __m128 w = v[2], one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        // w == 1 ? 1 : (w != 0 ? 1 / w : 0), lane by lane; orthographic views skip the division.
        const __m128 isOne = _mm_cmpeq_ps(w, one);
        __m128 iw = one;
        if (_mm_movemask_ps(isOne) != 0xF) {
            const __m128 inv = _mm_and_ps(_mm_div_ps(one, w), _mm_cmpneq_ps(w, zero));
            iw = _mm_or_ps(_mm_and_ps(isOne, one), _mm_andnot_ps(isOne, inv));
        }
        const __m128 half = _mm_set1_ps(0.5f);
        u = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v[0], iw), one), half);
        t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v[1], iw), one), half);
    }
#endif
};

// The "brush" kernel's read position: the stamp's uv as interpolated.
struct UvPos {
    static double VarOf(double u) { return u; }
    static bool Monotone(const float* var, const float* step) { return Finite(var[0], var[1], step[0], step[1]); }
    [[gnu::always_inline]] void operator()(const float* v, float& u, float& t) const { u = v[0], t = v[1]; }
#if defined(__SSE2__)
    [[gnu::always_inline]] void operator()(const __m128* v, __m128& u, __m128& t) const { u = v[0], t = v[1]; }
#endif
};

// What each row of the brush target's area `br` holds (everything outside is 0 by the
// caller's word), worked out once for all masks of a frame: a (texture, version) pair
// names one state of its pixels.
const PlaneRuns& BrushRuns(const eng::Texture& brush, const eng::IntRect& br);

}  // namespace scr
