// MaskPlan: a mask update worked out once for a mesh and a view, then run as one pass of
// row kernels over the mask rows that can see this frame's stamps.
//
// The plan records, through the rasterizer itself, every span that drawing the mesh into
// the mask gives (row, columns, the read position at its start and its step), so its
// texels get exactly the reads of the reference kernel. For a mesh whose texels all map
// to the brush by one axis-aligned affine map (a sprite, unrotated), the reads of column
// x and row y depend on x and y alone: a column table (tap and weight per column) and a
// row table then give every texel's read. That is proved span by span, not assumed: a
// span's row reads are monotone along it, so equal reads at its ends hold for all of it;
// its column reads stay within a bound (float rounding, and its line's distance from the
// map's) of the map's, which fixes them wherever the map keeps clear of a rounding step
// by more; columns nearer a step are checked read by read and kept when every span over
// them reads them alike. What cannot be proved (such a column read differently by two
// spans, the slightly different maps of other triangles, rotated meshes) is read as the
// reference reads it, texel by texel.
//
//     MaskPlan plan;  // one per mask; it checks itself against mesh, matrix and sizes
//     if (!plan.Update(mask, mesh, mvp, brush, stampRect, touched)) ...triangle path...
//
// Traps: a plan is built on the second frame that sees the same mesh and matrix (a
// moving or deforming mesh keeps the triangle path); the brush must be R8 with power-of-
// two sizes and everything outside `stampRect` 0, as for UpdateMaskRegion.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTexture.h"
#include "erase/RowKernelTypes.h"

namespace scr {

// A column table and the storage behind it (RowKernelTypes.h), built from each column's
// tap, weight and keep flag.
class ColumnTableStore {
public:
    // taps non-decreasing where kept; `reach` 1 for bilinear reads (tap + 1 too), else 0.
    void Build(std::vector<int32_t> tap, std::vector<uint8_t> weight, std::vector<uint8_t> keep, int brushWidth,
               int reach);
    const rows::ColumnTable& table() const { return table_; }
    const std::vector<int32_t>& taps() const { return tap_; }

private:
    std::vector<int32_t> tap_, base_;
    std::vector<uint8_t> weight_, keep_, windows_, shuffle_;
    rows::ColumnTable table_;
};

class MaskPlan {
public:
    // Adds the brush to the mask, byte for byte as the "uv-space-mask" shader would; false
    // (nothing done) when there is no plan for this mesh and view yet or at all.
    bool Update(eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp, const eng::Texture& brush,
                const eng::IntRect& brushRect, eng::IntRect& touched);

    // What the plan holds, for tests and benchmarks.
    struct Stats {
        int builds = 0;       // plans built so far
        int spans = 0;        // spans of the mesh in the mask
        int tableSpans = 0;   // of which read through the tables
        int checked = 0;      // columns whose reads were checked one by one (near a rounding step)
        int exceptions = 0;   // of which the column table leaves to texel-by-texel reads
        bool usable = false;  // the current mesh and view have a plan
    };
    const Stats& stats() const { return stats_; }

private:
    struct Key {
        const eng::Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        eng::Mat4 mvp{0};
        int maskW = 0, maskH = 0, brushW = 0, brushH = 0;
        eng::FilterMode filter = eng::FilterMode::Point;
        bool operator==(const Key& o) const;
    };
    // One span the rasterizer gives: row y, columns [lo, lo + n), read values at lo and per
    // texel (texel k reads var + step * k, as an indexed span with first 0).
    struct Span {
        int y = 0, lo = 0, n = 0;
        float var[3] = {}, step[3] = {};
        bool table = false;
        // Where its column reads lie, as a real line in k: g + dg * k (in the units of the
        // reads' rounding steps, see MaskPlan.cpp's Axis), within far less than a texel.
        double g = 0, dg = 0;
    };
    struct Row {
        int spanBegin = 0, spanEnd = 0;  // its spans in `spans_`, table ones first, by column
        int tableEnd = 0;                // spans [spanBegin, tableEnd) are read through the tables
        int runBegin = 0, runEnd = 0;    // merged column runs of those, in `runs_`
    };
    struct ColumnRun {
        int lo = 0, hi = 0;  // columns [lo, hi)
    };
    // Rows [first, end) whose table runs are the same (those of row `first`).
    struct Block {
        int first = 0, end = 0;
    };

    bool SameMesh(const eng::Mesh& mesh) const;
    void Build(const Key& key, eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp,
               const eng::Texture& brush);
    template <eng::FilterMode F>
    eng::IntRect Run(eng::RenderTexture& mask, const eng::Texture& brush, const eng::IntRect& br);

    Key key_, pending_;
    bool built_ = false, usable_ = false;
    // The mesh as it was when the plan was built, to know it again in a new mesh object.
    std::vector<eng::Vec3> vertices_;
    std::vector<eng::Vec2> uvs_;
    std::vector<int> triangles_;

    std::vector<Span> spans_;
    std::vector<Row> rows_;
    std::vector<ColumnRun> runs_;
    std::vector<Block> blocks_;
    ColumnTableStore columns_;
    std::vector<int32_t> columnTap_;     // per mask column: the map's tap, monotone, at most one off the table's
    std::vector<int32_t> rowTap_;        // per mask row: brush row its table spans read (bilinear: and the next)
    std::vector<uint8_t> rowWeight_;     // per mask row: bilinear weight of the next row
    std::vector<int32_t> rowSearch_;     // per mask row: the map's row read, monotone, at most one off rowTap_
    std::vector<int32_t> exceptions_;    // columns the column table does not hold, ascending
    std::vector<int32_t> straightFrom_;  // per column: first column of its run of taps one apart
    bool rowsRise_ = true;               // rowSearch_ non-decreasing (else non-increasing)
    // Mask rows whose texel-by-texel spans may read brush row r: [first, last] per r.
    std::vector<int32_t> loneFirst_, loneLast_;
    bool anyLone_ = false;
    Stats stats_;
};

}  // namespace scr
