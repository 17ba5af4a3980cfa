#include "erase/StampQuad.h"

#include <algorithm>
#include <vector>

namespace scr::stamp {

using eng::IntRect;
using eng::raster::Vertex;

bool Plan(const eng::raster::Target& t, const Vertex<2>* const a[3], const Vertex<2>* const b[3],
          const eng::raster::Sampler& plane, Quad& out) {
    if (t.bytesPerTexel != 1 || !t.scissor.empty() || !plane.valid() || plane.bpt != 1)
        return false;
    struct Corner {
        int64_t x, y;
        float u, v;
    } c[6];
    for (int k = 0; k < 6; ++k) {
        const Vertex<2>& v = k < 3 ? *a[k] : *b[k - 3];
        if (v.clip.w != 1.0f || !eng::raster::detail::InsideGuardBand(v)) return false;
        eng::raster::detail::FixedPosition(t, v.clip, c[k].x, c[k].y);
        c[k].u = v.var[0], c[k].v = v.var[1];
    }
    int64_t left = c[0].x, right = c[0].x, bottom = c[0].y, top = c[0].y;
    for (const Corner& k : c) {
        left = std::min(left, k.x), right = std::max(right, k.x);
        bottom = std::min(bottom, k.y), top = std::max(top, k.y);
    }
    constexpr int64_t one = int64_t(1) << eng::raster::detail::kSubBits, half = one / 2;
    if (right - left != int64_t(plane.width) * one || top - bottom != int64_t(plane.height) * one)
        return false;
    // The rectangle's sides then have the same fractions as left and bottom.
    if ((left & (one - 1)) == half || (bottom & (one - 1)) == half) return false;
    int used[2] = {0, 0};  // corners of each triangle: bit (right) + 2 (top)
    for (int k = 0; k < 6; ++k) {
        const bool atRight = c[k].x == right, atTop = c[k].y == top;
        if ((!atRight && c[k].x != left) || (!atTop && c[k].y != bottom)) return false;
        if (c[k].u != (atRight ? 1.0f : 0.0f) || c[k].v != (atTop ? 1.0f : 0.0f)) return false;
        used[k / 3] |= 1 << (int(atRight) + 2 * int(atTop));
    }
    // Each triangle has three corners and leaves out one opposite the other's: they tile it.
    if (__builtin_popcount(unsigned(used[0])) != 3 || __builtin_popcount(unsigned(used[1])) != 3)
        return false;
    if (__builtin_ctz(unsigned(~used[0] & 15)) + __builtin_ctz(unsigned(~used[1] & 15)) != 3)
        return false;
    // Texel centres strictly inside (none lies on a side).
    const int64_t x0 = std::max<int64_t>(0, ((left - half) >> eng::raster::detail::kSubBits) + 1);
    const int64_t x1 =
        std::min<int64_t>(t.width - 1, (right - half) >> eng::raster::detail::kSubBits);
    const int64_t y0 = std::max<int64_t>(0, ((bottom - half) >> eng::raster::detail::kSubBits) + 1);
    const int64_t y1 =
        std::min<int64_t>(t.height - 1, (top - half) >> eng::raster::detail::kSubBits);
    out.left = left, out.bottom = bottom;
    out.texels =
        x0 > x1 || y0 > y1 ? IntRect{} : IntRect{int(x0), int(y0), int(x1) + 1, int(y1) + 1};
    return true;
}

namespace {

// The first tap and the weight of the next along an axis for target texel i: the read
// sits at i - corner (in 1/256 texel) from the picture's first texel centre, clamped as
// TapPos clamps. A read exactly on a texel centre may come out of the float path as the
// texel before at full weight: the same mix.
struct Tap {
    int first, weight;
};
Tap TapAt(int i, int64_t corner, int size) {
    constexpr int bits = eng::raster::detail::kSubBits;
    const int64_t p =
        std::clamp<int64_t>((int64_t(i) << bits) - corner, 0, int64_t(size - 1) << bits);
    return {int(p >> bits), int(p & ((1 << bits) - 1))};
}

}  // namespace

IntRect Draw(const eng::raster::Target& t, const Quad& q, const eng::raster::Sampler& plane,
             const PlaneRuns& runs) {
    const IntRect& r = q.texels;
    if (r.empty()) return {};
    const int w = plane.width, h = plane.height, n = r.width();
    thread_local std::vector<Tap> columns;
    columns.resize(size_t(n));
    for (int i = 0; i < n; ++i) columns[size_t(i)] = TapAt(r.xMin + i, q.left, w);
    for (int y = r.yMin; y < r.yMax; ++y) {
        uint8_t* row = t.pixels + size_t(y) * size_t(t.width) + size_t(r.xMin);
        int i = eng::raster::SkipFullR8(row, 0, n);
        if (i == n) continue;
        const Tap ty = TapAt(y, q.bottom, h);
        const int y1 = ty.first + 1 < h ? ty.first + 1 : ty.first;
        const four::Known known = runs.Rows(ty.first, y1);
        if (known.AllZero()) continue;
        const uint8_t* p0 = plane.data + size_t(ty.first) * size_t(w);
        const uint8_t* p1 = plane.data + size_t(y1) * size_t(w);
        const int wy = ty.weight;
        for (; i < n; ++i) {
            if (row[i] == 255) continue;
            const Tap tx = columns[size_t(i)];
            const int x1 = tx.first + 1 < w ? tx.first + 1 : tx.first;
            if (x1 < known.zeroLo || tx.first > known.zeroHi) continue;
            // raster::Mix and SampleChannel's scaling, then WriteR8<Max>.
            const int top = p0[tx.first] * (256 - tx.weight) + p0[x1] * tx.weight;
            const int bot = p1[tx.first] * (256 - tx.weight) + p1[x1] * tx.weight;
            const uint8_t v =
                eng::raster::ToU8(float(top * (256 - wy) + bot * wy) * eng::raster::kInvBilinear);
            if (v > row[i]) row[i] = v;
        }
    }
    return r;
}

}  // namespace scr::stamp
