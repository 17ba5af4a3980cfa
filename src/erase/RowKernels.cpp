/*
 * Draws stamps and mask rows one texel at a time in plain C++, and holds the choice of
 * instruction-set level. Stamps and straight bilinear rows share one row loop, while the table
 * forms look up a brush column per texel; all of them end in Keep, which can only raise a texel,
 * so overlapping draws give the same bytes in any order. The level list is built once, on first
 * request, and its last entry is copied into a single shared slot that Use overwrites and InUse
 * refers to.
 */
#include "erase/RowKernels.h"

#include <algorithm>

#include "engine/gfx/Sampling.h"

namespace scr::rows {
namespace {

// The reference kernels' bilinear value of four taps at weights wx, wy (raster::Mix,
// SampleChannel's scaling, WriteR8<Max>'s rounding).
uint8_t Bilinear(int t00, int t10, int t01, int t11, int wx, int wy) {
    const int top = t00 * (256 - wx) + t10 * wx;
    const int bot = t01 * (256 - wx) + t11 * wx;
    // The largest sum, from four taps of 255, is 65280 * 256 = 16711680, which fits an int and
    // converts to float exactly.
    return eng::raster::ToU8(float(top * (256 - wy) + bot * wy) * eng::raster::kInvBilinear);
}

void Keep(uint8_t* d, uint8_t v) {
    if (v > *d) *d = v;
}

void StampRows(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy) {
    for (int i = from; i < to; ++i) Keep(row + i, Bilinear(r0[i], r0[i + 1], r1[i], r1[i + 1], wx, wy));
}

void Stamps(const StampSet& s) {
    for (int i = 0; i < s.count; ++i) {
        const StampPlace& p = s.places[i];
        for (int y = p.yMin; y < p.yMax; ++y) {
            // Spans and picture rows both start at row -1, hence the + 1: with shiftY = -5, y = 4
            // gives pair 0, the border row and picture row 0.
            const size_t pair = size_t(y + p.shiftY + 1);
            const int from = std::max(p.xMin, s.spans[pair * 4] - p.shiftX);
            // A span that misses the rectangle leaves from >= to, and the row loop then does
            // nothing.
            const int to = std::min(p.xMax, s.spans[pair * 4 + 1] - p.shiftX);
            const uint8_t* r0 = s.picture + pair * size_t(s.pitch) + 1 + p.shiftX;
            StampRows(s.pixels + size_t(y) * size_t(s.width), r0, r0 + s.pitch, from, to, p.wx, p.wy);
        }
    }
}

// A point read of byte b, as SampleChannel<Point> and WriteR8<Max> give it.
uint8_t Point(int b) { return eng::raster::ToU8(float(b) * eng::raster::kInv255); }

const uint8_t* BrushRow(const MaskRows& r, int k, int next) {
    // On the last brush row both reads get the same row, so the row weight no longer matters.
    return r.brush + size_t(std::min(r.rowTap[k] + next, r.brushRows - 1)) * size_t(r.brushStride);
}

void StraightPoint(const MaskRows& r, int from, int to, int tap0) {
    for (int k = 0; k < r.count; ++k) {
        uint8_t* dst = r.dst + size_t(k) * size_t(r.dstStride);
        // Offset so that src takes mask columns: with tap0 = 5 and from = 40, x = 42 reads brush
        // column 7.
        const uint8_t* src = BrushRow(r, k, 0) + tap0 - from;
        for (int x = from; x < to; ++x) Keep(dst + x, Point(src[x]));
    }
}

void StraightBilinear(const MaskRows& r, int from, int to, int tap0, int wx) {
    // r.known is not consulted here: reads of zeros leave texels unchanged anyway, so skipping
    // them only saves time.
    for (int k = 0; k < r.count; ++k)
        StampRows(r.dst + size_t(k) * size_t(r.dstStride), BrushRow(r, k, 0) + tap0 - from,
                  BrushRow(r, k, 1) + tap0 - from, from, to, wx, r.rowWeight[k]);
}

void TablePoint(const MaskRows& r, const ColumnTable& t, int from, int to) {
    for (int k = 0; k < r.count; ++k) {
        uint8_t* dst = r.dst + size_t(k) * size_t(r.dstStride);
        const uint8_t* src = BrushRow(r, k, 0);
        for (int x = from; x < to; ++x)
            if (t.keep[x]) Keep(dst + x, Point(src[t.tap[x]]));
    }
}

void TableBilinear(const MaskRows& r, const ColumnTable& t, int from, int to) {
    for (int k = 0; k < r.count; ++k) {
        uint8_t* dst = r.dst + size_t(k) * size_t(r.dstStride);
        const uint8_t *r0 = BrushRow(r, k, 0), *r1 = BrushRow(r, k, 1);
        for (int x = from; x < to; ++x) {
            if (!t.keep[x]) continue;
            const int c = t.tap[x];
            Keep(dst + x, Bilinear(r0[c], r0[c + 1], r1[c], r1[c + 1], t.weight[x], r.rowWeight[k]));
        }
    }
}

std::vector<Level> Detect() {
    // Order matters: Current takes the last entry, and the scalar level keeps the list from being
    // empty.
    std::vector<Level> levels{ScalarLevel()};
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    levels.push_back(Sse2Level());
    if (__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3")) levels.push_back(Sse41Level());
    if (__builtin_cpu_supports("avx2")) levels.push_back(Avx2Level());
#endif
    return levels;
}

Level& Current() {
    static Level level = Levels().back();
    return level;
}

}  // namespace

Level ScalarLevel() { return {"scalar", Stamps, StraightPoint, StraightBilinear, TablePoint, TableBilinear}; }

const std::vector<Level>& Levels() {
    static const std::vector<Level> levels = Detect();
    return levels;
}

const Level& InUse() { return Current(); }
// Overwrites the shared slot without a lock, so references already obtained from InUse see the new
// level too.
void Use(const Level& level) { Current() = level; }

}  // namespace scr::rows
