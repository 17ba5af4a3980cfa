// FourTexels: the erasing engine's R8 max-blend texel work, four neighbouring texels at a
// time with SSE2.
//
// Each lane repeats the scalar kernels' float operations one for one (same order, same
// rounding, no fused multiply-add), and the bilinear mix runs in floats, where every
// product and sum is an integer below 2^24 and so exact. The bytes therefore equal those
// of raster::SampleChannel + raster::WriteR8<Max>; the fast path tests hold them to that.
//     four::WriteMax(dst + i, four::Sample<F>(sampler, u, v, channel));  // u, v: four lanes
// It also tells ahead which reads can see only 0s or only 255s (Known, Foresee), from
// what the rows read are known to hold, so those need no sampling.
// Traps: the lane kernels are SSE2 only (elsewhere only Known, TapColumn, TapRow and
// ForeseeOne are declared: use the scalar kernel); the sampler must be valid; dst must
// have four texels of room.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gfx/Sampling.h"
#include "engine/math/Types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scr::four {

#if defined(__SSE2__)
// ClampF: v > 0 ? min(v, hi) : 0, with NaN giving 0.
[[gnu::always_inline]] inline __m128 Clamp(__m128 v, __m128 hi) {
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), hi);
}

// raster::TapPos lane by lane: where four reads fall along an axis, clamped to [0, hi].
template <eng::FilterMode F>
[[gnu::always_inline]] inline __m128 TapPos(__m128 u, __m128 size, __m128 hi) {
    const __m128 p = _mm_mul_ps(u, size);
    return Clamp(F == eng::FilterMode::Point ? p : _mm_sub_ps(p, _mm_set1_ps(0.5f)), hi);
}

// One channel of four reads, as SampleChannel<F> gives it.
template <eng::FilterMode F>
[[gnu::always_inline]] inline __m128 Sample(const eng::raster::Sampler& s, __m128 u, __m128 v, int channel) {
    const __m128 fw = _mm_set1_ps(s.fw), fh = _mm_set1_ps(s.fh);
    const __m128 hiX = _mm_set1_ps(s.fw - 1.0f), hiY = _mm_set1_ps(s.fh - 1.0f);
    const size_t b = size_t(s.bpt), w = size_t(s.width), c = size_t(channel);
    alignas(16) int32_t xs[4], ys[4];
    if constexpr (F == eng::FilterMode::Point) {
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), _mm_cvttps_epi32(TapPos<F>(u, fw, hiX)));
        _mm_store_si128(reinterpret_cast<__m128i*>(ys), _mm_cvttps_epi32(TapPos<F>(v, fh, hiY)));
        const uint8_t* d = s.data;
        const __m128i t = _mm_setr_epi32(
            d[(size_t(ys[0]) * w + size_t(xs[0])) * b + c], d[(size_t(ys[1]) * w + size_t(xs[1])) * b + c],
            d[(size_t(ys[2]) * w + size_t(xs[2])) * b + c], d[(size_t(ys[3]) * w + size_t(xs[3])) * b + c]);
        return _mm_mul_ps(_mm_cvtepi32_ps(t), _mm_set1_ps(eng::raster::kInv255));
    } else {
        const __m128 half = _mm_set1_ps(0.5f), k256 = _mm_set1_ps(256.0f);
        const __m128 fx = TapPos<F>(u, fw, hiX), fy = TapPos<F>(v, fh, hiY);
        const __m128i x0 = _mm_cvttps_epi32(fx), y0 = _mm_cvttps_epi32(fy);
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
        _mm_store_si128(reinterpret_cast<__m128i*>(ys), y0);
        const __m128i wx = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(fx, _mm_cvtepi32_ps(x0)), k256), half));
        const __m128i wy = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(fy, _mm_cvtepi32_ps(y0)), k256), half));
        const uint8_t* d = s.data;
        const __m128i one = _mm_set1_epi32(1);
        const __m128i right = _mm_cmplt_epi32(_mm_add_epi32(x0, one), _mm_set1_epi32(s.width));
        if (b == 1 && _mm_movemask_ps(_mm_castsi128_ps(right)) == 0xF && w * size_t(s.height) <= (size_t(1) << 24)) {
            // One byte a texel, no lane at the right border: each row's pair is one 16-bit
            // read. Rows start at y * width, exact in floats below 2^24.
            const __m128i i0 = _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(y0), fw)), x0);
            const __m128i down = _mm_cmplt_epi32(_mm_add_epi32(y0, one), _mm_set1_epi32(s.height));
            const __m128i i1 = _mm_add_epi32(i0, _mm_and_si128(down, _mm_set1_epi32(s.width)));
            alignas(16) int32_t a0[4], a1[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(a0), i0);
            _mm_store_si128(reinterpret_cast<__m128i*>(a1), i1);
            uint16_t p0[4], p1[4];
            for (int l = 0; l < 4; ++l) {
                std::memcpy(&p0[l], d + a0[l], 2);
                std::memcpy(&p1[l], d + a1[l], 2);
            }
            const __m128i r0 = _mm_setr_epi32(p0[0], p0[1], p0[2], p0[3]);
            const __m128i r1 = _mm_setr_epi32(p1[0], p1[1], p1[2], p1[3]);
            const __m128i lowByte = _mm_set1_epi32(0xFF);
            const __m128 ax = _mm_cvtepi32_ps(wx), ay = _mm_cvtepi32_ps(wy);
            const __m128 bx = _mm_sub_ps(k256, ax), by = _mm_sub_ps(k256, ay);
            const __m128 top = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(r0, lowByte)), bx),
                                          _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(r0, 8)), ax));
            const __m128 bot = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(r1, lowByte)), bx),
                                          _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(r1, 8)), ax));
            const __m128 mix = _mm_add_ps(_mm_mul_ps(top, by), _mm_mul_ps(bot, ay));
            return _mm_mul_ps(mix, _mm_set1_ps(eng::raster::kInvBilinear));
        }
        int t00[4], t10[4], t01[4], t11[4];
        for (int l = 0; l < 4; ++l) {
            const size_t xa = size_t(xs[l]), ya = size_t(ys[l]);
            const size_t xb = xs[l] + 1 < s.width ? xa + 1 : xa, yb = ys[l] + 1 < s.height ? ya + 1 : ya;
            t00[l] = d[(ya * w + xa) * b + c];
            t10[l] = d[(ya * w + xb) * b + c];
            t01[l] = d[(yb * w + xa) * b + c];
            t11[l] = d[(yb * w + xb) * b + c];
        }
        // Built from registers: a vector load of just-stored lanes would stall on forwarding.
        const auto load = [](const int* p) { return _mm_cvtepi32_ps(_mm_setr_epi32(p[0], p[1], p[2], p[3])); };
        const __m128 ax = _mm_cvtepi32_ps(wx), ay = _mm_cvtepi32_ps(wy);
        const __m128 bx = _mm_sub_ps(k256, ax), by = _mm_sub_ps(k256, ay);
        const __m128 top = _mm_add_ps(_mm_mul_ps(load(t00), bx), _mm_mul_ps(load(t10), ax));
        const __m128 bot = _mm_add_ps(_mm_mul_ps(load(t01), bx), _mm_mul_ps(load(t11), ax));
        const __m128 mix = _mm_add_ps(_mm_mul_ps(top, by), _mm_mul_ps(bot, ay));
        return _mm_mul_ps(mix, _mm_set1_ps(eng::raster::kInvBilinear));
    }
}

#endif

// What reads of a plane can see before sampling it, for reads whose rows are known:
// columns outside [zeroLo, zeroHi] hold 0 and columns in [fullLo, fullHi] hold 255.
// A read whose taps all hold 255 gives exactly 255 whatever its weights (the mix is
// 255 * 65536, exact in floats), and one whose taps all hold 0 gives 0, which changes
// nothing under maximum.
struct Known {
    int zeroLo = 1, zeroHi = 0;
    int fullLo = 1, fullHi = 0;
    bool AllZero() const { return zeroLo > zeroHi; }
};

// The tap column of a read at u, by the very operations of Sample / SampleChannel.
template <eng::FilterMode F>
[[gnu::always_inline]] inline int TapColumn(const eng::raster::Sampler& s, float u) {
    return int(eng::raster::TapPos<F>(u, s.fw));
}
template <eng::FilterMode F>
[[gnu::always_inline]] inline int TapRow(const eng::raster::Sampler& s, float v) {
    return int(eng::raster::TapPos<F>(v, s.fh));
}
// Taps right of the tap column: bilinear also reads column + 1.
template <eng::FilterMode F>
inline constexpr int kReach = F == eng::FilterMode::Point ? 0 : 1;

// One read foreseen: 0 (reads only zeros), 255 (only 255s) or -1 (must be sampled).
template <eng::FilterMode F>
[[gnu::always_inline]] inline int ForeseeOne(const eng::raster::Sampler& s, float u, const Known& k) {
    const int x = TapColumn<F>(s, u);
    if (x + kReach<F> < k.zeroLo || x > k.zeroHi) return 0;
    if (x >= k.fullLo && x + kReach<F> <= k.fullHi) return 255;
    return -1;
}

#if defined(__SSE2__)
// Four reads foreseen: true with the bytes to OR into the four texels (0xFF where the
// read gives 255, 0 where it gives 0), false when some lane must be sampled.
template <eng::FilterMode F>
[[gnu::always_inline]] inline bool Foresee(const eng::raster::Sampler& s, __m128 u, const Known& k, int32_t& bytes) {
    const __m128 fw = _mm_set1_ps(s.fw), hiX = _mm_set1_ps(s.fw - 1.0f);
    const __m128i x = _mm_cvttps_epi32(TapPos<F>(u, fw, hiX));
    const __m128i right = _mm_add_epi32(x, _mm_set1_epi32(kReach<F>));
    const __m128i zero =
        _mm_or_si128(_mm_cmplt_epi32(right, _mm_set1_epi32(k.zeroLo)), _mm_cmpgt_epi32(x, _mm_set1_epi32(k.zeroHi)));
    const __m128i full = _mm_andnot_si128(
        _mm_or_si128(_mm_cmplt_epi32(x, _mm_set1_epi32(k.fullLo)), _mm_cmpgt_epi32(right, _mm_set1_epi32(k.fullHi))),
        _mm_set1_epi32(-1));
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(zero, full))) != 0xF) return false;
    bytes = _mm_cvtsi128_si32(_mm_packs_epi16(_mm_packs_epi32(full, full), _mm_setzero_si128()));
    return true;
}

// WriteR8<Max> of four values into dst[0..3].
[[gnu::always_inline]] inline void WriteMax(uint8_t* dst, __m128 value) {
    const __m128 v = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
    int32_t old;
    std::memcpy(&old, dst, 4);
    const int32_t out = _mm_cvtsi128_si32(_mm_max_epu8(bytes, _mm_cvtsi32_si128(old)));
    std::memcpy(dst, &out, 4);
}

#endif

}  // namespace scr::four
