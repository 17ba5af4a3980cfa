#include "erase/StampQuad.h"

#include "erase/RowKernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace scr::stamp {

using eng::IntRect;
using eng::raster::Vertex;

bool Plan(const eng::raster::Target& t, const Corner* const a[3], const Corner* const b[3],
          const eng::raster::Sampler& plane, Quad& out) {
    if (t.bytesPerTexel != 1 || !t.scissor.empty() || !plane.valid() || plane.bpt != 1) return false;
    const Corner* c[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    int64_t left = c[0]->x, right = c[0]->x, bottom = c[0]->y, top = c[0]->y;
    for (const Corner* k : c) {
        if (!k->ok) return false;
        left = std::min(left, k->x), right = std::max(right, k->x);
        bottom = std::min(bottom, k->y), top = std::max(top, k->y);
    }
    constexpr int64_t one = int64_t(1) << eng::raster::detail::kSubBits, half = one / 2;
    if (right - left != int64_t(plane.width) * one || top - bottom != int64_t(plane.height) * one) return false;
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
    const int left0 = ~used[0] & 15, left1 = ~used[1] & 15;
    const auto single = [](int m) { return m == 1 || m == 2 || m == 4 || m == 8; };
    if (!single(left0) || !single(left1) || ((left0 | left1) != 9 && (left0 | left1) != 6)) return false;
    // Texel centres strictly inside (none lies on a side).
    const int64_t x0 = std::max<int64_t>(0, ((left - half) >> eng::raster::detail::kSubBits) + 1);
    const int64_t x1 = std::min<int64_t>(t.width - 1, (right - half) >> eng::raster::detail::kSubBits);
    const int64_t y0 = std::max<int64_t>(0, ((bottom - half) >> eng::raster::detail::kSubBits) + 1);
    const int64_t y1 = std::min<int64_t>(t.height - 1, (top - half) >> eng::raster::detail::kSubBits);
    out.left = left, out.bottom = bottom;
    out.texels = x0 > x1 || y0 > y1 ? IntRect{} : IntRect{int(x0), int(y0), int(x1) + 1, int(y1) + 1};
    return true;
}

bool PlanQuad(const eng::raster::Target& t, const Corner* c, const eng::raster::Sampler& plane, Quad& out) {
    if (t.bytesPerTexel != 1 || !t.scissor.empty() || !plane.valid() || plane.bpt != 1) return false;
    if (!c[0].ok || !c[1].ok || !c[2].ok || !c[3].ok) return false;
    const int64_t left = c[0].x, right = c[2].x, bottom = c[0].y, top = c[1].y;
    if (c[1].x != left || c[3].x != right || c[2].y != bottom || c[3].y != top) return false;
    if (c[0].u != 0.0f || c[0].v != 0.0f || c[1].u != 0.0f || c[1].v != 1.0f || c[2].u != 1.0f || c[2].v != 0.0f ||
        c[3].u != 1.0f || c[3].v != 1.0f)
        return false;
    constexpr int bits = eng::raster::detail::kSubBits;
    constexpr int64_t one = int64_t(1) << bits, half = one / 2;
    if (right - left != int64_t(plane.width) * one || top - bottom != int64_t(plane.height) * one) return false;
    if ((left & (one - 1)) == half || (bottom & (one - 1)) == half) return false;
    // Texel centres strictly inside, as Plan.
    const int64_t x0 = std::max<int64_t>(0, ((left - half) >> bits) + 1);
    const int64_t x1 = std::min<int64_t>(t.width - 1, (right - half) >> bits);
    const int64_t y0 = std::max<int64_t>(0, ((bottom - half) >> bits) + 1);
    const int64_t y1 = std::min<int64_t>(t.height - 1, (top - half) >> bits);
    out.left = left, out.bottom = bottom;
    out.texels = x0 > x1 || y0 > y1 ? IntRect{} : IntRect{int(x0), int(y0), int(x1) + 1, int(y1) + 1};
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
    // Each row's non-zero columns and longest run of 255s (the border columns -1 and width
    // repeat their neighbours), then each pair's (rows clamped as TapPos clamps them).
    const size_t h = static_cast<size_t>(height);
    std::vector<int32_t> lo(h), hi(h), fullLo(h), fullHi(h);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = plane.data + size_t(y) * size_t(width);
        int a = 0, b = width - 1;
        while (a < width && src[a] == 0) ++a;
        while (b >= a && src[b] == 0) --b;
        // A row of zeros: far out both ways, so that it adds nothing to its pairs.
        lo[size_t(y)] = a <= b ? a : 1 << 28, hi[size_t(y)] = a <= b ? b : -(1 << 28);
        int bestLo = 1, bestHi = 0;
        for (int x = 0; x < width;) {
            if (src[x] != 255) {
                ++x;
                continue;
            }
            int e = x;
            while (e + 1 < width && src[e + 1] == 255) ++e;
            if (e - x > bestHi - bestLo) bestLo = x, bestHi = e;
            x = e + 1;
        }
        if (bestLo <= bestHi && bestLo == 0) bestLo = -1;
        if (bestLo <= bestHi && bestHi == width - 1) bestHi = width;
        fullLo[size_t(y)] = bestLo, fullHi[size_t(y)] = bestHi;
    }
    // Texel i of a row reads columns i + shift and i + shift + 1: it may see a non-zero
    // texel for i + shift in [lo - 1, hi], and only 255s for i + shift in [fullLo, fullHi - 1].
    spans.resize((h + 1) * 4);
    for (int ty = -1; ty < height; ++ty) {
        const size_t r0 = size_t(std::max(ty, 0)), r1 = size_t(std::min(ty + 1, height - 1));
        int32_t* out = spans.data() + size_t(ty + 1) * 4;
        out[0] = std::min(lo[r0], lo[r1]) - 1;
        out[1] = std::max(hi[r0], hi[r1]) + 1;
        out[2] = std::max({fullLo[r0], fullLo[r1], out[0]});
        out[3] = std::min({fullHi[r0], fullHi[r1], out[1]});
        if (out[3] - out[2] < 16) out[2] = out[3] = out[1];
    }
    spansMin = 1 << 28, spansMax = -(1 << 28);
    for (size_t p = 0; p <= h; ++p)
        if (spans[p * 4] < spans[p * 4 + 1])
            spansMin = std::min(spansMin, spans[p * 4]), spansMax = std::max(spansMax, spans[p * 4 + 1]);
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

IntRect DrawAll(const eng::raster::Target& t, const std::vector<Quad>& quads, const Picture& picture) {
    thread_local std::vector<rows::StampPlace> places;
    places.clear();
    IntRect touched;
    for (const Quad& q : quads) {
        const IntRect& r = q.texels;
        if (r.empty()) continue;
        const Axis ax = AxisOf(q.left), ay = AxisOf(q.bottom);
        places.push_back({r.xMin, r.yMin, r.xMax, r.yMax, ax.shift, ay.shift, ax.weight, ay.weight});
        touched = touched.Union(r);
    }
    rows::StampSet s;
    s.pixels = t.pixels, s.width = t.width;
    s.picture = picture.texels.data(), s.pitch = picture.width + 2;
    s.spans = picture.spans.data(), s.spansMin = picture.spansMin, s.spansMax = picture.spansMax;
    s.places = places.data(), s.count = int(places.size());
    rows::InUse().stamps(s);
    return touched;
}

}  // namespace scr::stamp
