#include "erase/StampQuad.h"

#include "erase/StampRows.h"

#include <algorithm>
#include <cstring>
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

void Picture::Build(const eng::raster::Sampler& plane) {
    width = plane.width, height = plane.height;
    const size_t w = size_t(width) + 2;
    texels.resize(w * size_t(height + 2));
    for (int y = -1; y <= height; ++y) {
        const uint8_t* src = plane.data + size_t(std::clamp(y, 0, height - 1)) * size_t(width);
        uint8_t* dst = texels.data() + size_t(y + 1) * w;
        dst[0] = src[0];
        std::memcpy(dst + 1, src, size_t(width));
        dst[w - 1] = src[width - 1];
    }
}

namespace {

// Along an axis, target texel i reads the picture at i - corner (in 1/256 texel) from its
// first texel centre: taps i + shift and i + shift + 1 with the second weighed by
// `weight` (the same for every texel). Reads outside the picture fall on the repeated
// border, as TapPos clamps them. A read exactly on a texel centre may come out of the
// float path as the texel before at full weight: the same mix.
struct Axis {
    int shift, weight;
};
Axis AxisOf(int64_t corner) {
    constexpr int bits = eng::raster::detail::kSubBits;
    return {int((-corner) >> bits), int((-corner) & ((1 << bits) - 1))};
}

}  // namespace

IntRect Draw(const eng::raster::Target& t, const Quad& q, const Picture& picture,
             const PlaneRuns& runs) {
    const IntRect& r = q.texels;
    if (r.empty()) return {};
    const Axis ax = AxisOf(q.left), ay = AxisOf(q.bottom);
    const int wx = ax.weight, wy = ay.weight;
    const RowKernel sixteens = Rows();
    for (int y = r.yMin; y < r.yMax; ++y) {
        uint8_t* row = t.pixels + size_t(y) * size_t(t.width);
        // Columns [from, to) can change: texels at 255 stay, reads of only zeros give 0.
        const int ty = y + ay.shift;  // in [-1, height - 1]
        const four::Known known = runs.Rows(std::max(ty, 0), std::min(ty + 1, picture.height - 1));
        if (known.AllZero()) continue;
        int from = std::max(r.xMin, known.zeroLo - 1 - ax.shift),
            to = std::min(r.xMax, known.zeroHi - ax.shift + 1);
        if (from >= to) continue;
        from += eng::raster::SkipFullR8(row + from, 0, to - from);
        if (from == to) continue;
        const uint8_t* r0 = picture.Row(ty) + ax.shift;
        const uint8_t* r1 = picture.Row(ty + 1) + ax.shift;
        int i = from;
        if (sixteens && to - from >= 16) {
            sixteens(row, r0, r1, from, to, wx, wy);
            continue;
        }
        if (sixteens && r.width() >= 16) {
            // A short run as sixteen texels of the stamp around it: the others get the
            // value they would get anyway (every texel of r is the stamp's to write).
            const int k = std::min(from, r.xMax - 16);
            sixteens(row, r0, r1, k, k + 16, wx, wy);
            continue;
        }
        for (; i < to; ++i) {
            if (row[i] == 255) continue;
            // raster::Mix and SampleChannel's scaling, then WriteR8<Max>.
            const int top = r0[i] * (256 - wx) + r0[i + 1] * wx;
            const int bot = r1[i] * (256 - wx) + r1[i + 1] * wx;
            const uint8_t v =
                eng::raster::ToU8(float(top * (256 - wy) + bot * wy) * eng::raster::kInvBilinear);
            if (v > row[i]) row[i] = v;
        }
    }
    return r;
}

}  // namespace scr::stamp
