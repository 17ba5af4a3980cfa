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
    return eng::raster::ToU8(float(top * (256 - wy) + bot * wy) * eng::raster::kInvBilinear);
}

void Keep(uint8_t* d, uint8_t v) {
    if (v > *d) *d = v;
}

void StampRows(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy) {
    for (int i = from; i < to; ++i) Keep(row + i, Bilinear(r0[i], r0[i + 1], r1[i], r1[i + 1], wx, wy));
}

void WholeStamp(const Stamp& s) {
    for (int y = s.yMin; y < s.yMax; ++y) {
        const int ty = y + s.shiftY;
        const int from = std::max(s.xMin, s.pairLo[ty + 1] - 1 - s.shiftX);
        const int to = std::min(s.xMax, s.pairHi[ty + 1] - s.shiftX + 1);
        const uint8_t* r0 = s.picture + size_t(ty + 1) * size_t(s.pitch) + 1 + s.shiftX;
        StampRows(s.pixels + size_t(y) * size_t(s.width), r0, r0 + s.pitch, from, to, s.wx, s.wy);
    }
}

void MaxRow(uint8_t* dst, const uint8_t* src, int n) {
    for (int i = 0; i < n; ++i) Keep(dst + i, src[i]);
}

// A point read of byte b, as SampleChannel<Point> and WriteR8<Max> give it.
uint8_t Point(int b) { return eng::raster::ToU8(float(b) * eng::raster::kInv255); }

void TablePoint(uint8_t* dst, const uint8_t* src, const ColumnTable& t, int from, int to) {
    for (int x = from; x < to; ++x)
        if (t.keep[x]) Keep(dst + x, Point(src[t.tap[x]]));
}

void TableBilinear(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, const ColumnTable& t, int from, int to, int wy) {
    for (int x = from; x < to; ++x) {
        if (!t.keep[x]) continue;
        const int c = t.tap[x];
        Keep(dst + x, Bilinear(r0[c], r0[c + 1], r1[c], r1[c + 1], t.weight[x], wy));
    }
}

std::vector<Level> Detect() {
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

Level ScalarLevel() { return {"scalar", StampRows, WholeStamp, MaxRow, TablePoint, TableBilinear}; }

const std::vector<Level>& Levels() {
    static const std::vector<Level> levels = Detect();
    return levels;
}

const Level& InUse() { return Current(); }
void Use(const Level& level) { Current() = level; }

}  // namespace scr::rows
