// The AVX2 stamp row kernel: sixteen texels a step in 256-bit registers. Self-contained
// on purpose (see StampRows.h); compiled with -mavx2 (and without FMA: the mix must
// round as the scalar form does).
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <cstdint>

namespace scr::stamp {
namespace {

// One row's horizontal mix of sixteen texels: t0 * (256 - wx) + t1 * wx <= 255 * 256,
// exact in 16 unsigned bits.
[[gnu::always_inline]] inline __m256i MixRow(const uint8_t* r, __m256i bx, __m256i ax) {
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)));
    const __m256i b =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1)));
    return _mm256_add_epi16(_mm256_mullo_epi16(a, bx), _mm256_mullo_epi16(b, ax));
}

// Eight texels' vertical mix, scaled and rounded as SampleChannel and WriteR8<Max> do it.
[[gnu::always_inline]] inline __m256i Bytes8(__m128i top16, __m128i bot16, __m256 by, __m256 ay) {
    // Products below 2^24 and their sum below 2^24: the float mix is the integer one.
    const __m256 top = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(top16));
    const __m256 bot = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(bot16));
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(top, by), _mm256_mul_ps(bot, ay)),
                                   _mm256_set1_ps(1.0f / (255.0f * 65536.0f)));
    const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(c, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

[[gnu::always_inline]] inline void Sixteen(uint8_t* dst, const uint8_t* r0, const uint8_t* r1,
                                           __m256i bx, __m256i ax, __m256 by, __m256 ay) {
    const __m256i t = MixRow(r0, bx, ax), u = MixRow(r1, bx, ax);
    const __m256i lo = Bytes8(_mm256_castsi256_si128(t), _mm256_castsi256_si128(u), by, ay);
    const __m256i hi =
        Bytes8(_mm256_extracti128_si256(t, 1), _mm256_extracti128_si256(u, 1), by, ay);
    // Packing works per 128-bit half: put texels 0..15 back in order before the last step.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_max_epu8(bytes, old));
}

}  // namespace

void RowsAvx2(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx,
              int wy) {
    const __m256i bx = _mm256_set1_epi16(short(256 - wx)), ax = _mm256_set1_epi16(short(wx));
    const __m256 by = _mm256_set1_ps(float(256 - wy)), ay = _mm256_set1_ps(float(wy));
    for (int i = from; i < to; i += 16) {
        const int k = i < to - 16 ? i : to - 16;
        Sixteen(row + k, r0 + k, r1 + k, bx, ax, by, ay);
    }
}

}  // namespace scr::stamp

#endif
