// Raster: the software rasterizer's templated core, for writing shader kernels.
//
// A draw runs a vertex functor over the mesh's vertices and a fragment functor over the
// covered texels, both inlined into the loops:
//     struct Vs { Mat4 mvp; const Mesh* m;
//         void operator()(int i, eng::raster::Vertex<2>& out) const {
//             out.clip = mvp * Vec4(m->vertices()[i], 1); out.var[0] = m->uv()[i].x; ... } };
//     struct Fs { void operator()(uint8_t* texel, const float* var) const { ... } };
//     IntRect touched = eng::raster::DrawMesh<2>(target, mesh, Vs{...}, Fs{...});
//
// Conventions: clip space is [-1, 1] in x and y; clip x = -1 is texel column 0 and clip
// y = -1 is row 0 (the bottom row). Texel centres sit at half-integers. The fill rule is
// top-left: a texel whose centre lies exactly on an edge belongs to the triangle whose
// interior lies to its right or below, so triangles that share an edge write each texel
// once, with no gaps. Both windings are drawn (no culling). Triangles are clipped at
// w > 0 and at a guard band, so huge or behind-the-eye triangles are safe. Varyings are
// interpolated with perspective correction (affine when all w are equal).
// Fragment functors are copied for each triangle: keep any state they gather behind a
// pointer or reference, not in their own fields.
// A fragment functor may also offer a whole span at once, used for affine triangles:
//     void Span(uint8_t* texel, int count, float* var, const float* step) const;
// It must write exactly what `count` calls of operator() would, with var advanced by
// step after each texel (var is left undefined). spanKernels = false turns spans off,
// so tests can hold them to the texel-by-texel result.
// Or it may offer an indexed span, which then serves all its affine rows:
//     void IndexedSpan(uint8_t* texel, int first, int count, const float* var, const float* step) const;
// Texel i of the call (from 0) takes var + step * (first + i), `var` being the value at
// the row's own start: a scissored row costs only its visited texels and gets the same
// bytes as the unscissored one. Use IndexedVar for that sum, so every kernel agrees.
// A functor may also tell, before any value of a row is worked out, how many leading
// texels of a run would come out as they are whatever the values (a maximum blend over
// texels at the top already, say): count for all of them. It is asked first about the
// row's part of the triangle's box (within the scissor), and when all of that is settled
// the whole box row counts as touched; then about the span, whose settled head is left
// out of the indexed span:
//     int SettledPrefix(const uint8_t* texel, int count) const;
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace eng::raster {

template <int N>
struct Vertex {
    Vec4 clip{0, 0, 0, 1};
    std::array<float, N> var{};
};

struct Target {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int bytesPerTexel = 4;
    // Optional scissor: when not empty only texels inside it are visited. Texels inside
    // get exactly the values an unscissored draw gives them (edge values are exact).
    IntRect scissor;
};

inline Target TargetOf(Texture& t) { return {t.data(), t.width(), t.height(), t.bytesPerTexel(), {}}; }

// Set only while nothing draws.
inline bool spanKernels = true;

template <class Frag>
concept HasSpan = requires(const Frag& f, uint8_t* p, float* var, const float* step) {
    f.Span(p, 1, var, step);
};

template <class Frag>
concept HasIndexedSpan = requires(const Frag& f, uint8_t* p, const float* var, const float* step) {
    f.IndexedSpan(p, 0, 1, var, step);
};

template <class Frag>
concept HasSettled = requires(const Frag& f, const uint8_t* p) {
    { f.SettledPrefix(p, 1) } -> std::convertible_to<int>;
};

// The values at texel `index` of an indexed span's row.
template <int N>
[[gnu::always_inline]] inline void IndexedVar(float* out, const float* var, const float* step, int index) {
    const float k = float(index);
    for (int i = 0; i < N; ++i) out[i] = var[i] + step[i] * k;
}

// The first texel from i on (up to count) below 255 in an R8 row.
inline int SkipFullR8(const uint8_t* p, int i, int count) {
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi8(char(0xFF));
    while (i + 16 <= count) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(q, full)));
        if (m != 0xFFFFu) return i + __builtin_ctz(~m);
        i += 16;
    }
    if (i < count && count >= 16) {
        // The tail as the row's last 16 texels, those before i left out.
        const int base = count - 16;
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + base));
        const unsigned below =
            ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(q, full))) & (0xFFFFu << (i - base)) & 0xFFFFu;
        return below ? base + __builtin_ctz(below) : count;
    }
#endif
    while (i < count && p[i] == 255) ++i;
    return i;
}

// An indexed span into R8 under a maximum blend: texels already at 255 cannot change, so
// long erased runs are passed over 16 at a time. texel(uint8_t*, const float* var) writes one.
template <int N, class F>
[[gnu::always_inline]] inline void IndexedSpanR8Max(uint8_t* dst, int first, int count, const float* var,
                                                    const float* step, const F& texel) {
    float v[N > 0 ? N : 1];
    for (int i = 0; i < count; ++i) {
        if (dst[i] == 255) {
            i = SkipFullR8(dst, i, count);
            if (i >= count) break;
        }
        IndexedVar<N>(v, var, step, first + i);
        texel(dst + i, static_cast<const float*>(v));
    }
}

namespace detail {

constexpr int kSubBits = 8;  // 1/256 texel precision

// std::llround (halves away from zero) without the library call, for |x| < 2^52: the
// guard band keeps positions far below that.
inline int64_t RoundHalfAway(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::llround(x);  // NaN and the huge
    const int64_t t = static_cast<int64_t>(x);                         // toward zero
    const double f = x - double(t);                                    // exact
    return t + (f >= 0.5) - (f <= -0.5);
}
constexpr float kSub = float(1 << kSubBits);

template <int N>
inline Vertex<N> Lerp(const Vertex<N>& a, const Vertex<N>& b, float t) {
    Vertex<N> r;
    r.clip = a.clip + (b.clip - a.clip) * t;
    for (int i = 0; i < N; ++i) r.var[i] = a.var[i] + (b.var[i] - a.var[i]) * t;
    return r;
}

// Signed distance to the clip planes used: w > eps and |x|,|y| <= guard * w.
template <int N>
inline float PlaneDist(const Vertex<N>& v, int plane, float guard) {
    const Vec4& c = v.clip;
    switch (plane) {
        case 0: return c.w - 1e-5f;
        case 1: return guard * c.w - c.x;
        case 2: return guard * c.w + c.x;
        case 3: return guard * c.w - c.y;
        default: return guard * c.w + c.y;
    }
}

// Guard band: positions within 64 targets' widths need no clipping.
constexpr float kGuardBand = 64.0f;
template <int N>
inline bool InsideGuardBand(const Vertex<N>& v) {
    for (int p = 0; p < 5; ++p)
        if (PlaneDist(v, p, kGuardBand) < 0) return false;
    return true;
}

// Where a vertex lands on the target in fixed point (1/256 texel); returns 1 / w.
inline float FixedPosition(const Target& t, const Vec4& clip, int64_t& X, int64_t& Y) {
    const float iw = 1.0f / clip.w;
    const float sx = (clip.x * iw + 1.0f) * 0.5f * float(t.width);
    const float sy = (clip.y * iw + 1.0f) * 0.5f * float(t.height);
    X = RoundHalfAway(double(sx) * kSub);
    Y = RoundHalfAway(double(sy) * kSub);
    return iw;
}

// Draws one screen-space triangle (already clipped). Positions in fixed point.
template <int N, class Frag>
inline IntRect Setup(const Target& t, const Vertex<N>* v[3], const Frag& fragIn) {
    // A local copy: texel writes cannot alias it, so its fields stay in registers.
    Frag frag = fragIn;
    int64_t X[3], Y[3];
    float invW[3];
    bool affine = true;
    for (int i = 0; i < 3; ++i) invW[i] = FixedPosition(t, v[i]->clip, X[i], Y[i]);
    if (invW[0] != invW[1] || invW[0] != invW[2]) affine = false;
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return {};
    int i0 = 0, i1 = 1, i2 = 2;
    if (area < 0) {  // make it counter-clockwise (y up)
        std::swap(i1, i2);
        area = -area;
    }
    const int64_t ax = X[i0], ay = Y[i0], bx = X[i1], by = Y[i1], cx = X[i2], cy = Y[i2];

    // Texel bounds: centres (x + 0.5) inside the fixed-point box.
    const int64_t half = 1 << (kSubBits - 1);
    const int64_t minX = std::min({ax, bx, cx}), maxX = std::max({ax, bx, cx});
    const int64_t minY = std::min({ay, by, cy}), maxY = std::max({ay, by, cy});
    int x0 = int(std::max<int64_t>(0, (minX - half + (1 << kSubBits) - 1) >> kSubBits));
    int x1 = int(std::min<int64_t>(t.width - 1, (maxX - half) >> kSubBits));
    int y0 = int(std::max<int64_t>(0, (minY - half + (1 << kSubBits) - 1) >> kSubBits));
    int y1 = int(std::min<int64_t>(t.height - 1, (maxY - half) >> kSubBits));
    // The scissor trims rows here and columns per span below: spans keep their own start,
    // so every visited texel gets exactly the value of an unscissored draw.
    if (!t.scissor.empty()) {
        y0 = std::max(y0, t.scissor.yMin);
        y1 = std::min(y1, t.scissor.yMax - 1);
        if (std::max(x0, t.scissor.xMin) > std::min(x1, t.scissor.xMax - 1)) return {};
    }
    if (x0 > x1 || y0 > y1) return {};

    // Edge e is opposite vertex e: E(p) = (q1 - q0) x (p - q0) over edges (b,c), (c,a), (a,b).
    const int64_t ex[3] = {cx - bx, ax - cx, bx - ax};  // dx of each edge
    const int64_t ey[3] = {cy - by, ay - cy, by - ay};  // dy
    const int64_t ox[3] = {bx, cx, ax}, oy[3] = {by, cy, ay};
    int64_t bias[3];
    for (int e = 0; e < 3; ++e) {
        // Top edge (horizontal, running -x in CCW) or left edge (running down): inclusive.
        const bool topLeft = ey[e] < 0 || (ey[e] == 0 && ex[e] < 0);
        bias[e] = topLeft ? 0 : -1;
    }
    const int64_t px0 = (int64_t(x0) << kSubBits) + half, py0 = (int64_t(y0) << kSubBits) + half;
    int64_t rowE[3];
    for (int e = 0; e < 3; ++e) rowE[e] = ex[e] * (py0 - oy[e]) - ey[e] * (px0 - ox[e]);
    const int64_t stepX[3] = {-ey[0] << kSubBits, -ey[1] << kSubBits, -ey[2] << kSubBits};
    const int64_t stepY[3] = {ex[0] << kSubBits, ex[1] << kSubBits, ex[2] << kSubBits};

    // Varyings relative to vertex a; with perspective they are divided by w.
    const Vertex<N>& va = *v[i0];
    const Vertex<N>& vb = *v[i1];
    const Vertex<N>& vc = *v[i2];
    const float wa = invW[i0], wb = invW[i1], wc = invW[i2];
    std::array<float, N> base, db, dc;
    for (int k = 0; k < N; ++k) {
        if (affine) {
            base[k] = va.var[k];
            db[k] = vb.var[k] - va.var[k];
            dc[k] = vc.var[k] - va.var[k];
        } else {
            base[k] = va.var[k] * wa;
            db[k] = vb.var[k] * wb - base[k];
            dc[k] = vc.var[k] * wc - base[k];
        }
    }
    const float dwb = wb - wa, dwc = wc - wa;
    const double invArea = 1.0 / double(area);
    // Per-texel steps of the interpolated values: barycentrics move by stepX / area.
    const float dlb = float(double(stepX[1]) * invArea), dlc = float(double(stepX[2]) * invArea);
    float stepVar[N > 0 ? N : 1], var[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) stepVar[k] = db[k] * dlb + dc[k] * dlc;
    const float stepW = dwb * dlb + dwc * dlc;
    IntRect touched{t.width, t.height, 0, 0};
    // The columns a row can cover: the triangle's box within the scissor.
    const int boxFrom = t.scissor.empty() ? x0 : std::max(x0, t.scissor.xMin);
    const int boxTo = t.scissor.empty() ? x1 : std::min(x1, t.scissor.xMax - 1);
    for (int y = y0; y <= y1; ++y, rowE[0] += stepY[0], rowE[1] += stepY[1], rowE[2] += stepY[2]) {
        if constexpr (HasSettled<Frag>) {
            // A row whose whole box is settled is passed over before its span is worked out.
            const uint8_t* row = t.pixels + (size_t(y) * size_t(t.width) + size_t(boxFrom)) * size_t(t.bytesPerTexel);
            if (frag.SettledPrefix(row, boxTo - boxFrom + 1) == boxTo - boxFrom + 1) {
                touched.xMin = std::min(touched.xMin, boxFrom);
                touched.xMax = std::max(touched.xMax, boxTo + 1);
                touched.yMin = std::min(touched.yMin, y);
                touched.yMax = std::max(touched.yMax, y + 1);
                continue;
            }
        }
        // The exact span of this row, from each edge's inequality E(x) + bias >= 0.
        int64_t lo = x0, hi = x1;
        bool empty = false;
        for (int e = 0; e < 3 && !empty; ++e) {
            const int64_t E = rowE[e] + bias[e], s = stepX[e];
            if (s > 0) {
                if (E < 0) lo = std::max(lo, x0 + (-E + s - 1) / s);
            } else if (s < 0) {
                if (E < 0)
                    empty = true;
                else
                    hi = std::min(hi, x0 + E / -s);
            } else if (E < 0) {
                empty = true;
            }
        }
        if (empty || lo > hi) continue;
        int64_t from = t.scissor.empty() ? lo : std::max<int64_t>(lo, t.scissor.xMin);
        const int64_t to = t.scissor.empty() ? hi : std::min<int64_t>(hi, t.scissor.xMax - 1);
        if (from > to) continue;
        touched.xMin = std::min(touched.xMin, int(from));
        touched.xMax = std::max(touched.xMax, int(to) + 1);
        touched.yMin = std::min(touched.yMin, y);
        touched.yMax = std::max(touched.yMax, y + 1);
        if constexpr (HasSettled<Frag>) {
            const uint8_t* row = t.pixels + (size_t(y) * size_t(t.width) + size_t(from)) * size_t(t.bytesPerTexel);
            const int n = int(to - from + 1), head = frag.SettledPrefix(row, n);
            if (head >= n) continue;
            from += head;
        }
        // Barycentric weights of b and c at the span start: edges opposite them are (c,a), (a,b).
        const float lb = float(double(rowE[1] + stepX[1] * (lo - x0)) * invArea);
        const float lc = float(double(rowE[2] + stepX[2] * (lo - x0)) * invArea);
        for (int k = 0; k < N; ++k) var[k] = base[k] + db[k] * lb + dc[k] * lc;
        uint8_t* p = t.pixels + (size_t(y) * size_t(t.width) + size_t(from)) * size_t(t.bytesPerTexel);
        const size_t bpt = size_t(t.bytesPerTexel);
        if (affine) {
            if constexpr (HasIndexedSpan<Frag>) {
                frag.IndexedSpan(p, int(from - lo), int(to - from + 1), static_cast<const float*>(var),
                                 static_cast<const float*>(stepVar));
                continue;
            }
            for (int64_t x = lo; x < from; ++x)
                for (int k = 0; k < N; ++k) var[k] += stepVar[k];
            if constexpr (HasSpan<Frag>) {
                if (spanKernels) {
                    frag.Span(p, int(to - from + 1), static_cast<float*>(var), static_cast<const float*>(stepVar));
                    continue;
                }
            }
            for (int64_t x = from; x <= to; ++x, p += bpt) {
                frag(p, static_cast<const float*>(var));
                for (int k = 0; k < N; ++k) var[k] += stepVar[k];
            }
        } else {
            float w = wa + dwb * lb + dwc * lc;
            float pv[N > 0 ? N : 1];
            for (int64_t x = lo; x < from; ++x) {
                for (int k = 0; k < N; ++k) var[k] += stepVar[k];
                w += stepW;
            }
            for (int64_t x = from; x <= to; ++x, p += bpt) {
                const float iw = 1.0f / w;
                for (int k = 0; k < N; ++k) pv[k] = var[k] * iw;
                frag(p, static_cast<const float*>(pv));
                for (int k = 0; k < N; ++k) var[k] += stepVar[k];
                w += stepW;
            }
        }
    }
    return touched.empty() ? IntRect{} : touched;
}

}  // namespace detail

// Draws one clip-space triangle; returns the texels it touched.
template <int N, class Frag>
IntRect DrawTriangle(const Target& t, const Vertex<N>& a, const Vertex<N>& b, const Vertex<N>& c, Frag& frag) {
    if (!t.pixels || t.width <= 0 || t.height <= 0) return {};
    const float guard = detail::kGuardBand;
    if (detail::InsideGuardBand(a) && detail::InsideGuardBand(b) && detail::InsideGuardBand(c)) {
        const Vertex<N>* tri[3] = {&a, &b, &c};
        return detail::Setup<N>(t, tri, frag);
    }
    // Sutherland-Hodgman against the five planes; at most 8 vertices result.
    Vertex<N> bufA[9], bufB[9];
    int n = 3;
    bufA[0] = a;
    bufA[1] = b;
    bufA[2] = c;
    Vertex<N>* in = bufA;
    Vertex<N>* out = bufB;
    for (int p = 0; p < 5 && n >= 3; ++p) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Vertex<N>& s = in[i];
            const Vertex<N>& e = in[(i + 1) % n];
            const float ds = detail::PlaneDist(s, p, guard), de = detail::PlaneDist(e, p, guard);
            if (ds >= 0) out[m++] = s;
            if ((ds >= 0) != (de >= 0) && m < 9) out[m++] = detail::Lerp(s, e, ds / (ds - de));
        }
        n = m;
        std::swap(in, out);
    }
    IntRect touched;
    for (int i = 1; i + 1 < n; ++i) {
        const Vertex<N>* tri[3] = {&in[0], &in[i], &in[i + 1]};
        touched = touched.Union(detail::Setup<N>(t, tri, frag));
    }
    return touched;
}

// Transforms every vertex once, then draws the triangle list; returns the touched texels.
template <int N, class Vs, class Frag>
IntRect DrawMesh(const Target& t, const Mesh& mesh, const Vs& vs, Frag frag) {
    const int nv = mesh.vertexCount();
    const std::vector<int>& tris = mesh.triangles();
    if (nv == 0 || tris.size() < 3) return {};
    thread_local std::vector<Vertex<N>> scratch;
    scratch.resize(size_t(nv));
    for (int i = 0; i < nv; ++i) vs(i, scratch[size_t(i)]);
    IntRect touched;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= nv || ib >= nv || ic >= nv) continue;
        touched =
            touched.Union(DrawTriangle<N>(t, scratch[size_t(ia)], scratch[size_t(ib)], scratch[size_t(ic)], frag));
    }
    return touched;
}

}  // namespace eng::raster
