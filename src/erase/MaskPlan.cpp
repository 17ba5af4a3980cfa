#include "erase/MaskPlan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"
#include "erase/BrushRows.h"
#include "erase/MaxSpan.h"
#include "erase/RowKernels.h"

namespace scr {

using eng::IntRect;
using eng::Vec2;
using eng::Vec4;

void ColumnTableStore::Build(std::vector<int32_t> tap, std::vector<uint8_t> weight, std::vector<uint8_t> keep,
                             int brushWidth, int reach) {
    tap_ = std::move(tap), weight_ = std::move(weight), keep_ = std::move(keep);
    const int width = int(tap_.size());
    // Columns left alone take a kept neighbour's tap (weight 0): their lanes still read
    // inside the row, and the taps stay non-decreasing.
    int firstKept = -1;
    for (int x = 0, last = -1; x < width; ++x) {
        if (keep_[size_t(x)]) {
            if (firstKept < 0) firstKept = x;
            last = x;
        } else {
            tap_[size_t(x)] = last >= 0 ? tap_[size_t(last)] : 0;
            weight_[size_t(x)] = 0;
        }
    }
    for (int x = 0; x < firstKept; ++x) tap_[size_t(x)] = tap_[size_t(firstKept)];
    const int groups = width / 16;
    base_.assign(size_t(groups), 0);
    windows_.assign(size_t(groups), 0);
    shuffle_.assign(size_t(groups) * rows::kMaxWindows * 32, 0x80);
    for (int g = 0; g < groups; ++g) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int l = 0; l < 16; ++l)
            if (keep_[size_t(g * 16 + l)])
                lo = std::min(lo, tap_[size_t(g * 16 + l)]), hi = std::max(hi, tap_[size_t(g * 16 + l)]);
        if (lo > hi) continue;  // nothing to write: texel by texel costs sixteen looks
        const int windows = (hi + reach - lo + 1 + 15) / 16;
        if (windows > rows::kMaxWindows || lo + 16 * windows > brushWidth) continue;
        base_[size_t(g)] = lo;
        windows_[size_t(g)] = uint8_t(windows);
        uint8_t* sh = shuffle_.data() + size_t(g) * rows::kMaxWindows * 32;
        for (int l = 0; l < 16; ++l) {
            if (!keep_[size_t(g * 16 + l)]) continue;
            const int d = tap_[size_t(g * 16 + l)] - lo;
            sh[(d / 16) * 32 + l] = uint8_t(d % 16);
            if (reach) sh[((d + 1) / 16) * 32 + 16 + l] = uint8_t((d + 1) % 16);
        }
    }
    table_ = {width, tap_.data(), weight_.data(), keep_.data(), groups, base_.data(), windows_.data(), shuffle_.data()};
}

namespace {

// How reads at one axis of the brush come out, in the units where their rounding steps
// are one apart: for point reads the tap is floor(G), for bilinear reads tap * 256 +
// weight is floor(G + 1/2), G clamped to the texture in both. `scale` and `offset` take the
// clip coordinate c to G: the reference reads at (c + 1) / 2 * size (less half a texel
// for bilinear), whose every step after c + 1 is exact for a power-of-two size.
struct Axis {
    bool bilinear = false;
    int size = 0;
    double scale = 0, offset = 0;
    int64_t top = 0;  // the largest value: the last texel

    Axis(bool b, int texels) : bilinear(b), size(texels) {
        scale = bilinear ? 128.0 * texels : texels / 2.0;
        offset = bilinear ? 128.0 * texels - 128.0 : texels / 2.0;
        top = bilinear ? int64_t(256) * (texels - 1) : texels - 1;
    }
    double G(double clip) const { return clip * scale + offset; }
    // The value at G, and how far G lies from the nearest rounding step.
    int64_t Value(double g) const {
        const double h = bilinear ? g + 0.5 : g;
        if (!(h >= 0)) return 0;
        return std::min<int64_t>(top, int64_t(std::floor(std::min(h, double(top) + 1))));
    }
    double Margin(double g) const {
        const double h = bilinear ? g + 0.5 : g;
        if (h < 1) return 1 - h;  // below the first step (clamped to texel 0)
        if (h > double(top)) return h - double(top);
        return std::min(h - std::floor(h), std::ceil(h) - h);
    }
    // A bound on how far the reference's float reads along a span (var + step * k for k in
    // [0, n), then + 1) stray from that line's real values, in G units: three roundings,
    // each at most 2^-24 of its result, and for bilinear the rounding of weight + 1/2.
    double Slack(float var, float step, int n) const {
        const double a = std::fabs(double(step)) * double(std::max(0, n - 1)), v = std::fabs(double(var));
        constexpr double k2m24 = 1.0 / 16777216.0, k2m15 = 1.0 / 32768.0;
        return scale * (3 * a + 2 * v + 1) * k2m24 * 1.01 + (bilinear ? k2m15 : 0.0) + 1e-6;
    }
};

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Records every indexed span the rasterizer gives for a triangle, instead of drawing it.
struct Recorder {
    std::vector<int>* rows;  // y, column, first, count per span, then its six floats in `values`
    std::vector<float>* values;
    const uint8_t* base;
    int width;
    bool* perTexel;  // set when a span comes texel by texel (perspective): no plan then
    void operator()(uint8_t*, const float*) const { *perTexel = true; }
    void IndexedSpan(uint8_t* p, int first, int count, const float* var, const float* step) const {
        const size_t at = size_t(p - base);
        rows->insert(rows->end(), {int(at / size_t(width)), int(at % size_t(width)), first, count});
        values->insert(values->end(), {var[0], var[1], var[2], step[0], step[1], step[2]});
    }
};

// Least squares a + b * px + c * py over the vertices' mask positions; false if they lie
// on a line.
bool Fit(const std::vector<Vec2>& pos, const std::vector<double>& value, double out[3]) {
    double m[3][3] = {}, r[3] = {};
    for (size_t i = 0; i < pos.size(); ++i) {
        const double row[3] = {1.0, double(pos[i].x), double(pos[i].y)};
        for (int a = 0; a < 3; ++a) {
            r[a] += row[a] * value[i];
            for (int b = 0; b < 3; ++b) m[a][b] += row[a] * row[b];
        }
    }
    const auto det3 = [](const double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const double d = det3(m);
    if (!(std::fabs(d) > 1e-9 * std::max(1.0, m[1][1] * m[2][2]))) return false;
    for (int k = 0; k < 3; ++k) {
        double q[3][3];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) q[a][b] = b == k ? r[a] : m[a][b];
        out[k] = det3(q) / d;
    }
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

}  // namespace

bool MaskPlan::Key::operator==(const Key& o) const {
    return mesh == o.mesh && meshVersion == o.meshVersion && std::memcmp(&mvp, &o.mvp, sizeof mvp) == 0 &&
           maskW == o.maskW && maskH == o.maskH && brushW == o.brushW && brushH == o.brushH && filter == o.filter;
}

bool MaskPlan::SameMesh(const eng::Mesh& mesh) const {
    const auto same = [](const auto& a, const auto& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
    };
    return same(mesh.vertices(), vertices_) && same(mesh.uv(), uvs_) && same(mesh.triangles(), triangles_);
}

bool MaskPlan::Update(eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp, const eng::Texture& brush,
                      const IntRect& brushRect, IntRect& touched) {
    if (brush.format() != eng::TextureFormat::R8 || mask.format() != eng::TextureFormat::R8) return false;
    Key k;
    k.mesh = &mesh, k.meshVersion = mesh.version(), k.mvp = mvp;
    k.maskW = mask.width(), k.maskH = mask.height(), k.brushW = brush.width(), k.brushH = brush.height();
    k.filter = brush.filterMode;
    if (!(built_ && k == key_)) {
        Key other = key_;
        other.mesh = k.mesh, other.meshVersion = k.meshVersion;
        if (built_ && other == k && SameMesh(mesh)) {
            key_ = k;  // the same geometry again (a mask initialised anew makes a new mesh)
        } else if (k == pending_) {
            Build(k, mask, mesh, mvp, brush);
        } else {
            // Seen once: a mesh or matrix that changes every frame never pays for a plan.
            pending_ = k;
            stats_.usable = false;
            return false;
        }
    }
    stats_.usable = usable_;
    if (!usable_) return false;
    const IntRect br = brushRect.Intersect(brush.fullRect());
    touched = br.empty()                              ? IntRect{}
              : key_.filter == eng::FilterMode::Point ? Run<eng::FilterMode::Point>(mask, brush, br)
                                                      : Run<eng::FilterMode::Bilinear>(mask, brush, br);
    return true;
}

void MaskPlan::Build(const Key& key, eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp,
                     const eng::Texture& brush) {
    built_ = true, usable_ = false, key_ = key, pending_ = {};
    vertices_ = mesh.vertices(), uvs_ = mesh.uv(), triangles_ = mesh.triangles();
    spans_.clear(), rows_.clear(), runs_.clear(), blocks_.clear(), exceptions_.clear(), straightFrom_.clear(),
        columnTap_.clear();
    rowTap_.clear(), rowWeight_.clear(), rowSearch_.clear(), loneFirst_.clear(), loneLast_.clear();
    anyLone_ = false;
    ++stats_.builds;
    stats_.spans = stats_.tableSpans = stats_.checked = stats_.exceptions = 0;
    const int W = key.maskW, H = key.maskH, fw = key.brushW, fh = key.brushH;
    if (!PowerOfTwo(fw) || !PowerOfTwo(fh) || W <= 0 || H <= 0) return;

    // The vertices as the "uv-space-mask" kernel takes them.
    const int nv = mesh.vertexCount();
    std::vector<eng::raster::Vertex<3>> verts(static_cast<size_t>(nv));
    std::vector<Vec2> maskPos(static_cast<size_t>(nv));
    std::vector<double> clipX(static_cast<size_t>(nv)), clipY(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i) {
        const Vec2 uv = mesh.uv()[size_t(i)];
        auto& out = verts[size_t(i)];
        out.clip = Vec4(uv.x * 2 - 1, uv.y * 2 - 1, 0, 1);
        const Vec4 p = mvp * Vec4(mesh.vertices()[size_t(i)], 1);
        out.var[0] = p.x, out.var[1] = p.y, out.var[2] = p.w;
        // Orthographic views only: w = 1 everywhere keeps every span's reads affine.
        if (p.w != 1.0f || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
        maskPos[size_t(i)] = Vec2(uv.x * float(W), uv.y * float(H));
        clipX[size_t(i)] = p.x, clipY[size_t(i)] = p.y;
    }

    // Every span of the mesh, from the rasterizer itself.
    std::vector<int> at;
    std::vector<float> values;
    bool perTexel = false;
    eng::raster::Target t = eng::raster::TargetOf(mask);
    Recorder rec{&at, &values, t.pixels, W, &perTexel};
    const auto& tris = mesh.triangles();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
        eng::raster::DrawTriangle<3>(t, verts[size_t(a)], verts[size_t(b)], verts[size_t(c)], rec);
    }
    if (perTexel) return;
    spans_.resize(at.size() / 4);
    for (size_t s = 0; s < spans_.size(); ++s) {
        Span& sp = spans_[s];
        if (at[4 * s + 2] != 0) return;  // unscissored spans start at their own first texel
        sp.y = at[4 * s], sp.lo = at[4 * s + 1], sp.n = at[4 * s + 3];
        std::copy_n(values.begin() + ptrdiff_t(6 * s), 3, sp.var);
        std::copy_n(values.begin() + ptrdiff_t(6 * s + 3), 3, sp.step);
    }
    usable_ = true;
    stats_.spans = int(spans_.size());

    // One affine map for the whole mesh, split into an x part (by column) and a y part
    // (by row) at the mask's middle; each span is then held to it.
    const bool bilinear = key.filter != eng::FilterMode::Point;
    const Axis ax(bilinear, fw), ay(bilinear, fh);
    const auto sampler = eng::raster::Sampler::Of(&brush);
    // The reference kernel's own reads at texel k of a span, one value per axis (bilinear:
    // tap * 256 + weight), by its very operations.
    const auto readOf = [&](const Span& sp, int k, int64_t& qx, int64_t& qy) {
        float v[3], u, t;
        eng::raster::IndexedVar<3>(v, sp.var, sp.step, k);
        ClipPos{}(v, u, t);
        if (bilinear) {
            const float px = eng::raster::TapPos<eng::FilterMode::Bilinear>(u, sampler.fw);
            const float py = eng::raster::TapPos<eng::FilterMode::Bilinear>(t, sampler.fh);
            const int x0 = int(px), y0 = int(py);
            qx = int64_t(x0) * 256 + int((px - float(x0)) * 256.0f + 0.5f);
            qy = int64_t(y0) * 256 + int((py - float(y0)) * 256.0f + 0.5f);
        } else {
            qx = int(eng::raster::TapPos<eng::FilterMode::Point>(u, sampler.fw));
            qy = int(eng::raster::TapPos<eng::FilterMode::Point>(t, sampler.fh));
        }
    };
    const auto tapOf = [&](int64_t q) { return int32_t(bilinear ? q >> 8 : q); };
    const auto weightOf = [&](int64_t q) { return uint8_t(bilinear ? q & 255 : 0); };
    double fx[3], fy[3];
    const bool fitted = Fit(maskPos, clipX, fx) && Fit(maskPos, clipY, fy) && fx[1] > 0 && fy[2] != 0;
    const auto gx = [&](int x) { return ax.G(fx[0] + fx[1] * (x + 0.5) + fx[2] * (H * 0.5)); };
    const auto gy = [&](int y) { return ay.G(fy[0] + fy[1] * (W * 0.5) + fy[2] * (y + 0.5)); };
    std::vector<int64_t> colValue(static_cast<size_t>(W), 0), spanRow(spans_.size(), 0);
    std::vector<double> colMargin(static_cast<size_t>(W), -1), spanStray(spans_.size(), 0);
    rowTap_.assign(size_t(H), 0), rowWeight_.assign(size_t(H), 0), rowSearch_.assign(size_t(H), 0);
    if (fitted) {
        for (int x = 0; x < W; ++x) {
            colValue[size_t(x)] = ax.Value(gx(x));
            colMargin[size_t(x)] = ax.Margin(gx(x));
        }
        for (int y = 0; y < H; ++y) {
            const int64_t v = ay.Value(gy(y));
            rowSearch_[size_t(y)] = rowTap_[size_t(y)] = tapOf(v), rowWeight_[size_t(y)] = weightOf(v);
        }
    }
    // A span reads through the tables when
    // - its row's read is one read all along it: the reads' rows are monotone along a span,
    //   so equal ends prove it (and the map's row is at most one texel off, for the search);
    // - its column reads stay within `cap` of the map's, so they round alike wherever the
    //   map keeps clear of a rounding step by more than that (the columns that do not are
    //   checked one by one below).
    constexpr double cap = 0.05;
    for (size_t i = 0; i < spans_.size(); ++i) {
        Span& sp = spans_[i];
        sp.table = false;
        sp.g = ax.G(double(sp.var[0])), sp.dg = ax.scale * double(sp.step[0]);
        if (!fitted) continue;
        const int last = sp.n - 1;
        int64_t qx0, qy0, qx1, qy1;
        readOf(sp, 0, qx0, qy0);
        readOf(sp, last, qx1, qy1);
        const double dx = std::max(std::fabs(ax.G(double(sp.var[0])) - gx(sp.lo)),
                                   std::fabs(ax.G(double(sp.var[0]) + double(sp.step[0]) * last) - gx(sp.lo + last)));
        spanStray[i] = dx + ax.Slack(sp.var[0], sp.step[0], sp.n);
        spanRow[i] = qy0;
        sp.table = qy0 == qy1 && std::abs(tapOf(qy0) - rowSearch_[size_t(sp.y)]) <= 1 && spanStray[i] <= cap;
    }

    // Spans by row (they come triangle by triangle): table ones first, by column.
    std::vector<int> start(static_cast<size_t>(H) + 1, 0);
    for (const Span& sp : spans_) ++start[size_t(sp.y) + 1];
    for (int y = 0; y < H; ++y) start[size_t(y) + 1] += start[size_t(y)];
    std::vector<int> order(spans_.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < spans_.size(); ++i) order[size_t(fill[size_t(spans_[i].y)]++)] = int(i);
    }
    // A row reads one brush row (pair) for all its table spans: those that read another
    // are read texel by texel.
    for (int y = 0; y < H; ++y) {
        bool have = false;
        for (int k = start[size_t(y)]; k < start[size_t(y) + 1]; ++k) {
            const int i = order[size_t(k)];
            if (!spans_[size_t(i)].table) continue;
            if (!have) {
                rowTap_[size_t(y)] = tapOf(spanRow[size_t(i)]), rowWeight_[size_t(y)] = weightOf(spanRow[size_t(i)]);
                have = true;
            } else if (tapOf(spanRow[size_t(i)]) != rowTap_[size_t(y)] ||
                       weightOf(spanRow[size_t(i)]) != rowWeight_[size_t(y)]) {
                spans_[size_t(i)].table = false;
            }
        }
    }
    double columnStray = 0;
    for (size_t i = 0; i < spans_.size(); ++i)
        if (spans_[i].table) columnStray = std::max(columnStray, spanStray[i]), ++stats_.tableSpans;

    // Columns the map does not keep clear of a rounding step (by the largest stray of a
    // table span), and bilinear reads of the last brush column: held only if every table
    // span over them reads them alike, as checked read by read.
    std::vector<int> doubtful;
    for (int x = 0; x < W; ++x)
        if (!(colMargin[size_t(x)] > columnStray) || (bilinear && colValue[size_t(x)] >= ax.top)) doubtful.push_back(x);
    stats_.checked = int(doubtful.size());
    constexpr int64_t kUnseen = -1, kDisagree = -2;
    std::vector<int64_t> agreed(doubtful.size(), kUnseen);
    for (const Span& sp : spans_) {
        if (!sp.table) continue;
        for (auto d = std::lower_bound(doubtful.begin(), doubtful.end(), sp.lo);
             d != doubtful.end() && *d < sp.lo + sp.n; ++d) {
            int64_t& a = agreed[size_t(d - doubtful.begin())];
            if (a == kDisagree) continue;
            int64_t qx, qy;
            readOf(sp, *d - sp.lo, qx, qy);
            a = a == kUnseen || a == qx ? qx : kDisagree;
        }
    }
    std::vector<uint8_t> keep(static_cast<size_t>(W), fitted ? 0xFF : 0);
    for (size_t k = 0; k < doubtful.size(); ++k) {
        const int x = doubtful[k];
        const int64_t a = agreed[k];
        if (a >= 0 && !(bilinear && a >= ax.top))
            colValue[size_t(x)] = a;
        else
            keep[size_t(x)] = 0;
    }
    std::vector<int32_t> colTap(static_cast<size_t>(W));
    std::vector<uint8_t> colWeight(static_cast<size_t>(W));
    columnTap_.assign(size_t(W), 0);
    for (int x = 0; x < W; ++x) {
        colTap[size_t(x)] = tapOf(colValue[size_t(x)]), colWeight[size_t(x)] = weightOf(colValue[size_t(x)]);
        columnTap_[size_t(x)] = fitted ? tapOf(ax.Value(gx(x))) : 0;
        if (!keep[size_t(x)]) exceptions_.push_back(x);
    }
    stats_.exceptions = int(exceptions_.size());
    columns_.Build(colTap, colWeight, keep, fw, bilinear ? 1 : 0);
    const auto& taps = columns_.taps();
    straightFrom_.assign(size_t(W), INT_MAX);
    for (int x = 0; x < W; ++x) {
        if (!keep[size_t(x)]) continue;
        const bool joins = x > 0 && keep[size_t(x - 1)] && taps[size_t(x)] == taps[size_t(x - 1)] + 1 &&
                           colWeight[size_t(x)] == colWeight[size_t(x - 1)];
        straightFrom_[size_t(x)] = joins ? straightFrom_[size_t(x - 1)] : x;
    }
    rowsRise_ = !fitted || fy[2] > 0;

    // Rows: table spans first, by column, merged into runs; the others after them.
    std::vector<Span> sorted;
    sorted.reserve(spans_.size());
    rows_.assign(size_t(H), Row{});
    loneFirst_.assign(size_t(fh), INT_MAX), loneLast_.assign(size_t(fh), INT_MIN);
    const int reach = bilinear ? 1 : 0;
    for (int y = 0; y < H; ++y) {
        Row& row = rows_[size_t(y)];
        row.spanBegin = int(sorted.size());
        for (int k = start[size_t(y)]; k < start[size_t(y) + 1]; ++k)
            if (spans_[size_t(order[size_t(k)])].table) sorted.push_back(spans_[size_t(order[size_t(k)])]);
        std::sort(sorted.begin() + row.spanBegin, sorted.end(),
                  [](const Span& a, const Span& b) { return a.lo < b.lo; });
        row.tableEnd = int(sorted.size());
        row.runBegin = int(runs_.size());
        for (int k = row.spanBegin; k < row.tableEnd; ++k) {
            const Span& sp = sorted[size_t(k)];
            if (runs_.size() > size_t(row.runBegin) && sp.lo <= runs_.back().hi)
                runs_.back().hi = std::max(runs_.back().hi, sp.lo + sp.n);
            else
                runs_.push_back({sp.lo, sp.lo + sp.n});
        }
        row.runEnd = int(runs_.size());
        for (int k = start[size_t(y)]; k < start[size_t(y) + 1]; ++k) {
            const Span& sp = spans_[size_t(order[size_t(k)])];
            if (sp.table) continue;
            sorted.push_back(sp);
            // The brush rows a span read texel by texel can reach: its reads' rows are
            // monotone along it, so its ends bound them.
            int64_t qx, q0, q1;
            readOf(sp, 0, qx, q0);
            readOf(sp, sp.n - 1, qx, q1);
            const int a = tapOf(std::min(q0, q1)), b = std::min(fh - 1, tapOf(std::max(q0, q1)) + reach);
            for (int r = a; r <= b; ++r)
                loneFirst_[size_t(r)] = std::min(loneFirst_[size_t(r)], y),
                loneLast_[size_t(r)] = std::max(loneLast_[size_t(r)], y);
            anyLone_ = true;
        }
        row.spanEnd = int(sorted.size());
    }
    spans_.swap(sorted);
    // Blocks of rows with the same runs, for the kernels to take at once.
    const auto sameRuns = [&](const Row& a, const Row& b) {
        if (a.runEnd - a.runBegin != b.runEnd - b.runBegin) return false;
        for (int i = 0; i < a.runEnd - a.runBegin; ++i)
            if (runs_[size_t(a.runBegin + i)].lo != runs_[size_t(b.runBegin + i)].lo ||
                runs_[size_t(a.runBegin + i)].hi != runs_[size_t(b.runBegin + i)].hi)
                return false;
        return true;
    };
    for (int y = 0; y < H; ++y) {
        if (blocks_.empty() || !sameRuns(rows_[size_t(blocks_.back().first)], rows_[size_t(y)]))
            blocks_.push_back({y, y + 1});
        else
            blocks_.back().end = y + 1;
    }
}

template <eng::FilterMode F>
IntRect MaskPlan::Run(eng::RenderTexture& mask, const eng::Texture& brush, const IntRect& br) {
    constexpr bool bilinear = F != eng::FilterMode::Point;
    constexpr int reach = bilinear ? 1 : 0;
    const int W = key_.maskW, H = key_.maskH, fw = key_.brushW, fh = key_.brushH;
    const rows::Level& kernels = rows::InUse();
    const rows::ColumnTable& table = columns_.table();
    const int32_t* tap = table.tap;
    const auto sampler = eng::raster::Sampler::Of(&brush);
    const uint8_t* brushData = brush.data();
    uint8_t* maskData = mask.data();

    // Columns and rows whose table reads can see the stamps, one more each way: a column
    // the table leaves alone reads at most one texel off the table's read.
    const int lowCol = br.xMin - reach - 1, highCol = br.xMax;
    const int cA = int(std::lower_bound(columnTap_.begin(), columnTap_.end(), lowCol) - columnTap_.begin());
    const int cB = int(std::upper_bound(columnTap_.begin(), columnTap_.end(), highCol) - columnTap_.begin());
    int rA = 0, rB = 0;
    const int lowRow = br.yMin - reach - 1, highRow = br.yMax;
    if (stats_.tableSpans == 0) {
        // No table rows: only the index of the others below.
    } else if (rowsRise_) {
        rA = int(std::lower_bound(rowSearch_.begin(), rowSearch_.end(), lowRow) - rowSearch_.begin());
        rB = int(std::upper_bound(rowSearch_.begin(), rowSearch_.end(), highRow) - rowSearch_.begin());
    } else {
        rA = int(std::lower_bound(rowSearch_.begin(), rowSearch_.end(), highRow, std::greater<int>()) -
                 rowSearch_.begin());
        rB = int(std::upper_bound(rowSearch_.begin(), rowSearch_.end(), lowRow, std::greater<int>()) -
                 rowSearch_.begin());
    }
    int first = rA, end = rB;
    if (anyLone_) {
        for (int r = std::max(0, br.yMin - reach); r <= std::min(fh - 1, br.yMax); ++r) {
            if (loneFirst_[size_t(r)] > loneLast_[size_t(r)]) continue;
            if (first >= end) first = loneFirst_[size_t(r)], end = loneLast_[size_t(r)] + 1;
            first = std::min(first, loneFirst_[size_t(r)]), end = std::max(end, loneLast_[size_t(r)] + 1);
        }
    }
    first = std::max(first, 0), end = std::min(end, H);
    const PlaneRuns* runs = nullptr;  // the brush's rows, for spans read texel by texel
    int x0 = INT_MAX, x1 = INT_MIN, y0 = INT_MAX, y1 = INT_MIN;
    const auto exact = [&](uint8_t* dst, const Span& sp, int from, int count, const PlaneRuns* known) {
        MaxSpan<3, F>(dst + from, from - sp.lo, count, sp.var, sp.step, sampler, 0, known, ClipPos{});
    };
    // What the brush rows hold, for straight bilinear rows: worked out once for all masks of
    // a frame, as BrushRuns.
    const BrushRows* brushRows = nullptr;
    if constexpr (bilinear) {
        thread_local BrushRows summary;
        thread_local BrushKey built;
        if (built.Changed(brush, br)) summary.Build(brushData, fw, fh, br);
        brushRows = &summary;
    }
    // Table rows: one kernel call a run of a block of rows.
    const int tFirst = std::max(first, rA), tEnd = std::min(end, rB);
    const bool anyExceptions = !exceptions_.empty();
    auto block =
        std::upper_bound(blocks_.begin(), blocks_.end(), tFirst, [](int y, const Block& b) { return y < b.first; });
    if (block != blocks_.begin()) --block;
    for (; block != blocks_.end() && block->first < tEnd; ++block) {
        const int ya = std::max(block->first, tFirst), yb = std::min(block->end, tEnd);
        const Row& head = rows_[size_t(block->first)];
        if (ya >= yb || head.runBegin == head.runEnd) continue;
        rows::MaskRows mr;
        mr.dst = maskData + size_t(ya) * size_t(W), mr.dstStride = W;
        mr.brush = brushData, mr.brushStride = fw, mr.brushRows = fh;
        mr.rowTap = rowTap_.data() + ya, mr.rowWeight = rowWeight_.data() + ya, mr.count = yb - ya;
        if (brushRows)
            mr.known = brushRows->Pairs(), mr.knownFrom = brushRows->PairsFrom(), mr.knownTo = brushRows->PairsTo();
        for (int i = head.runBegin; i < head.runEnd; ++i) {
            const int p = std::max(runs_[size_t(i)].lo, cA), q = std::min(runs_[size_t(i)].hi, cB);
            if (p >= q) continue;
            const bool straight = straightFrom_[size_t(q - 1)] <= p;
            if constexpr (bilinear) {
                if (straight)
                    kernels.straightBilinear(mr, p, q, tap[p], table.weight[p]);
                else
                    kernels.tableBilinear(mr, table, p, q);
            } else {
                if (straight)
                    kernels.straightPoint(mr, p, q, tap[p]);
                else
                    kernels.tablePoint(mr, table, p, q);
            }
            x0 = std::min(x0, p), x1 = std::max(x1, q), y0 = std::min(y0, ya), y1 = std::max(y1, yb);
            if (!anyExceptions) continue;
            // Columns the table leaves alone, read by every table span over them.
            const auto e0 = std::lower_bound(exceptions_.begin(), exceptions_.end(), p);
            for (int y = ya; y < yb; ++y) {
                const Row& row = rows_[size_t(y)];
                uint8_t* dst = maskData + size_t(y) * size_t(W);
                for (auto e = e0; e != exceptions_.end() && *e < q; ++e)
                    for (int s = row.spanBegin; s < row.tableEnd; ++s) {
                        const Span& sp = spans_[size_t(s)];
                        if (*e >= sp.lo && *e < sp.lo + sp.n) exact(dst, sp, *e, 1, nullptr);
                    }
            }
        }
    }
    // The other spans, texel by texel, cut to the texels whose column reads can reach the
    // stamps: by the span's read line, two texels more each way, which is far more than the
    // reads' rounding strays from it.
    const double unit = bilinear ? 256.0 : 1.0, margin = 2 * unit;
    // Column reads at G read taps floor(G) (point) or floor((G + 1/2) / 256) (bilinear),
    // clamped: the G where the first and past the last tap that can see the stamps begin.
    const double gLow = br.xMin - reach <= 0 ? -1e30 : (br.xMin - reach) * unit - (bilinear ? 0.5 : 0.0) - margin;
    const double gHigh = br.xMax >= fw - 1 ? 1e30 : br.xMax * unit - (bilinear ? 0.5 : 0.0) + margin;
    for (int y = anyLone_ ? first : end; y < end; ++y) {
        const Row& row = rows_[size_t(y)];
        uint8_t* dst = maskData + size_t(y) * size_t(W);
        for (int s = row.tableEnd; s < row.spanEnd; ++s) {
            const Span& sp = spans_[size_t(s)];
            int from = 0, to = sp.n;
            if (sp.dg != 0) {
                double a = (gLow - sp.g) / sp.dg, b = (gHigh - sp.g) / sp.dg;
                if (a > b) std::swap(a, b);
                from = a <= 0 ? 0 : (a >= sp.n ? sp.n : int(a));
                to = b >= sp.n ? sp.n : (b <= 0 ? 0 : int(b) + 1);
            } else if (sp.g < gLow || sp.g > gHigh) {
                continue;
            }
            if (from >= to) continue;
            if (!runs) runs = &BrushRuns(brush, br);
            exact(dst, sp, sp.lo + from, to - from, runs);
            x0 = std::min(x0, sp.lo + from), x1 = std::max(x1, sp.lo + to), y0 = std::min(y0, y),
            y1 = std::max(y1, y + 1);
        }
    }
    return x0 < x1 ? IntRect{x0, y0, x1, y1} : IntRect{};
}

template IntRect MaskPlan::Run<eng::FilterMode::Point>(eng::RenderTexture&, const eng::Texture&, const IntRect&);
template IntRect MaskPlan::Run<eng::FilterMode::Bilinear>(eng::RenderTexture&, const eng::Texture&, const IntRect&);

}  // namespace scr
