#include "erase/MaskUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"
#include "erase/FourTexels.h"

namespace scr {
namespace {

using eng::IntRect;
using eng::Vec2;
using eng::Vec4;
using eng::raster::Vertex;

#if defined(__SSE2__)
// An R8 max-blend indexed span four texels at a time where it can, passing over runs
// already at 255; `one` does single texels (the row's tail), `quad` four in a row.
template <int N, class One, class Quad>
[[gnu::always_inline]] inline void ForFour(uint8_t* dst, int first, int count, const float* var, const float* step,
                                           const One& one, const Quad& quad) {
    // Locals: texel stores could alias the caller's floats, which would be read again each time.
    __m128 base[N], inc[N];
    float var1[N], step1[N];
    for (int k = 0; k < N; ++k) {
        var1[k] = var[k];
        step1[k] = step[k];
        base[k] = _mm_set1_ps(var[k]);
        inc[k] = _mm_set1_ps(step[k]);
    }
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    int i = 0;
    while (i < count) {
        if (dst[i] == 255) {
            i = eng::raster::SkipFullR8(dst, i, count);
            continue;
        }
        if (i + 4 <= count) {
            // As raster::IndexedVar, lane by lane: var + step * float(index).
            const __m128 idx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(first + i), lanes));
            __m128 v[N];
            for (int k = 0; k < N; ++k) v[k] = _mm_add_ps(base[k], _mm_mul_ps(inc[k], idx));
            quad(dst + i, static_cast<const __m128*>(v));
            i += 4;
        } else {
            float v[N];
            eng::raster::IndexedVar<N>(v, var1, step1, first + i);
            one(dst + i, static_cast<const float*>(v));
            ++i;
        }
    }
}
#endif

// Per brush row (rows y0..y1-1) the first and last column whose texel may be non-zero
// (lo > hi: none); rows outside are all zero.
struct Columns {
    const int* lo = nullptr;
    const int* hi = nullptr;
    int y0 = 0, y1 = 0;
};

// Must match the built-in "uv-space-mask" kernel operation for operation: the masks of
// the fast path and of the plain material path are compared byte for byte in tests.
template <eng::FilterMode F>
struct MaskFs {
    eng::raster::Sampler brush;
    int channel;
    Columns cols;
    // The brush column and row read first at texel k of an orthographic span, by the very
    // operations of the kernels below (w = 1 there).
    [[gnu::always_inline]] void TapAt(const float* var, const float* step, int k, int& x, int& y) const {
        float v[3];
        eng::raster::IndexedVar<3>(v, var, step, k);
        const float u = (v[0] * 1.0f + 1) * 0.5f, t = (v[1] * 1.0f + 1) * 0.5f;
        const float off = F == eng::FilterMode::Point ? 0.0f : 0.5f;
        x = int(eng::raster::ClampF(u * brush.fw - off, brush.fw - 1.0f));
        y = int(eng::raster::ClampF(t * brush.fh - off, brush.fh - 1.0f));
    }
    // Trims [first, first + count) to the texels that can read a non-zero brush texel; the
    // others would write 0 under maximum, which changes nothing. Positions are monotone
    // along a span, so those texels form one run, found by halving.
    bool Trim(int& first, int& count, const float* var, const float* step) const {
        if (!cols.lo || count <= 0 || var[2] != 1.0f || step[2] != 0.0f) return true;
        for (int k = 0; k < 2; ++k)
            if (!std::isfinite(var[k]) || !std::isfinite(step[k])) return true;
        const int reach = F == eng::FilterMode::Point ? 0 : 1;  // bilinear also reads x + 1, y + 1
        int xa, ya, xb, yb;
        TapAt(var, step, first, xa, ya);
        TapAt(var, step, first + count - 1, xb, yb);
        const int rowFrom = std::max(std::min(ya, yb), cols.y0), rowTo = std::min(std::max(ya, yb) + reach, cols.y1 - 1);
        int cmin = 1 << 30, cmax = -(1 << 30);
        for (int r = rowFrom; r <= rowTo; ++r) {
            cmin = std::min(cmin, cols.lo[r - cols.y0]);
            cmax = std::max(cmax, cols.hi[r - cols.y0]);
        }
        if (cmin > cmax) return false;
        const int want0 = cmin - reach, want1 = cmax;  // live when want0 <= x <= want1
        const bool up = xa <= xb;
        const auto col = [&](int i) {
            int x, y;
            TapAt(var, step, first + i, x, y);
            return x;
        };
        // Live texels: x in [want0, want1], with x monotone in i.
        const auto firstWhere = [&](auto pred) {  // pred false then true
            int a = 0, b = count;
            while (a < b) {
                const int m = a + (b - a) / 2;
                if (pred(col(m)))
                    b = m;
                else
                    a = m + 1;
            }
            return a;
        };
        int from, to;  // live run [from, to)
        if (up) {
            from = firstWhere([&](int x) { return x >= want0; });
            to = firstWhere([&](int x) { return x > want1; });
        } else {
            from = firstWhere([&](int x) { return x <= want1; });
            to = firstWhere([&](int x) { return x < want0; });
        }
        if (from >= to) return false;
        first += from;
        count = to - from;
        return true;
    }
    [[gnu::always_inline]] void operator()(uint8_t* dst, const float* v) const {
        if (*dst == 255) return;  // kept by maximum: nothing can change it
        // Orthographic cameras give w = 1, where skipping the division changes no bit.
        const float iw = v[2] == 1.0f ? 1.0f : (v[2] != 0 ? 1.0f / v[2] : 0.0f);
        const float value =
            eng::raster::SampleChannel<F>(brush, (v[0] * iw + 1) * 0.5f, (v[1] * iw + 1) * 0.5f, channel);
        eng::raster::WriteR8<eng::BlendMode::Max>(dst, value, 1);
    }
    void IndexedSpan(uint8_t* dst, int first, int count, const float* var, const float* step) const {
        const int start = first;
        if (!Trim(first, count, var, step)) return;
        dst += first - start;
#if defined(__SSE2__)
        if (brush.valid()) {
            const MaskFs self = *this;  // a local copy stays in registers across texel stores
            ForFour<3>(dst, first, count, var, step, self, [&self](uint8_t* d, const __m128* v) {
                const __m128 w = v[2], one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
                // w == 1 ? 1 : (w != 0 ? 1 / w : 0), lane by lane; orthographic views skip the division.
                const __m128 isOne = _mm_cmpeq_ps(w, one);
                __m128 iw = one;
                if (_mm_movemask_ps(isOne) != 0xF) {
                    const __m128 inv = _mm_and_ps(_mm_div_ps(one, w), _mm_cmpneq_ps(w, zero));
                    iw = _mm_or_ps(_mm_and_ps(isOne, one), _mm_andnot_ps(isOne, inv));
                }
                const __m128 half = _mm_set1_ps(0.5f);
                const __m128 u = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v[0], iw), one), half);
                const __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v[1], iw), one), half);
                four::WriteMax(d, four::Sample<F>(self.brush, u, t, self.channel));
            });
            return;
        }
#endif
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
    MaskFs<F> fs{eng::raster::Sampler::Of(&brush), brush.format() == eng::TextureFormat::R8 ? 0 : 3, {}};
    // Where each row of brushRect holds non-zero texels: found from both ends, so cheap.
    thread_local std::vector<int> colLo, colHi;
    const IntRect br = brushRect.Intersect(brush.fullRect());
    if (fs.brush.valid() && !br.empty()) {
        colLo.assign(size_t(br.height()), 1);
        colHi.assign(size_t(br.height()), 0);
        const size_t bpt = size_t(fs.brush.bpt), bw = size_t(fs.brush.width);
        for (int y = br.yMin; y < br.yMax; ++y) {
            const uint8_t* row = fs.brush.data + size_t(y) * bw * bpt + size_t(fs.channel);
            int a = br.xMin, b = br.xMax - 1;
            while (a <= b && row[size_t(a) * bpt] == 0) ++a;
            while (b >= a && row[size_t(b) * bpt] == 0) --b;
            colLo[size_t(y - br.yMin)] = a;
            colHi[size_t(y - br.yMin)] = b;
        }
        fs.cols = {colLo.data(), colHi.data(), br.yMin, br.yMax};
    }
    IntRect touched;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= nv || ib >= nv || ic >= nv) continue;
        const Vertex<3>* v[3] = {&scratch[size_t(ia)], &scratch[size_t(ib)], &scratch[size_t(ic)]};
        const Vec2 m[3] = {maskPos[size_t(ia)], maskPos[size_t(ib)], maskPos[size_t(ic)]};
        t.scissor = TriangleScissor(v, m, lo, hi, brushSize, maskRect);
        if (t.scissor.empty()) continue;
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

// Above this size copying the channel out each draw would cost more than it saves.
constexpr size_t kStampPlaneTexels = 128 * 128;

template <eng::FilterMode F>
struct StampFs {
    eng::raster::Sampler tex;
    int channel;
    [[gnu::always_inline]] void operator()(uint8_t* dst, const float* v) const {
        if (*dst == 255) return;  // stamps overlap a lot; a full texel stays full
        eng::raster::WriteR8<eng::BlendMode::Max>(dst, eng::raster::SampleChannel<F>(tex, v[0], v[1], channel), 1);
    }
    void IndexedSpan(uint8_t* dst, int first, int count, const float* var, const float* step) const {
#if defined(__SSE2__)
        if (tex.valid()) {
            const StampFs self = *this;  // a local copy stays in registers across texel stores
            ForFour<2>(dst, first, count, var, step, self, [&self](uint8_t* d, const __m128* v) {
                four::WriteMax(d, four::Sample<F>(self.tex, v[0], v[1], self.channel));
            });
            return;
        }
#endif
        eng::raster::IndexedSpanR8Max<2>(dst, first, count, var, step, *this);
    }
};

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
        const size_t bpt = size_t(sampler.bpt);
        const uint8_t* src = sampler.data + channel;
        for (size_t i = 0; i < texels; ++i) plane[i] = src[i * bpt];
        sampler.data = plane.data();
        sampler.bpt = 1;
        channel = 0;
    }
    const bool point = !stampTexture || stampTexture->filterMode == eng::FilterMode::Point;
    const IntRect touched = point ? eng::raster::DrawMesh<2>(t, stamps, vs, StampFs<eng::FilterMode::Point>{sampler, channel})
                                  : eng::raster::DrawMesh<2>(t, stamps, vs, StampFs<eng::FilterMode::Bilinear>{sampler, channel});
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
