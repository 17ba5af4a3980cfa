// Built with -mavx2 (see CMakeLists.txt); reached only when the CPU has AVX2.
#include "engine/ui/UiRowsAvx2.h"

#include <immintrin.h>

#include <cstring>

namespace eng::uirows {

// Each 256-bit register holds one texel per 128-bit half, so weights and alpha are spread within a
// half and the two texels never mix. cols must also hold the column after x[i], even where wr[i]
// is 0: with xmin 5 and x[i] 7, the texel reads floats 8 to 11 and 12 to 15.
void BlendUprightAvx2(const UprightRow& row) {
    const __m256 tint = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(row.tint));
    const __m256 kInvB = _mm256_set1_ps(row.invBilinear), k255 = _mm256_set1_ps(row.inv255);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps(), scale = _mm256_set1_ps(255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 alphaLane = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    uint8_t* px = row.px;
    int i = 0;
    for (; i + 2 <= row.count; i += 2, px += 8) {
        const float* l0 = row.cols + size_t(row.x[i] - row.xmin) * 4;
        const float* l1 = row.cols + size_t(row.x[i + 1] - row.xmin) * 4;
        const __m256 left = _mm256_setr_m128(_mm_loadu_ps(l0), _mm_loadu_ps(l1));
        const __m256 right = _mm256_setr_m128(_mm_loadu_ps(l0 + 4), _mm_loadu_ps(l1 + 4));
        const __m256 wl = _mm256_setr_m128(_mm_set1_ps(row.wl[i]), _mm_set1_ps(row.wl[i + 1]));
        const __m256 wr = _mm256_setr_m128(_mm_set1_ps(row.wr[i]), _mm_set1_ps(row.wr[i + 1]));
        const __m256 mix = _mm256_add_ps(_mm256_mul_ps(left, wl), _mm256_mul_ps(right, wr));
        const __m256 s = _mm256_mul_ps(_mm256_mul_ps(mix, kInvB), tint);
        const __m256 a = _mm256_shuffle_ps(s, s, 0xFF);
        const __m256 inv = _mm256_sub_ps(one, a);
        // The colour lanes are multiplied by the read's alpha, but the alpha lane takes a itself,
        // or it would end up squared. With a = 0.5 over an opaque texel, alpha becomes 0.5 + 1 *
        // 0.5 = 1.
        const __m256 src = _mm256_blendv_ps(_mm256_mul_ps(s, a), a, alphaLane);
        long long oldBytes;
        std::memcpy(&oldBytes, px, 8);
        const __m256i oldInt = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(oldBytes));
        const __m256 old = _mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(oldInt), k255), inv);
        const __m256 x = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(src, old), zero), one), scale);
        const __m256i t = _mm256_cvttps_epi32(x);
        const __m256 up = _mm256_cmp_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(t)), half, _CMP_GE_OQ);
        // up is all ones, so -1 as an integer, where the fraction is at least 0.5, and subtracting
        // it adds one: 126.5 gives 127, where a round-to-even conversion would give 126.
        __m256i out = _mm256_sub_epi32(t, _mm256_castps_si256(up));
        // A texel whose read has no alpha (a <= 0) keeps its bytes, as the texel kernel's
        // early return does.
        const __m256 keep = _mm256_cmp_ps(a, zero, _CMP_LE_OQ);
        out = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(out), _mm256_castsi256_ps(oldInt), keep));
        const __m128i lo = _mm256_castsi256_si128(out), hi = _mm256_extracti128_si256(out, 1);
        // Split into halves first, because the 256-bit packs work inside each half and would leave
        // the second texel's bytes in the upper one.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(px), packed);
    }
    if (i < row.count) {  // the last odd texel as the low half of a pair, the high half unused
        UprightRow one1 = row;
        int32_t x2[2] = {row.x[i], row.x[i]};
        float wl2[2] = {row.wl[i], row.wl[i]}, wr2[2] = {row.wr[i], row.wr[i]};
        uint8_t pair[8];
        std::memcpy(pair, px, 4);
        std::memcpy(pair + 4, px, 4);
        one1.px = pair;
        one1.count = 2;
        one1.x = x2;
        one1.wl = wl2;
        one1.wr = wr2;
        // With count 2 this call leaves no odd texel, so it recurses once at most. Working in pair
        // keeps the eight-byte load and store from running past the row.
        BlendUprightAvx2(one1);
        std::memcpy(px, pair, 4);
    }
}

}  // namespace eng::uirows
