#include "erase/MaskUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"
#include "erase/FourTexels.h"
#include "erase/PlaneRuns.h"
#include "erase/StampQuad.h"

namespace scr {
namespace {

using eng::IntRect;
using eng::Vec2;
using eng::Vec4;
using eng::raster::Vertex;

// An R8 max-blend indexed span of reads from `s`: runs already at 255 are passed over,
// and with `runs` the reads that can see only 0s or only 255s are settled without
// sampling. `pos` turns the interpolated values into the read position, for one texel
// or (SSE2) four; it must be monotone along the span, which Pos::Monotone checks.
template <int N, eng::FilterMode F, class Pos>
[[gnu::always_inline]] inline void MaxSpan(uint8_t* dst, int first, int count, const float* var, const float* step,
                                           const eng::raster::Sampler& s, int channel, const PlaneRuns* runs,
                                           const Pos& pos) {
    if (count <= 0) return;
    // A span over texels all at 255 already (common: stamps overlap a lot) costs one look.
    int i = 0;
    if (dst[0] == 255) {
        i = eng::raster::SkipFullR8(dst, 0, count);
        if (i == count) return;
    }
    // Locals: texel stores could alias the caller's floats, which would be read again each time.
    float var1[N], step1[N];
    for (int k = 0; k < N; ++k) var1[k] = var[k], step1[k] = step[k];
    four::Known known;
    bool fore = false;
    if (runs && Pos::Monotone(var1, step1)) {
        // Positions are monotone along the span, so the rows read lie between those of its
        // ends (one and the same when the row position does not move along it).
        float a[N], ua, ta;
        eng::raster::IndexedVar<N>(a, var1, step1, first + i);
        pos(static_cast<const float*>(a), ua, ta);
        const int ya = four::TapRow<F>(s, ta);
        int yb = ya;
        if (step1[1] != 0.0f) {
            float b[N], ub, tb;
            eng::raster::IndexedVar<N>(b, var1, step1, first + count - 1);
            pos(static_cast<const float*>(b), ub, tb);
            yb = four::TapRow<F>(s, tb);
        }
        known = runs->Rows(std::min(ya, yb), std::min(std::max(ya, yb) + four::kReach<F>, s.height - 1));
        if (known.AllZero()) return;
        fore = true;
    }
    const auto one = [&](int k) {
        float v[N], u, t;
        eng::raster::IndexedVar<N>(v, var1, step1, first + k);
        pos(static_cast<const float*>(v), u, t);
        if (fore) {
            const int seen = four::ForeseeOne<F>(s, u, known);
            if (seen == 255) dst[k] = 255;
            if (seen >= 0) return;
        }
        eng::raster::WriteR8<eng::BlendMode::Max>(dst + k, eng::raster::SampleChannel<F>(s, u, t, channel), 1);
    };
#if defined(__SSE2__)
    __m128 base[N], inc[N];
    for (int k = 0; k < N; ++k) base[k] = _mm_set1_ps(var1[k]), inc[k] = _mm_set1_ps(step1[k]);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    // Texels [from, to) of the span, four at a time.
    const auto run = [&](int k, int to) {
        while (k < to) {
            if (dst[k] == 255) {
                k = eng::raster::SkipFullR8(dst, k, to);
                continue;
            }
            if (count < 4) {
                one(k++);
                continue;
            }
            // Four that end past the span start earlier: texels done already get the
            // same value again, which maximum leaves as it is.
            const int j = std::min(k, count - 4);
            // As raster::IndexedVar, lane by lane: var + step * float(index).
            const __m128 idx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(first + j), lanes));
            __m128 v[N], u, t;
            for (int c = 0; c < N; ++c) v[c] = _mm_add_ps(base[c], _mm_mul_ps(inc[c], idx));
            pos(static_cast<const __m128*>(v), u, t);
            int32_t bytes;
            if (fore && four::Foresee<F>(s, u, known, bytes)) {
                if (bytes) {
                    int32_t old;
                    std::memcpy(&old, dst + j, 4);
                    old |= bytes;
                    std::memcpy(dst + j, &old, 4);
                }
            } else {
                four::WriteMax(dst + j, four::Sample<F>(s, u, t, channel));
            }
            k = j + 4;
        }
    };
#else
    const auto run = [&](int k, int to) {
        for (; k < to; ++k) {
            if (dst[k] == 255) {
                k = eng::raster::SkipFullR8(dst, k, to) - 1;
                continue;
            }
            one(k);
        }
    };
#endif
    // A long span is cut where its reads start and stop seeing only 255s (the tap column is
    // monotone along it, so each is one place): those texels become one fill.
    constexpr int kLong = 12;
    if (!fore || count - i < kLong) {
        run(i, count);
        return;
    }
    const auto column = [&](int k) {
        float v[N], u, t;
        eng::raster::IndexedVar<N>(v, var1, step1, first + k);
        pos(static_cast<const float*>(v), u, t);
        return four::TapColumn<F>(s, u);
    };
    constexpr int reach = four::kReach<F>;
    const four::Known k = known;
    if (k.fullLo > k.fullHi) {
        run(i, count);
        return;
    }
    const bool up = step1[0] >= 0;
    // Where the column's real-valued line crosses a bound: the value of var[0] there, then
    // its index. The line, not the floats, so the guess may be a texel off either way.
    const double perStep = step1[0] != 0 ? 1.0 / double(step1[0]) : 0.0, perTexel = 1.0 / double(s.fw);
    const double offset = (F == eng::FilterMode::Point ? 0.0 : 0.5) + (up ? 0.0 : 1.0);
    const double startAt = -double(var1[0]) * perStep - double(first);
    // The first k in [i, count] where pred(column(k)) holds (count: none), pred turning
    // from false to true once along the span; searched from where the line puts it.
    const auto firstWhere = [&](auto pred, int target) {
        int g = i;
        if (perStep != 0) {
            const double at = Pos::VarOf((double(target) + offset) * perTexel) * perStep + startAt;
            if (at >= double(count - 1)) {
                g = count - 1;
            } else if (at > double(i)) {
                g = int(at);
                g += double(g) < at;  // rounded up
            }
        }
        int lo = i, hi = count;  // answer in [lo, hi]
        if (pred(column(g))) {
            if (g == i || !pred(column(g - 1))) return g;
            hi = g - 1;
        } else {
            lo = g + 1;
            if (lo >= count) return count;
            if (pred(column(lo))) return lo;
            lo = lo + 1;
        }
        while (lo < hi) {
            const int m = lo + (hi - lo) / 2;
            if (pred(column(m)))
                hi = m;
            else
                lo = m + 1;
        }
        return lo;
    };
    int fullFrom, fullTo;
    if (up) {
        fullFrom = firstWhere([&](int x) { return x >= k.fullLo; }, k.fullLo);
        fullTo = firstWhere([&](int x) { return x + reach > k.fullHi; }, k.fullHi - reach + 1);
    } else {
        fullFrom = firstWhere([&](int x) { return x + reach <= k.fullHi; }, k.fullHi - reach);
        fullTo = firstWhere([&](int x) { return x < k.fullLo; }, k.fullLo - 1);
    }
    fullFrom = std::max(fullFrom, i);
    if (fullFrom >= fullTo) {
        run(i, count);
        return;
    }
    run(i, fullFrom);
    std::memset(dst + fullFrom, 255, size_t(fullTo - fullFrom));
    run(fullTo, count);
}

// All four finite: x - x is 0 for finite x and NaN for infinities and NaN.
[[gnu::always_inline]] inline bool Finite(float a, float b, float c, float d) {
    return (a - a) + (b - b) + (c - c) + (d - d) == 0.0f;
}

// The "uv-space-mask" kernel's read position: the brush target at the clip position of
// the surface point, (x / w + 1) / 2 and (y / w + 1) / 2.
struct ClipPos {
    // The interpolated x that reads at u.
    static double VarOf(double u) { return 2 * u - 1; }
    static bool Monotone(const float* var, const float* step) {
        // Orthographic views only (w = 1 all along), and finite, so no lane turns into NaN.
        return var[2] == 1.0f && step[2] == 0.0f && Finite(var[0], var[1], step[0], step[1]);
    }
    [[gnu::always_inline]] void operator()(const float* v, float& u, float& t) const {
        // Orthographic cameras give w = 1, where skipping the division changes no bit.
        const float iw = v[2] == 1.0f ? 1.0f : (v[2] != 0 ? 1.0f / v[2] : 0.0f);
        u = (v[0] * iw + 1) * 0.5f;
        t = (v[1] * iw + 1) * 0.5f;
    }
#if defined(__SSE2__)
    [[gnu::always_inline]] void operator()(const __m128* v, __m128& u, __m128& t) const {
        const __m128 w = v[2], one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        // w == 1 ? 1 : (w != 0 ? 1 / w : 0), lane by lane; orthographic views skip the division.
        const __m128 isOne = _mm_cmpeq_ps(w, one);
        __m128 iw = one;
        if (_mm_movemask_ps(isOne) != 0xF) {
            const __m128 inv = _mm_and_ps(_mm_div_ps(one, w), _mm_cmpneq_ps(w, zero));
            iw = _mm_or_ps(_mm_and_ps(isOne, one), _mm_andnot_ps(isOne, inv));
        }
        const __m128 half = _mm_set1_ps(0.5f);
        u = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v[0], iw), one), half);
        t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v[1], iw), one), half);
    }
#endif
};

// The "brush" kernel's read position: the stamp's uv as interpolated.
struct UvPos {
    static double VarOf(double u) { return u; }
    static bool Monotone(const float* var, const float* step) {
        return Finite(var[0], var[1], step[0], step[1]);
    }
    [[gnu::always_inline]] void operator()(const float* v, float& u, float& t) const { u = v[0], t = v[1]; }
#if defined(__SSE2__)
    [[gnu::always_inline]] void operator()(const __m128* v, __m128& u, __m128& t) const { u = v[0], t = v[1]; }
#endif
};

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
    const Vec2 corners[4] = {{float(r.xMin) + 0.5f, float(r.yMin) + 0.5f}, {float(r.xMax) - 0.5f, float(r.yMin) + 0.5f},
                             {float(r.xMin) + 0.5f, float(r.yMax) - 0.5f}, {float(r.xMax) - 0.5f, float(r.yMax) - 0.5f}};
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
    // What each row of brushRect holds: everything outside it is 0 by the caller's word.
    // Every mask of a frame reads the same brush state, so it is worked out once: a
    // (texture, version) pair names one state of its pixels.
    thread_local PlaneRuns runs;
    thread_local struct {
        const eng::Texture* texture = nullptr;
        uint64_t version = 0;
        IntRect area;
    } built;
    const IntRect br = brushRect.Intersect(brush.fullRect());
    const auto sampler = eng::raster::Sampler::Of(&brush);
    const int channel = brush.format() == eng::TextureFormat::R8 ? 0 : 3;
    if (br.empty()) return {};
    if (built.texture != &brush || built.version != brush.version() || !(built.area == br)) {
        runs.Build(sampler, channel, br);
        built = {&brush, brush.version(), br};
    }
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
// With `plane` and `runs`, a quad that lands 1:1 on the target is drawn by stamp::Draw
// (bilinear reads of a one-byte plane only).
template <class Frag>
IntRect DrawSpread(const eng::raster::Target& t, const eng::Mesh& mesh, const StampVs& vs, Frag frag,
                   const eng::raster::Sampler* plane = nullptr, const PlaneRuns* runs = nullptr,
                   const stamp::Picture* picture = nullptr) {
    const int nv = mesh.vertexCount();
    const std::vector<int>& tris = mesh.triangles();
    thread_local std::vector<Vertex<2>> scratch;
    scratch.resize(size_t(nv));
    for (int i = 0; i < nv; ++i) vs(i, scratch[size_t(i)]);
    const auto draw = [&](size_t i) {
        const int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= nv || ib >= nv || ic >= nv) return IntRect{};
        return eng::raster::DrawTriangle<2>(t, scratch[size_t(ia)], scratch[size_t(ib)], scratch[size_t(ic)], frag);
    };
    const auto quad = [&](size_t i) {
        if (plane && runs && picture) {
            const Vertex<2>* tri[6];
            for (size_t k = 0; k < 6; ++k) {
                const int ix = tris[i + k];
                if (ix < 0 || ix >= nv) return draw(i).Union(draw(i + 3));
                tri[k] = &scratch[size_t(ix)];
            }
            stamp::Quad q;
            if (stamp::Plan(t, tri, tri + 3, *plane, q)) {
                ++oneToOneCount;
                return stamp::Draw(t, q, *picture, *runs);
            }
        }
        return draw(i).Union(draw(i + 3));
    };
    const size_t quads = tris.size() / 6;
    IntRect touched;
    for (const int q : SpreadOrder(int(quads))) touched = touched.Union(quad(size_t(q) * 6));
    for (size_t i = quads * 6; i + 2 < tris.size(); i += 3) touched = touched.Union(draw(i));
    return touched;
}

}  // namespace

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
        if (runsWidth != sampler.width || runsOf.size() != texels || std::memcmp(runsOf.data(), sampler.data, texels) != 0) {
            runs.Build(sampler, 0, {0, 0, sampler.width, sampler.height});
            picture.Build(sampler);
            runsOf.assign(sampler.data, sampler.data + texels);
            runsWidth = sampler.width;
        }
        known = &runs;
    }
    const bool point = !stampTexture || stampTexture->filterMode == eng::FilterMode::Point;
    const bool quadsOneToOne = oneToOneStamps && known && sampler.bpt == 1;
    const IntRect touched =
        point ? DrawSpread(t, stamps, vs, StampFs<eng::FilterMode::Point>{sampler, channel, known})
              : DrawSpread(t, stamps, vs, StampFs<eng::FilterMode::Bilinear>{sampler, channel, known},
                           quadsOneToOne ? &sampler : nullptr, known, &picture);
    target.MarkDirty(touched);
    return touched;
}

IntRect UpdateMaskRegion(eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp,
                         const eng::Texture& brush, const IntRect& brushRect) {
    if (brushRect.empty() || brush.empty() || mask.format() != eng::TextureFormat::R8) return {};
    if (mesh.uv().size() < mesh.vertices().size() || mesh.vertexCount() == 0) return {};
    if (!mask.Create()) return {};
    const IntRect touched = brush.filterMode == eng::FilterMode::Point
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
