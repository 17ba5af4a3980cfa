#include "erase/MaskUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"
#include "erase/BrushRows.h"
#include "erase/FourTexels.h"
#include "erase/MaskPlan.h"
#include "erase/MaxSpan.h"
#include "erase/PlaneRuns.h"
#include "erase/StampQuad.h"

namespace scr {
namespace {

using eng::IntRect;
using eng::Vec2;
using eng::Vec4;
using eng::raster::Vertex;

// Must match the built-in "uv-space-mask" kernel operation for operation: the masks of
// the fast path and of the plain material path are compared byte for byte in tests.
template <eng::FilterMode F>
struct MaskFs {
    eng::raster::Sampler brush;
    int channel;
    const PlaneRuns* runs;  // where the brush target can be non-zero
    // Rows erased by earlier frames.
    static int SettledPrefix(const uint8_t* dst, int count) { return eng::raster::SkipFullR8(dst, 0, count); }
    [[gnu::always_inline]] void operator()(uint8_t* dst, const float* v) const {
        if (*dst == 255) return;  // kept by maximum: nothing can change it
        float u, t;
        ClipPos{}(v, u, t);
        eng::raster::WriteR8<eng::BlendMode::Max>(dst, eng::raster::SampleChannel<F>(brush, u, t, channel), 1);
    }
    void IndexedSpan(uint8_t* dst, int first, int count, const float* var, const float* step) const {
        if (brush.valid())
            MaxSpan<3, F>(dst, first, count, var, step, brush, channel, runs, ClipPos{});
        else
            eng::raster::IndexedSpanR8Max<3>(dst, first, count, var, step, *this);
    }
};

// Mask texels of one triangle whose brush position can fall in [lo, hi] (brush texels);
// empty when none can, the triangle's whole box when the map cannot be inverted.
IntRect TriangleScissor(const Vertex<3>* v[3], const Vec2 m[3], Vec2 lo, Vec2 hi, Vec2 brushSize, IntRect maskRect) {
    Vec2 b[3];
    for (int i = 0; i < 3; ++i) {
        const float w = v[i]->var[2];
        if (!(w > 0)) return maskRect;  // behind the eye: leave it to the rasterizer
        b[i] = Vec2((v[i]->var[0] / w + 1) * 0.5f * brushSize.x, (v[i]->var[1] / w + 1) * 0.5f * brushSize.y);
    }
    // Convex: every interior point's brush position lies inside the vertices' box.
    const Vec2 bmin = glm::min(b[0], glm::min(b[1], b[2])), bmax = glm::max(b[0], glm::max(b[1], b[2]));
    if (bmax.x < lo.x || bmin.x > hi.x || bmax.y < lo.y || bmin.y > hi.y) return {};
    const bool affine = v[0]->var[2] == v[1]->var[2] && v[0]->var[2] == v[2]->var[2];
    const Vec2 e1 = b[1] - b[0], e2 = b[2] - b[0];
    const float det = e1.x * e2.y - e1.y * e2.x;
    const float scale = std::max(glm::dot(e1, e1), glm::dot(e2, e2));
    if (!affine || !(std::fabs(det) > 1e-6f * scale) || scale == 0) return maskRect;
    // Brush -> mask: M = m0 + [m1 - m0, m2 - m0] * inverse([e1, e2]) * (B - b0).
    const Vec2 f1 = m[1] - m[0], f2 = m[2] - m[0];
    const float i00 = e2.y / det, i01 = -e2.x / det, i10 = -e1.y / det, i11 = e1.x / det;
    Vec2 mn(1e30f), mx(-1e30f);
    for (const Vec2 corner : {lo, Vec2(hi.x, lo.y), Vec2(lo.x, hi.y), hi}) {
        const Vec2 d = corner - b[0];
        const float s = i00 * d.x + i01 * d.y, t = i10 * d.x + i11 * d.y;
        const Vec2 p = m[0] + f1 * s + f2 * t;
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    // Texel centres sit at half-integers; one texel more each way covers rounding.
    const auto lowI = [](float x) { return int(std::max(-1e8f, std::floor(x - 0.5f))) - 1; };
    const auto highI = [](float x) { return int(std::min(1e8f, std::ceil(x - 0.5f))) + 2; };
    return IntRect{lowI(mn.x), lowI(mn.y), highI(mx.x), highI(mx.y)}.Intersect(maskRect);
}

// True when no texel centre of `r` can lie inside the triangle m: one of its edges has
// every corner centre more than a texel outside (the rasterizer's rounding is far less).
// Such a triangle would only pass over the rows of its box.
bool MissesRect(const Vec2 m[3], const IntRect& r) {
    const float area = (m[1].x - m[0].x) * (m[2].y - m[0].y) - (m[1].y - m[0].y) * (m[2].x - m[0].x);
    if (!(std::fabs(area) > 0)) return false;
    const float side = area > 0 ? 1.0f : -1.0f;
    const Vec2 corners[4] = {{float(r.xMin) + 0.5f, float(r.yMin) + 0.5f},
                             {float(r.xMax) - 0.5f, float(r.yMin) + 0.5f},
                             {float(r.xMin) + 0.5f, float(r.yMax) - 0.5f},
                             {float(r.xMax) - 0.5f, float(r.yMax) - 0.5f}};
    for (int e = 0; e < 3; ++e) {
        const Vec2 a = m[e], d = m[(e + 1) % 3] - a;
        const float margin = std::sqrt(d.x * d.x + d.y * d.y);  // one texel, in edge-function units
        bool allOut = true;
        for (const Vec2& c : corners) allOut = allOut && side * (d.x * (c.y - a.y) - d.y * (c.x - a.x)) < -margin;
        if (allOut) return true;
    }
    return false;
}

template <eng::FilterMode F>
IntRect Run(eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp, const eng::Texture& brush,
            const IntRect& brushRect) {
    const auto& verts = mesh.vertices();
    const auto& uvs = mesh.uv();
    const auto& tris = mesh.triangles();
    const int nv = mesh.vertexCount();
    thread_local std::vector<Vertex<3>> scratch;
    thread_local std::vector<Vec2> maskPos;
    scratch.resize(size_t(nv));
    maskPos.resize(size_t(nv));
    const Vec2 maskSize(float(mask.width()), float(mask.height()));
    for (int i = 0; i < nv; ++i) {
        const Vec2 uv = uvs[size_t(i)];
        Vertex<3>& out = scratch[size_t(i)];
        out.clip = Vec4(uv.x * 2 - 1, uv.y * 2 - 1, 0, 1);
        const Vec4 p = mvp * Vec4(verts[size_t(i)], 1);
        out.var[0] = p.x;
        out.var[1] = p.y;
        out.var[2] = p.w;
        maskPos[size_t(i)] = uv * maskSize;
    }
    // Brush texels that may be non-zero, as positions: bilinear reads one texel around a
    // position, and clamped addressing repeats border texels outward without end.
    const float far = 1e7f;
    const Vec2 brushSize(float(brush.width()), float(brush.height()));
    const Vec2 lo(brushRect.xMin <= 0 ? -far : float(brushRect.xMin) - 1.0f,
                  brushRect.yMin <= 0 ? -far : float(brushRect.yMin) - 1.0f);
    const Vec2 hi(brushRect.xMax >= brush.width() ? far : float(brushRect.xMax) + 1.0f,
                  brushRect.yMax >= brush.height() ? far : float(brushRect.yMax) + 1.0f);

    eng::raster::Target t = eng::raster::TargetOf(mask);
    const IntRect maskRect = mask.fullRect();
    const IntRect br = brushRect.Intersect(brush.fullRect());
    const auto sampler = eng::raster::Sampler::Of(&brush);
    const int channel = brush.format() == eng::TextureFormat::R8 ? 0 : 3;
    if (br.empty()) return {};
    const PlaneRuns& runs = BrushRuns(brush, br);
    const MaskFs<F> fs{sampler, channel, &runs};
    IntRect touched;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= nv || ib >= nv || ic >= nv) continue;
        const Vertex<3>* v[3] = {&scratch[size_t(ia)], &scratch[size_t(ib)], &scratch[size_t(ic)]};
        const Vec2 m[3] = {maskPos[size_t(ia)], maskPos[size_t(ib)], maskPos[size_t(ic)]};
        t.scissor = TriangleScissor(v, m, lo, hi, brushSize, maskRect);
        if (t.scissor.empty() || MissesRect(m, t.scissor)) continue;
        touched = touched.Union(eng::raster::DrawTriangle<3>(t, *v[0], *v[1], *v[2], fs));
    }
    return touched;
}

// Must match the built-in "brush" kernel for an R8 target, operation for operation.
struct StampVs {
    eng::Mat4 mvp;
    const eng::Mesh* mesh;
    void operator()(int i, Vertex<2>& out) const {
        out.clip = mvp * Vec4(mesh->vertices()[size_t(i)], 1);
        const Vec2 uv = mesh->uv()[size_t(i)];
        out.var[0] = uv.x;
        out.var[1] = uv.y;
    }
};

thread_local uint64_t oneToOneCount = 0;

// Above this size copying the channel out each draw would cost more than it saves.
constexpr size_t kStampPlaneTexels = 128 * 128;

template <eng::FilterMode F>
struct StampFs {
    eng::raster::Sampler tex;
    int channel;
    const PlaneRuns* runs;  // of the stamp texture, when known
    // Stamps overlap a lot: most of a stamp's rows land on texels at 255 already.
    static int SettledPrefix(const uint8_t* dst, int count) { return eng::raster::SkipFullR8(dst, 0, count); }
    [[gnu::always_inline]] void operator()(uint8_t* dst, const float* v) const {
        if (*dst == 255) return;  // stamps overlap a lot; a full texel stays full
        eng::raster::WriteR8<eng::BlendMode::Max>(dst, eng::raster::SampleChannel<F>(tex, v[0], v[1], channel), 1);
    }
    void IndexedSpan(uint8_t* dst, int first, int count, const float* var, const float* step) const {
        if (tex.valid())
            MaxSpan<2, F>(dst, first, count, var, step, tex, channel, runs, UvPos{});
        else
            eng::raster::IndexedSpanR8Max<2>(dst, first, count, var, step, *this);
    }
};

// Channel `channel` of `count` texels of `bpt` bytes each, one byte a texel.
void CopyChannel(const uint8_t* src, size_t bpt, int channel, size_t count, uint8_t* out) {
    size_t i = 0;
#if defined(__SSE2__)
    if (bpt == 4) {
        const __m128i low = _mm_set1_epi32(0xFF);
        const int shift = 8 * channel;
        const auto four = [&](size_t k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k * 4));
            return _mm_and_si128(_mm_srl_epi32(v, _mm_cvtsi32_si128(shift)), low);
        };
        for (; i + 16 <= count; i += 16) {
            const __m128i a = _mm_packs_epi32(four(i), four(i + 4)), b = _mm_packs_epi32(four(i + 8), four(i + 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
    }
#endif
    for (; i < count; ++i) out[i] = src[i * bpt + size_t(channel)];
}

// 0, n - 1, then the middle of each gap between stamps drawn already, breadth first.
const std::vector<int>& SpreadOrder(int n) {
    thread_local std::vector<int> order;
    thread_local std::vector<std::pair<int, int>> gaps;
    if (int(order.size()) == n) return order;
    order.clear();
    gaps.clear();
    if (n > 0) order.push_back(0);
    if (n > 1) {
        order.push_back(n - 1);
        gaps.push_back({0, n - 1});
    }
    for (size_t g = 0; g < gaps.size(); ++g) {
        const auto [a, b] = gaps[g];
        if (b - a < 2) continue;
        const int mid = a + (b - a) / 2;
        order.push_back(mid);
        gaps.push_back({a, mid});
        gaps.push_back({mid, b});
    }
    return order;
}

// Draws the stamp quads (two triangles each, in mesh order) spread out: after the first
// few, each stamp lies between two drawn already, so its front and back edges land on
// texels at 255 and are passed over instead of read. Maximum does not care about order,
// so the bytes are those of drawing in mesh order.
// With `plane` and `picture`, the quads that land 1:1 on the target are drawn together by
// stamp::DrawAll (bilinear reads of a one-byte plane only).
template <class Frag>
IntRect DrawSpread(const eng::raster::Target& t, const eng::Mesh& mesh, const StampVs& vs, Frag frag,
                   const eng::raster::Sampler* plane = nullptr, const stamp::Picture* picture = nullptr) {
    const int nv = mesh.vertexCount();
    const std::vector<int>& tris = mesh.triangles();
    thread_local std::vector<Vertex<2>> scratch;
    thread_local std::vector<stamp::Corner> corners;
    scratch.resize(size_t(nv));
    for (int i = 0; i < nv; ++i) vs(i, scratch[size_t(i)]);
    const bool planned = plane && picture;
    thread_local std::vector<stamp::Quad> straight;
    straight.clear();
    if (planned) {
        corners.resize(size_t(nv));
        for (int i = 0; i < nv; ++i) corners[size_t(i)] = stamp::CornerOf(t, scratch[size_t(i)]);
    }
    const auto draw = [&](size_t i) {
        const int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= nv || ib >= nv || ic >= nv) return IntRect{};
        return eng::raster::DrawTriangle<2>(t, scratch[size_t(ia)], scratch[size_t(ib)], scratch[size_t(ic)], frag);
    };
    const auto quad = [&](size_t i) {
        if (planned) {
            stamp::Quad q;
            // The brush's own quads (corners b .. b + 3 as left-bottom, left-top,
            // right-bottom, right-top) are checked by their four corners.
            const int b = tris[i];
            const bool brushQuad = b >= 0 && b + 3 < nv && tris[i + 1] == b + 1 && tris[i + 2] == b + 2 &&
                                   tris[i + 3] == b + 2 && tris[i + 4] == b + 1 && tris[i + 5] == b + 3;
            bool ok = brushQuad && stamp::PlanQuad(t, &corners[size_t(b)], *plane, q);
            if (!ok) {
                const stamp::Corner* tri[6];
                for (size_t k = 0; k < 6; ++k) {
                    const int ix = tris[i + k];
                    if (ix < 0 || ix >= nv) return draw(i).Union(draw(i + 3));
                    tri[k] = &corners[size_t(ix)];
                }
                ok = stamp::Plan(t, tri, tri + 3, *plane, q);
            }
            if (ok) {
                ++oneToOneCount;
                straight.push_back(q);  // drawn with the others below
                return IntRect{};
            }
        }
        return draw(i).Union(draw(i + 3));
    };
    const size_t quads = tris.size() / 6;
    IntRect touched;
    for (const int q : SpreadOrder(int(quads))) {
        const IntRect r = quad(size_t(q) * 6);
        if (!r.empty()) touched = touched.Union(r);
    }
    for (size_t i = quads * 6; i + 2 < tris.size(); i += 3) touched = touched.Union(draw(i));
    if (!straight.empty()) touched = touched.Union(stamp::DrawAll(t, straight, *picture));
    return touched;
}

}  // namespace

const PlaneRuns& BrushRuns(const eng::Texture& brush, const IntRect& br) {
    thread_local PlaneRuns runs;
    thread_local BrushKey built;
    if (built.Changed(brush, br))
        runs.Build(eng::raster::Sampler::Of(&brush), brush.format() == eng::TextureFormat::R8 ? 0 : 3, br);
    return runs;
}

IntRect DrawStamps(eng::RenderTexture& target, const eng::Mesh& stamps, const eng::Mat4& viewProjection,
                   const eng::Texture* stampTexture, bool useRed) {
    if (target.format() != eng::TextureFormat::R8 || !target.Create()) return {};
    if (stamps.vertexCount() == 0 || stamps.uv().size() < stamps.vertices().size()) return {};
    const bool red = stampTexture && (stampTexture->format() == eng::TextureFormat::R8 || useRed);
    const eng::raster::Target t = eng::raster::TargetOf(target);
    const StampVs vs{viewProjection * eng::Mat4(1), &stamps};
    auto sampler = eng::raster::Sampler::Of(stampTexture);
    int channel = red ? 0 : 3;
    // The read channel of a small stamp texture copied out, one byte a texel: its bilinear
    // reads then take the paired-byte loads. Same bytes, so the same results.
    thread_local std::vector<uint8_t> plane;
    const size_t texels = size_t(sampler.width) * size_t(sampler.height);
    if (sampler.valid() && sampler.bpt > 1 && channel < sampler.bpt && texels <= kStampPlaneTexels) {
        plane.resize(texels);
        CopyChannel(sampler.data, size_t(sampler.bpt), channel, texels, plane.data());
        sampler.data = plane.data();
        sampler.bpt = 1;
        channel = 0;
    }
    // What each row of a small stamp texture holds: its zero corners and full middle then
    // cost no reads. Worked out again only when the texels differ from last time.
    thread_local PlaneRuns runs;
    thread_local stamp::Picture picture;
    thread_local std::vector<uint8_t> runsOf;
    thread_local int runsWidth = 0;
    const PlaneRuns* known = nullptr;
    if (sampler.valid() && sampler.bpt == 1 && texels <= kStampPlaneTexels) {
        if (runsWidth != sampler.width || runsOf.size() != texels ||
            std::memcmp(runsOf.data(), sampler.data, texels) != 0) {
            runs.Build(sampler, 0, {0, 0, sampler.width, sampler.height});
            picture.Build(sampler);
            runsOf.assign(sampler.data, sampler.data + texels);
            runsWidth = sampler.width;
        }
        known = &runs;
    }
    const bool point = !stampTexture || stampTexture->filterMode == eng::FilterMode::Point;
    const bool quadsOneToOne = oneToOneStamps && known && sampler.bpt == 1;
    const IntRect touched = point
                                ? DrawSpread(t, stamps, vs, StampFs<eng::FilterMode::Point>{sampler, channel, known})
                                : DrawSpread(t, stamps, vs, StampFs<eng::FilterMode::Bilinear>{sampler, channel, known},
                                             quadsOneToOne ? &sampler : nullptr, &picture);
    target.MarkDirty(touched);
    return touched;
}

IntRect UpdateMaskRegion(eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp,
                         const eng::Texture& brush, const IntRect& brushRect, MaskPlan* plan) {
    if (brushRect.empty() || brush.empty() || mask.format() != eng::TextureFormat::R8) return {};
    if (mesh.uv().size() < mesh.vertices().size() || mesh.vertexCount() == 0) return {};
    if (!mask.Create()) return {};
    IntRect touched;
    if (!plan || !plan->Update(mask, mesh, mvp, brush, brushRect, touched))
        touched = brush.filterMode == eng::FilterMode::Point
                      ? Run<eng::FilterMode::Point>(mask, mesh, mvp, brush, brushRect)
                      : Run<eng::FilterMode::Bilinear>(mask, mesh, mvp, brush, brushRect);
    mask.MarkDirty(touched);
    return touched;
}

uint64_t OneToOneStampCount() { return oneToOneCount; }

void ClearRect(eng::RenderTexture& target, const IntRect& rect) {
    if (!target.Create()) return;
    const IntRect r = rect.Intersect(target.fullRect());
    if (r.empty()) return;
    const size_t bpt = size_t(target.bytesPerTexel());
    const size_t w = size_t(target.width());
    for (int y = r.yMin; y < r.yMax; ++y)
        std::memset(target.data() + (size_t(y) * w + size_t(r.xMin)) * bpt, 0, size_t(r.width()) * bpt);
    target.MarkDirty(r);
}

}  // namespace scr
