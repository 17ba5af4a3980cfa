// The body of the 128-bit row kernels (RowKernels.h), shared by the SSE2 and SSE4.1 files:
// each passes its own widening, narrowing and gathering steps. Internal linkage
// throughout, so each file's copy stays its own.
#pragma once

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif
#include <cstdint>

#include "erase/RowKernelTypes.h"

namespace scr::rows {
namespace {

// Sixteen results: the two rows' horizontal mixes of taps a (tap) and b (tap + 1) at the
// 16-bit weights w (lanes 0-7 in wLo, 8-15 in wHi), their vertical mix at by = 256 - wy
// and ay = wy, scaled and rounded as SampleChannel and WriteR8<Max> do it.
template <class Level>
[[gnu::always_inline]] inline __m128i Mix16(__m128i a0, __m128i b0, __m128i a1, __m128i b1, __m128i wLo, __m128i wHi,
                                            __m128 by, __m128 ay) {
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i vLo = _mm_sub_epi16(k256, wLo), vHi = _mm_sub_epi16(k256, wHi);
    const auto mixRow = [&](__m128i a, __m128i b, __m128i& lo, __m128i& hi) {
        __m128i aLo, aHi, bLo, bHi;
        Level::Widen(a, aLo, aHi);
        Level::Widen(b, bLo, bHi);
        // t0 * (256 - wx) + t1 * wx <= 255 * 256: exact in 16 unsigned bits.
        lo = _mm_add_epi16(_mm_mullo_epi16(aLo, vLo), _mm_mullo_epi16(bLo, wLo));
        hi = _mm_add_epi16(_mm_mullo_epi16(aHi, vHi), _mm_mullo_epi16(bHi, wHi));
    };
    __m128i t[2], u[2];
    mixRow(a0, b0, t[0], t[1]);
    mixRow(a1, b1, u[0], u[1]);
    const __m128 scale = _mm_set1_ps(1.0f / (255.0f * 65536.0f)), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const auto bytes4 = [&](__m128i top32, __m128i bot32) {
        // Products below 2^24 and their sum below 2^24: the float mix is the integer one.
        const __m128 top = _mm_cvtepi32_ps(top32), bot = _mm_cvtepi32_ps(bot32);
        const __m128 v = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(top, by), _mm_mul_ps(bot, ay)), scale);
        const __m128 c = _mm_min_ps(_mm_max_ps(v, zero), one);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, k255), half));
    };
    return Level::Narrow(bytes4(Level::Lo32(t[0]), Level::Lo32(u[0])), bytes4(Level::Hi32(t[0]), Level::Hi32(u[0])),
                         bytes4(Level::Lo32(t[1]), Level::Lo32(u[1])), bytes4(Level::Hi32(t[1]), Level::Hi32(u[1])));
}

// The scalar forms, for what SIMD does not draw whole: the operations of RowKernels.cpp,
// written out here because this file may include no header with inline code.
[[gnu::always_inline]] inline uint8_t ScalarBilinear(int t00, int t10, int t01, int t11, int wx, int wy) {
    const int top = t00 * (256 - wx) + t10 * wx;
    const int bot = t01 * (256 - wx) + t11 * wx;
    float v = float(top * (256 - wy) + bot * wy) * (1.0f / (255.0f * 65536.0f));
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return uint8_t(v * 255.0f + 0.5f);
}
inline void ScalarRows(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy) {
    for (int i = from; i < to; ++i) {
        const uint8_t v = ScalarBilinear(r0[i], r0[i + 1], r1[i], r1[i + 1], wx, wy);
        if (v > row[i]) row[i] = v;
    }
}
inline void ScalarTable(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, const ColumnTable& t, int from, int to,
                        int wy, bool bilinear) {
    for (int x = from; x < to; ++x) {
        if (!t.keep[x]) continue;
        const int c = t.tap[x];
        const uint8_t v = bilinear ? ScalarBilinear(r0[c], r0[c + 1], r1[c], r1[c + 1], t.weight[x], wy) : r0[c];
        if (v > dst[x]) dst[x] = v;
    }
}

[[gnu::always_inline]] inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Every lane of `old` selected by `mask` is at 255: nothing there can change.
[[gnu::always_inline]] inline bool Settled(__m128i old, __m128i mask) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(old, _mm_andnot_si128(mask, _mm_set1_epi8(-1))),
                                            _mm_set1_epi8(-1))) == 0xFFFF;
}

// Sixteen texels of fixed weights from rows r0, r1 (taps i and i + 1), kept by maximum.
template <class Level>
[[gnu::always_inline]] inline void Sixteen(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, __m128i w, __m128 by,
                                           __m128 ay) {
    const __m128i bytes = Mix16<Level>(Load(r0), Load(r0 + 1), Load(r1), Load(r1 + 1), w, w, by, ay);
    Store(dst, _mm_max_epu8(bytes, Load(dst)));
}

template <class Level>
[[gnu::always_inline]] inline void Rows128(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx,
                                           int wy) {
    const __m128i w = _mm_set1_epi16(short(wx));
    const __m128 by = _mm_set1_ps(float(256 - wy)), ay = _mm_set1_ps(float(wy));
    const __m128i all = _mm_set1_epi8(-1);
    for (int i = from; i < to; i += 16) {
        const int k = i < to - 16 ? i : to - 16;
        if (Settled(Load(row + k), all)) continue;
        Sixteen<Level>(row + k, r0 + k, r1 + k, w, by, ay);
    }
}

// Lanes [lo, hi) of a group.
[[gnu::always_inline]] inline __m128i LaneRange(int lo, int hi) {
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_andnot_si128(_mm_cmpgt_epi8(_mm_set1_epi8(char(lo)), lane),
                            _mm_cmpgt_epi8(_mm_set1_epi8(char(hi)), lane));
}

// A set of stamps, one after the other in the order given, row by row: a row whose texels
// are all at 255 already is passed over with a look or two (stamps drawn between two
// drawn already mostly lie under them); in the others the texels whose four taps are all
// 255 are set to 255 (the mix of four 255s is 255 exactly) and the rest, trimmed to what
// the picture rows can reach, are drawn sixteen at a time by sixteen(row, r0, r1, k,
// place) for texels [k, k + 16), steps over texels already at 255 passed over. Every
// texel of a stamp's rectangle is its own to write, so a step may cover more than it must.
template <class SixteenFn, class RowFullFn>
[[gnu::always_inline]] inline void StampSetRows(const StampSet& set, const SixteenFn& sixteen,
                                                const RowFullFn& rowFull) {
    // Locals: texel stores may alias anything, which would reload every field each time.
    const StampSet s = set;
    const int pitch = s.pitch, width = s.width;
    const __m128i all = _mm_set1_epi8(-1);
    const auto full = [all](const uint8_t* p) { return _mm_movemask_epi8(_mm_cmpeq_epi8(Load(p), all)) == 0xFFFF; };
    for (int n = 0; n < s.count; ++n) {
        const StampPlace p = s.places[n];
        const int xMin = p.xMin, xMax = p.xMax, shiftX = p.shiftX;
        uint8_t* row = s.pixels + size_t(p.yMin) * size_t(width);
        const int32_t* span = s.spans + size_t(p.yMin + p.shiftY + 1) * 4;
        const uint8_t* r0 = s.picture + size_t(p.yMin + p.shiftY + 1) * size_t(pitch) + 1 + shiftX;
        if (xMax - xMin < 16) {
            for (int y = p.yMin; y < p.yMax; ++y, row += width, span += 4, r0 += pitch) {
                const int from = span[0] - shiftX > xMin ? span[0] - shiftX : xMin;
                const int to = span[1] - shiftX < xMax ? span[1] - shiftX : xMax;
                ScalarRows(row, r0, r0 + pitch, from, to, p.wx, p.wy);
            }
            continue;
        }
        // A rectangle at most 32 wide: a row of it all at 255 costs two looks.
        const bool narrow = xMax - xMin <= 32;
        for (int y = p.yMin; y < p.yMax; ++y, row += width, span += 4, r0 += pitch) {
            if (narrow && rowFull(row, xMin, xMax)) continue;
            int from = span[0] - shiftX, to = span[1] - shiftX;
            const bool cut = from < xMin || to > xMax;
            from = from > xMin ? from : xMin;
            to = to < xMax ? to : xMax;
            if (from >= to) continue;
            const uint8_t* r1 = r0 + pitch;
            if (to - from <= 16) {
                const int k = from < xMax - 16 ? from : xMax - 16;
                if (!full(row + k)) sixteen(row, r0, r1, k, p);
                continue;
            }
            if (to - from <= 32 && full(row + from) && full(row + to - 16)) continue;  // all at 255
            int fa = span[2] - shiftX, fb = span[3] - shiftX;
            if (cut) {
                fa = fa > from ? fa : from;
                fb = fb < to ? fb : to;
                if (fb - fa < 16) fa = fb = to;
            }
            if (fa < fb) {
                // At least sixteen: the first and last sixteen, and any between.
                Store(row + fa, all);
                Store(row + fb - 16, all);
                for (int x = fa + 16; x < fb - 16; x += 16) Store(row + x, all);
            }
            // The parts at each end, sixteen at a time inside [from, to).
            if (fa - from <= 16) {
                if (from < fa && !full(row + from)) sixteen(row, r0, r1, from, p);
            } else {
                for (int x = from; x < fa; x += 16) {
                    const int k = x < to - 16 ? x : to - 16;
                    if (!full(row + k)) sixteen(row, r0, r1, k, p);
                }
            }
            if (to - fb <= 16) {
                if (fb < to && !full(row + to - 16)) sixteen(row, r0, r1, to - 16, p);
            } else {
                for (int x = to; x > fb; x -= 16) {
                    const int k = x - 16 > from ? x - 16 : from;
                    if (!full(row + k)) sixteen(row, r0, r1, k, p);
                }
            }
        }
    }
}

// Texels [xMin, xMax) of a row, 16 to 32 of them, all at 255.
[[gnu::always_inline]] inline bool RowFull128(const uint8_t* row, int xMin, int xMax) {
    const __m128i all = _mm_set1_epi8(-1);
    const __m128i both =
        _mm_and_si128(_mm_cmpeq_epi8(Load(row + xMin), all), _mm_cmpeq_epi8(Load(row + xMax - 16), all));
    return _mm_movemask_epi8(both) == 0xFFFF;
}

template <class Level>
[[gnu::always_inline]] inline void Stamps128(const StampSet& s) {
    StampSetRows(
        s,
        [](uint8_t* row, const uint8_t* r0, const uint8_t* r1, int k, const StampPlace& p) {
            Sixteen<Level>(row + k, r0 + k, r1 + k, _mm_set1_epi16(short(p.wx)), _mm_set1_ps(float(256 - p.wy)),
                           _mm_set1_ps(float(p.wy)));
        },
        RowFull128);
}

[[gnu::always_inline]] inline void MaxRow128(uint8_t* dst, const uint8_t* src, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) Store(dst + i, _mm_max_epu8(Load(dst + i), Load(src + i)));
    if (i < n) {
        if (n >= 16) {
            // The last sixteen again: maximum leaves the ones done as they are.
            Store(dst + n - 16, _mm_max_epu8(Load(dst + n - 16), Load(src + n - 16)));
        } else {
            for (; i < n; ++i) dst[i] = dst[i] > src[i] ? dst[i] : src[i];
        }
    }
}

// Columns [from, to) through the table, group by group: Level::Tap gathers a group's
// reads of one brush row at tap, Level::Taps at tap and tap + 1; groups the table does not
// let SIMD draw whole are drawn texel by texel.
template <class Level, bool Bilinear>
[[gnu::always_inline]] inline void Table128(uint8_t* dst, const uint8_t* r0, const uint8_t* r1,
                                            const ColumnTable& table, int from, int to, int wy) {
    const ColumnTable t = table;  // a local: texel stores may alias anything
    const __m128 by = _mm_set1_ps(float(256 - wy)), ay = _mm_set1_ps(float(wy));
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
            Level::Taps(r0, t, g, a0, b0);
            Level::Taps(r1, t, g, a1, b1);
            __m128i wLo, wHi;
            Level::Widen(Load(t.weight + c), wLo, wHi);
            v = Mix16<Level>(a0, b0, a1, b1, wLo, wHi, by, ay);
        } else {
            v = Level::Tap(r0, t, g);
        }
        Store(dst + c, _mm_max_epu8(old, _mm_and_si128(v, mask)));
    }
}

// The brush row that row k of a block reads (next: the one after it, clamped).
[[gnu::always_inline]] inline const uint8_t* BrushRow(const MaskRows& r, int k, int next) {
    const int y = r.rowTap[k] + next;
    return r.brush + size_t(y < r.brushRows ? y : r.brushRows - 1) * size_t(r.brushStride);
}

// Texels [from, to) of a straight bilinear row (to - from >= 16; texel x reads brush
// columns x + off and x + off + 1) with what its brush rows are known to hold (kn, as
// MaskRows::known): reads that see only zeros are left out, reads that see only 255s are
// set to 255 (the mix of four 255s is 255 exactly), the rest are drawn sixteen at a time
// by sixteen(k) for texels [k, k + 16) inside [from, to), texels already at 255 passed over.
template <class SixteenFn>
[[gnu::always_inline]] inline void KnownRow(uint8_t* row, int from, int to, int off, const int32_t* kn,
                                            const SixteenFn& sixteen) {
    const __m128i all = _mm_set1_epi8(-1);
    const auto full = [all](const uint8_t* p) { return _mm_movemask_epi8(_mm_cmpeq_epi8(Load(p), all)) == 0xFFFF; };
    int a = kn[0] - 1 - off, b = kn[1] - off + 1;
    a = a > from ? a : from;
    b = b < to ? b : to;
    if (a >= b) return;
    int fa = kn[2] - off, fb = kn[3] - off;
    fa = fa > a ? fa : a;
    fb = fb < b ? fb : b;
    if (fb - fa < 16) {
        fa = fb = b;
    } else {
        Store(row + fa, all);
        Store(row + fb - 16, all);
        for (int x = fa + 16; x < fb - 16; x += 16) Store(row + x, all);
    }
    for (int x = a; x < fa; x += 16) {
        const int k = x < to - 16 ? x : to - 16;
        if (!full(row + k)) sixteen(k);
    }
    for (int x = b; x > fb; x -= 16) {
        const int k = x - 16 > from ? x - 16 : from;
        if (!full(row + k)) sixteen(k);
    }
}

// The block forms: each row of the block in turn.
[[gnu::always_inline]] inline void StraightPoint128(const MaskRows& rows, int from, int to, int tap0) {
    const MaskRows r = rows;
    for (int k = 0; k < r.count; ++k)
        MaxRow128(r.dst + size_t(k) * size_t(r.dstStride) + from, BrushRow(r, k, 0) + tap0, to - from);
}
template <class Level>
[[gnu::always_inline]] inline void StraightBilinear128(const MaskRows& rows, int from, int to, int tap0, int wx) {
    const MaskRows r = rows;
    for (int k = 0; k < r.count; ++k) {
        uint8_t* dst = r.dst + size_t(k) * size_t(r.dstStride);
        const uint8_t *r0 = BrushRow(r, k, 0) + tap0 - from, *r1 = BrushRow(r, k, 1) + tap0 - from;
        if (to - from < 16) {
            ScalarRows(dst, r0, r1, from, to, wx, r.rowWeight[k]);
        } else if (r.known) {
            const int ty = r.rowTap[k];
            if (ty < r.knownFrom || ty >= r.knownTo) continue;  // reads of zeros only
            const __m128i w = _mm_set1_epi16(short(wx));
            const __m128 by = _mm_set1_ps(float(256 - r.rowWeight[k])), ay = _mm_set1_ps(float(r.rowWeight[k]));
            KnownRow(dst, from, to, tap0 - from, r.known + 4 * ty,
                     [&](int i) { Sixteen<Level>(dst + i, r0 + i, r1 + i, w, by, ay); });
        } else {
            Rows128<Level>(dst, r0, r1, from, to, wx, r.rowWeight[k]);
        }
    }
}
template <class Level, bool Bilinear>
[[gnu::always_inline]] inline void TableRows128(const MaskRows& rows, const ColumnTable& t, int from, int to) {
    const MaskRows r = rows;
    for (int k = 0; k < r.count; ++k)
        Table128<Level, Bilinear>(r.dst + size_t(k) * size_t(r.dstStride), BrushRow(r, k, 0), BrushRow(r, k, 1), t,
                                  from, to, Bilinear ? r.rowWeight[k] : 0);
}

// A group's reads gathered from its windows of 16 brush bytes by byte shuffles.
#if defined(__SSSE3__)
struct WindowTaps {
    static __m128i Tap(const uint8_t* src, const ColumnTable& t, int g) {
        const uint8_t* p = src + t.base[g];
        const uint8_t* sh = t.shuffle + size_t(g) * kMaxWindows * 32;
        __m128i v = _mm_shuffle_epi8(Load(p), Load(sh));
        for (int w = 1; w < t.windows[g]; ++w)
            v = _mm_or_si128(v, _mm_shuffle_epi8(Load(p + 16 * w), Load(sh + 32 * w)));
        return v;
    }
    static void Taps(const uint8_t* src, const ColumnTable& t, int g, __m128i& a, __m128i& b) {
        const uint8_t* p = src + t.base[g];
        const uint8_t* sh = t.shuffle + size_t(g) * kMaxWindows * 32;
        __m128i win = Load(p);
        a = _mm_shuffle_epi8(win, Load(sh));
        b = _mm_shuffle_epi8(win, Load(sh + 16));
        for (int w = 1; w < t.windows[g]; ++w) {
            win = Load(p + 16 * w);
            a = _mm_or_si128(a, _mm_shuffle_epi8(win, Load(sh + 32 * w)));
            b = _mm_or_si128(b, _mm_shuffle_epi8(win, Load(sh + 32 * w + 16)));
        }
    }
};
#endif

}  // namespace
}  // namespace scr::rows
