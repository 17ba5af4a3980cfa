// Built with -mavx2 (see CMakeLists.txt) and called only when UseAvx2() says so.
#include "engine/gfx/SpriteRowsAvx2.h"

#include <cstddef>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>

namespace eng::raster::span {
namespace {

enum { kReplace = 0, kMax = 1, kAlpha = 2 };

// Texels x and x + 1 of a row in the low 64 bits.
inline __m128i Taps(const uint8_t* row, int x) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(x) * 4));
}
inline __m256i Four(const uint8_t* row, const int32_t* x) {
    const __m128i lo = _mm_unpacklo_epi64(Taps(row, x[0]), Taps(row, x[1]));
    const __m128i hi = _mm_unpacklo_epi64(Taps(row, x[2]), Taps(row, x[3]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The two-texel filter, each 128-bit lane holding one pair as there.
inline __m256i Filter4(__m256i top, __m256i bottom, __m256i wx, __m256i wy) {
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128), k256 = _mm256_set1_epi16(256);
    auto lerp = [&](__m256i l, __m256i r, __m256i w) {
        const __m256i a = _mm256_add_epi16(_mm256_mullo_epi16(l, _mm256_sub_epi16(k256, w)), _mm256_mullo_epi16(r, w));
        return _mm256_srli_epi16(_mm256_add_epi16(a, half), 8);
    };
    const __m256i t0 = _mm256_unpacklo_epi8(top, zero), t1 = _mm256_unpackhi_epi8(top, zero);
    const __m256i b0 = _mm256_unpacklo_epi8(bottom, zero), b1 = _mm256_unpackhi_epi8(bottom, zero);
    const __m256i t = lerp(_mm256_unpacklo_epi64(t0, t1), _mm256_unpackhi_epi64(t0, t1), wx);
    const __m256i b = lerp(_mm256_unpacklo_epi64(b0, b1), _mm256_unpackhi_epi64(b0, b1), wx);
    return lerp(t, b, wy);
}

// Four texels' bytes in order: each lane packs its pair into its low 64 bits.
inline __m128i Pack(__m256i c) {
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(c, c), 0x08));
}

template <int B>
inline void Write4(uint8_t* d, __m256i c) {
    __m128i* p = reinterpret_cast<__m128i*>(d);
    if constexpr (B == kReplace) {
        _mm_storeu_si128(p, Pack(c));
    } else if constexpr (B == kMax) {
        _mm_storeu_si128(p, _mm_max_epu8(Pack(c), _mm_loadu_si128(p)));
    } else {
        // As the two-texel blend: alpha 0 keeps the texel and 255 replaces it, exactly.
        const __m256i old = _mm256_cvtepu8_epi16(_mm_loadu_si128(p));
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
        const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
        const __m256i src =
            _mm256_or_si256(_mm256_andnot_si256(alphaLanes, c), _mm256_and_si256(alphaLanes, _mm256_set1_epi16(255)));
        const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(src, a),
                                           _mm256_mullo_epi16(old, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
        _mm_storeu_si128(p,
                         Pack(_mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257))));
    }
}

// BilinearColumns for eight texels: first columns, and packed weights.
inline void Columns8(const float* u, __m256 size, __m256 hi, int32_t* x, int16_t* w16) {
    const __m256 half = _mm256_set1_ps(0.5f);
    // Two loads as u was written, 4 floats a store: one wide load over two stores would
    // wait for them to reach the cache.
    const __m256 uu = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(u)), _mm_loadu_ps(u + 4), 1);
    const __m256 f =
        _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(_mm256_mul_ps(uu, size), half), _mm256_setzero_ps()), hi);
    const __m256i t = _mm256_cvttps_epi32(f);
    const __m256i w = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(f, _mm256_cvtepi32_ps(t)), _mm256_set1_ps(256.0f)), half));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(x), t);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(w, w), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w16), _mm256_castsi256_si128(packed));
}

template <int B, bool Plain>
int Rows(const UprightRow& j) {
    const int groups = j.count / 4;
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u)), wy = _mm256_set1_epi16(short(j.wy));
    const __m256i tint =
        _mm256_setr_epi16(short(j.tint256[0]), short(j.tint256[1]), short(j.tint256[2]), short(j.tint256[3]),
                          short(j.tint256[0]), short(j.tint256[1]), short(j.tint256[2]), short(j.tint256[3]),
                          short(j.tint256[0]), short(j.tint256[1]), short(j.tint256[2]), short(j.tint256[3]),
                          short(j.tint256[0]), short(j.tint256[1]), short(j.tint256[2]), short(j.tint256[3]));
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 6,
                                            7, 6, 7, 6, 7, 6, 7);
    uint8_t* dst = j.dst;
    for (int g = 0; g < groups; ++g, dst += 16) {
        const __m256i top = Four(j.row0, j.x + 4 * g), bottom = Four(j.row1, j.x + 4 * g);
        if constexpr (B == kAlpha) {
            if (_mm256_testz_si256(_mm256_or_si256(top, bottom), alpha)) continue;  // all clear
        }
        // Texels 4g, 4g + 1 into the low lane, 4g + 2, 4g + 3 into the high one, each weight
        // in its texel's four channels.
        long long w4;
        std::memcpy(&w4, j.w16 + 4 * g, 8);
        const __m256i wx = _mm256_shuffle_epi8(_mm256_set1_epi64x(w4), spread);
        __m256i c = Filter4(top, bottom, wx, wy);
        if constexpr (Plain) {
            if constexpr (B == kAlpha) {
                if (_mm256_testc_si256(_mm256_and_si256(top, bottom), alpha)) {  // all opaque: no blend
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Pack(c));
                    continue;
                }
            }
        } else {
            c = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c, tint), _mm256_set1_epi16(128)), 8);
        }
        Write4<B>(dst, c);
    }
    return groups * 4;
}

template <int B>
int RowsOf(const UprightRow& j) {
    return j.plainTint ? Rows<B, true>(j) : Rows<B, false>(j);
}

}  // namespace

void BilinearColumnsAvx2(const float* u, int n, float width, int32_t* x, int16_t* w16) {
    const __m256 size = _mm256_set1_ps(width), hi = _mm256_set1_ps(width - 1.0f);
    for (int i = 0; i < n; i += 8) Columns8(u + i, size, hi, x + i, w16 + i);
}

int UprightRowsAvx2(const UprightRow& j) {
    switch (j.blend) {
        case kReplace: return RowsOf<kReplace>(j);
        case kMax: return RowsOf<kMax>(j);
        default: return RowsOf<kAlpha>(j);
    }
}

}  // namespace eng::raster::span
#else
// Another architecture: UseAvx2() is false there, so this is never called.
int eng::raster::span::UprightRowsAvx2(const UprightRow&) { return 0; }
void eng::raster::span::BilinearColumnsAvx2(const float*, int, float, int32_t*, int16_t*) {}
#endif
