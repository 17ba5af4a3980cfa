// The AVX2 row kernels: sixteen texels a step, mixed in 256-bit registers; column-table
// reads gathered by byte shuffles. Self-contained on purpose (see RowKernelTypes.h);
// compiled with -mavx2 (and without FMA: the mix must round as the scalar form does).
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <cstdint>

#include "erase/RowKernels128.h"

namespace scr::rows {
namespace {

// One row's horizontal mix of sixteen texels, taps a and b at 16-bit weights w:
// a * (256 - w) + b * w <= 255 * 256, exact in 16 unsigned bits.
[[gnu::always_inline]] inline __m256i MixRow(__m128i a, __m128i b, __m256i w) {
    const __m256i a16 = _mm256_cvtepu8_epi16(a), b16 = _mm256_cvtepu8_epi16(b);
    return _mm256_add_epi16(_mm256_mullo_epi16(a16, _mm256_sub_epi16(_mm256_set1_epi16(256), w)),
                            _mm256_mullo_epi16(b16, w));
}

// Eight texels' vertical mix, scaled and rounded as SampleChannel and WriteR8<Max> do it.
[[gnu::always_inline]] inline __m256i Bytes8(__m128i top16, __m128i bot16, __m256 by, __m256 ay) {
    // Products below 2^24 and their sum below 2^24: the float mix is the integer one.
    const __m256 top = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(top16));
    const __m256 bot = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(bot16));
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(top, by), _mm256_mul_ps(bot, ay)),
                                   _mm256_set1_ps(1.0f / (255.0f * 65536.0f)));
    const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

// Sixteen results from the taps of two rows.
[[gnu::always_inline]] inline __m128i Mix16(__m128i a0, __m128i b0, __m128i a1, __m128i b1, __m256i w, __m256 by,
                                            __m256 ay) {
    const __m256i t = MixRow(a0, b0, w), u = MixRow(a1, b1, w);
    const __m256i lo = Bytes8(_mm256_castsi256_si128(t), _mm256_castsi256_si128(u), by, ay);
    const __m256i hi = Bytes8(_mm256_extracti128_si256(t, 1), _mm256_extracti128_si256(u, 1), by, ay);
    // Packing works per 128-bit half: put texels 0..15 back in order before the last step.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

[[gnu::always_inline]] inline void Sixteen(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, __m256i w, __m256 by,
                                           __m256 ay) {
    const __m128i bytes = Mix16(Load(r0), Load(r0 + 1), Load(r1), Load(r1 + 1), w, by, ay);
    Store(dst, _mm_max_epu8(bytes, Load(dst)));
}

void StampRows(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy) {
    const __m256i w = _mm256_set1_epi16(short(wx));
    const __m256 by = _mm256_set1_ps(float(256 - wy)), ay = _mm256_set1_ps(float(wy));
    const __m128i all = _mm_set1_epi8(-1);
    for (int i = from; i < to; i += 16) {
        const int k = i < to - 16 ? i : to - 16;
        if (Settled(Load(row + k), all)) continue;  // texels at 255 stay
        Sixteen(row + k, r0 + k, r1 + k, w, by, ay);
    }
}

void Stamps(const StampSet& s) {
    StampSetRows(
        s,
        [](uint8_t* row, const uint8_t* r0, const uint8_t* r1, int k, const StampPlace& p) {
            Sixteen(row + k, r0 + k, r1 + k, _mm256_set1_epi16(short(p.wx)), _mm256_set1_ps(float(256 - p.wy)),
                    _mm256_set1_ps(float(p.wy)));
        },
        [](const uint8_t* row, int xMin, int xMax) {
            // A rectangle exactly 32 wide (stamps of 32-texel pictures) in one look.
            if (xMax - xMin == 32) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + xMin));
                return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(-1))) == -1;
            }
            return RowFull128(row, xMin, xMax);
        });
}

void MaxRow(uint8_t* dst, const uint8_t* src, int n) {
    int i = 0;
    const auto max32 = [&](int k) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm256_max_epu8(d, s));
    };
    for (; i + 32 <= n; i += 32) max32(i);
    if (i == n) return;
    if (n >= 32)
        max32(n - 32);  // the last 32 again: maximum leaves the ones done as they are
    else
        MaxRow128(dst + i, src + i, n - i);
}

template <bool Bilinear>
void Table(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, const ColumnTable& table, int from, int to, int wy) {
    const ColumnTable t = table;  // a local: texel stores may alias anything
    const __m256 by = _mm256_set1_ps(float(256 - wy)), ay = _mm256_set1_ps(float(wy));
    for (int g = from >> 4; g << 4 < to; ++g) {
        const int c = g << 4;
        const int lo = from > c ? from - c : 0, hi = to - c < 16 ? to - c : 16;
        if (g >= t.groups || t.windows[g] == 0) {
            ScalarTable(dst, r0, r1, t, c + lo, c + hi, wy, Bilinear);
            continue;
        }
        const __m128i mask = _mm_and_si128(LaneRange(lo, hi), Load(t.keep + c));
        const __m128i old = Load(dst + c);
        if (Settled(old, mask)) continue;
        __m128i v;
        if constexpr (Bilinear) {
            __m128i a0, b0, a1, b1;
            WindowTaps::Taps(r0, t, g, a0, b0);
            WindowTaps::Taps(r1, t, g, a1, b1);
            v = Mix16(a0, b0, a1, b1, _mm256_cvtepu8_epi16(Load(t.weight + c)), by, ay);
        } else {
            v = WindowTaps::Tap(r0, t, g);
        }
        Store(dst + c, _mm_max_epu8(old, _mm_and_si128(v, mask)));
    }
}

void StraightPoint(const MaskRows& rows, int from, int to, int tap0) {
    const MaskRows r = rows;
    for (int k = 0; k < r.count; ++k)
        MaxRow(r.dst + size_t(k) * size_t(r.dstStride) + from, BrushRow(r, k, 0) + tap0, to - from);
}
void StraightBilinear(const MaskRows& rows, int from, int to, int tap0, int wx) {
    const MaskRows r = rows;
    for (int k = 0; k < r.count; ++k) {
        uint8_t* dst = r.dst + size_t(k) * size_t(r.dstStride);
        const uint8_t *r0 = BrushRow(r, k, 0) + tap0 - from, *r1 = BrushRow(r, k, 1) + tap0 - from;
        if (to - from < 16) {
            ScalarRows(dst, r0, r1, from, to, wx, r.rowWeight[k]);
        } else if (r.known) {
            const int ty = r.rowTap[k];
            if (ty < r.knownFrom || ty >= r.knownTo) continue;  // reads of zeros only
            const __m256i w = _mm256_set1_epi16(short(wx));
            const __m256 by = _mm256_set1_ps(float(256 - r.rowWeight[k])), ay = _mm256_set1_ps(float(r.rowWeight[k]));
            KnownRow(dst, from, to, tap0 - from, r.known + 4 * ty,
                     [&](int i) { Sixteen(dst + i, r0 + i, r1 + i, w, by, ay); });
        } else {
            StampRows(dst, r0, r1, from, to, wx, r.rowWeight[k]);
        }
    }
}
template <bool Bilinear>
void TableRows(const MaskRows& rows, const ColumnTable& t, int from, int to) {
    const MaskRows r = rows;
    for (int k = 0; k < r.count; ++k)
        Table<Bilinear>(r.dst + size_t(k) * size_t(r.dstStride), BrushRow(r, k, 0), BrushRow(r, k, 1), t, from, to,
                        Bilinear ? r.rowWeight[k] : 0);
}
void TablePoint(const MaskRows& r, const ColumnTable& t, int from, int to) { TableRows<false>(r, t, from, to); }
void TableBilinear(const MaskRows& r, const ColumnTable& t, int from, int to) { TableRows<true>(r, t, from, to); }

}  // namespace

Level Avx2Level() { return {"avx2", Stamps, StraightPoint, StraightBilinear, TablePoint, TableBilinear}; }

}  // namespace scr::rows

#endif
