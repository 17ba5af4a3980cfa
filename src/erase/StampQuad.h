// StampQuad: one brush stamp drawn texel for texel from its picture, when the stamp lands
// on the brush target at the picture's own scale, unrotated.
//
// Then every texel of the stamp reads the picture at a whole texel plus one fixed fraction
// (in 1/256 texel, the rasterizer's precision): the bilinear taps and weights follow from
// the corners' fixed-point positions alone, with a margin of half a weight step over any
// rounding of the interpolated uv. So the bytes are those of rasterizing the quad's two
// triangles with the "brush" kernel, without the per-row edge and span set-up.
//     stamp::Quad q;
//     if (stamp::Plan(target, triA, triB, plane, q)) quads.push_back(q);
//     else ...rasterize the two triangles...
//     touched = touched.Union(stamp::DrawAll(target, quads, picture));
// Plan says no (and the caller rasterizes) unless: R8 target, bilinear one-byte plane, the
// two triangles tile an axis-aligned rectangle exactly the plane's size in texels, uv 0 and
// 1 at its corners (u along x, v along y), w = 1, inside the guard band, and no texel centre
// on the rectangle's edges (there the fill rule of each triangle would decide).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"

namespace scr::stamp {

struct Quad {
    int64_t left = 0, bottom = 0;  // fixed-point corner, 1/256 texel
    eng::IntRect texels;           // covered target texels, clipped to the target
};

// The picture with its border texels repeated once around it: reads just outside it then
// need no clamping. Also, for each pair of rows (y, y + 1) a bilinear read takes, y from
// -1, the columns that may be non-zero and a run of columns at 255 in both. Build again
// whenever the picture's texels change.
struct Picture {
    std::vector<uint8_t> texels;
    std::vector<int32_t> spans;  // four per row pair, as rows::Stamp::spans
    int32_t spansMin = 0, spansMax = 0;
    int width = 0, height = 0;  // of the picture itself
    void Build(const eng::raster::Sampler& plane);
};

// Where a stamp vertex lands, worked out once per vertex: fixed-point position (1/256
// texel), uv, and whether it may be planned at all (w = 1, inside the guard band).
struct Corner {
    int64_t x = 0, y = 0;
    float u = 0, v = 0;
    bool ok = false;
};
inline Corner CornerOf(const eng::raster::Target& t, const eng::raster::Vertex<2>& v) {
    Corner c;
    // w = 1: the guard band is |x|, |y| <= 64, and FixedPosition's division by w changes no
    // bit, so its operations are these.
    const float x = v.clip.x, y = v.clip.y;
    if (v.clip.w != 1.0f || !(x <= 64.0f && x >= -64.0f && y <= 64.0f && y >= -64.0f)) return c;
    const float sx = (x + 1.0f) * 0.5f * float(t.width), sy = (y + 1.0f) * 0.5f * float(t.height);
    c.x = eng::raster::detail::RoundHalfAway(double(sx) * eng::raster::detail::kSub);
    c.y = eng::raster::detail::RoundHalfAway(double(sy) * eng::raster::detail::kSub);
    c.u = v.var[0], c.v = v.var[1];
    c.ok = true;
    return c;
}

// The two triangles (a[0..2], b[0..2]) as one stamp drawn from the picture, if they can be.
bool Plan(const eng::raster::Target& t, const Corner* const a[3], const Corner* const b[3],
          const eng::raster::Sampler& plane, Quad& out);

// The same for a quad of four consecutive corners: left-bottom, left-top, right-bottom,
// right-top (the triangles b, b + 1, b + 2 and b + 2, b + 1, b + 3), as the brush lays them.
// False does not mean Plan would say no.
bool PlanQuad(const eng::raster::Target& t, const Corner* c, const eng::raster::Sampler& plane, Quad& out);

// Max-blends the stamps into the target, all together; returns the texels they cover
// (what their triangles report as touched).
eng::IntRect DrawAll(const eng::raster::Target& t, const std::vector<Quad>& quads, const Picture& picture);

}  // namespace scr::stamp
