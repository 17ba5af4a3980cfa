#include "erase/StampQuad.h"

#include "erase/RowKernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace scr::stamp {

using eng::IntRect;
using eng::raster::Vertex;

Corner CornerOf(const eng::raster::Target& t, const Vertex<2>& v) {
    Corner c;
    if (v.clip.w != 1.0f || !eng::raster::detail::InsideGuardBand(v)) return c;
    eng::raster::detail::FixedPosition(t, v.clip, c.x, c.y);
    c.u = v.var[0], c.v = v.var[1];
    c.ok = true;
    return c;
}

bool Plan(const eng::raster::Target& t, const Corner* const a[3], const Corner* const b[3],
          const eng::raster::Sampler& plane, Quad& out) {
    if (t.bytesPerTexel != 1 || !t.scissor.empty() || !plane.valid() || plane.bpt != 1)
        return false;
    const Corner* c[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    int64_t left = c[0]->x, right = c[0]->x, bottom = c[0]->y, top = c[0]->y;
    for (const Corner* k : c) {
        if (!k->ok) return false;
        left = std::min(left, k->x), right = std::max(right, k->x);
        bottom = std::min(bottom, k->y), top = std::max(top, k->y);
    }
    constexpr int64_t one = int64_t(1) << eng::raster::detail::kSubBits, half = one / 2;
    if (right - left != int64_t(plane.width) * one || top - bottom != int64_t(plane.height) * one)
        return false;
    // The rectangle's sides then have the same fractions as left and bottom.
    if ((left & (one - 1)) == half || (bottom & (one - 1)) == half) return false;
    int used[2] = {0, 0};  // corners of each triangle: bit (right) + 2 (top)
    for (int k = 0; k < 6; ++k) {
        const bool atRight = c[k]->x == right, atTop = c[k]->y == top;
        if ((!atRight && c[k]->x != left) || (!atTop && c[k]->y != bottom)) return false;
        if (c[k]->u != (atRight ? 1.0f : 0.0f) || c[k]->v != (atTop ? 1.0f : 0.0f)) return false;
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
    // Each row's non-zero columns, then each pair's (rows clamped as TapPos clamps them).
    std::vector<int32_t> lo(static_cast<size_t>(height)), hi(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = plane.data + size_t(y) * size_t(width);
        int a = 0, b = width - 1;
        while (a < width && src[a] == 0) ++a;
        while (b >= a && src[b] == 0) --b;
        lo[size_t(y)] = a, hi[size_t(y)] = b;
    }
    pairLo.resize(size_t(height) + 1), pairHi.resize(size_t(height) + 1);
    for (int ty = -1; ty < height; ++ty) {
        const size_t r0 = size_t(std::max(ty, 0)), r1 = size_t(std::min(ty + 1, height - 1));
        pairLo[size_t(ty + 1)] = std::min(lo[r0], lo[r1]);
        pairHi[size_t(ty + 1)] = std::max(hi[r0], hi[r1]);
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

IntRect Draw(const eng::raster::Target& t, const Quad& q, const Picture& picture) {
    const IntRect& r = q.texels;
    if (r.empty()) return {};
    const Axis ax = AxisOf(q.left), ay = AxisOf(q.bottom);
    rows::Stamp s;
    s.pixels = t.pixels, s.width = t.width;
    s.xMin = r.xMin, s.yMin = r.yMin, s.xMax = r.xMax, s.yMax = r.yMax;
    s.picture = picture.texels.data(), s.pitch = picture.width + 2;
    s.pairLo = picture.pairLo.data(), s.pairHi = picture.pairHi.data();
    s.shiftX = ax.shift, s.shiftY = ay.shift, s.wx = ax.weight, s.wy = ay.weight;
    rows::InUse().stamp(s);
    return r;
}

}  // namespace scr::stamp
