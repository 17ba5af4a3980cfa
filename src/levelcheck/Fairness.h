// Fairness: what a person sees of a stage and how a person would play it, for the level
// checker.
//   - TargetImage: where the stage's target visibly shows on screen: the frame drawn as
//     it is against the frame drawn without the stage's erasable layers, so anything
//     drawn on top of a layer (or the same colour as what lies below) hides it; seams a
//     few pixels wide are closed, as an eye closes them.
//   - Clearance: every point that must stay lies at least 2 x r_max (the largest skin's
//     radius) from the visible target and from every valid point; every valid point lies
//     kValidDepth inside the visible target.
//   - PersonScrub: a person rubbing the visible target edge to edge, rows (or columns)
//     kScrubRows detection radii apart with half a radius of overshoot, as a finger path.
//     auto img = scr::fairness::RenderVisibleTarget(stage.rendererMasks);
//     for (auto& why : scr::fairness::ClearanceProblems(img, valid, keep, rMax, &figures)) ...
//     auto finger = scr::fairness::PersonScrub(img, radius, /*across=*/true);
//   - ClippedArt: sprites of a template whose opaque texels touch the edge of their
//     rectangle (the art was cut off), unless the sprite file says "fullBleed": true.
// Traps: RenderVisibleTarget draws the active scenes twice with the frame renderer; call
// it with the eraser hidden (between strokes) and the stage's masks freshly reset.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Types.h"
#include "erase/RendererMask.h"

namespace scr::fairness {

constexpr float kValidDepth = 0.15f;     // world units inside the visible target
constexpr float kScrubRows = 1.8f;       // row spacing of a person's scrub, in radii
constexpr float kScrubOvershoot = 0.5f;  // past each edge, in radii
// A pixel shows the target when some channel differs by more than this out of 255.
constexpr int kVisibleDifference = 26;

// A boolean picture over the picture area, one cell per frame pixel.
struct TargetImage {
    int width = 0, height = 0;
    eng::Vec2 origin{0};  // world position of cell (0, 0)'s centre; rows go up
    float cell = 0.005f;  // world units a cell
    std::vector<uint8_t> on;
    std::vector<eng::Rgba8> picture;  // the frame as it shows, one pixel a cell (for pictures)
    // Per row, the first and last cell on (first > last when none); per column the same.
    // Filled by Index(); Span and Bounds need it.
    std::vector<int> rowFirst, rowLast, colFirst, colLast;
    void Index();

    bool empty() const { return width == 0 || height == 0; }
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * size_t(width) + size_t(x)];
    }
    bool At(eng::Vec2 world) const;
    eng::Vec2 Centre(int x, int y) const { return origin + eng::Vec2(float(x), float(y)) * cell; }
    // Distance from `p` to the nearest cell that is on (0 on one), up to `within`.
    float DistanceTo(eng::Vec2 p, float within, eng::Vec2* nearest = nullptr) const;
    // Distance from `p` to the nearest cell that is off, up to `within` (0 off the target).
    float Depth(eng::Vec2 p, float within) const;
    // World bounds of the cells that are on; an empty rect when none is (after Index()).
    eng::Rect Bounds() const;
    // The on-cells' x extent (across) or y extent (down) within the band [lo, hi] of the
    // other axis; false when none is on there (after Index()).
    bool Span(bool across, float lo, float hi, float& from, float& to) const;
    void Add(const TargetImage& other);  // the union (same grid)
};

TargetImage RenderVisibleTarget(const std::vector<eng::Ref<RendererMask>>& masks);

struct ClearanceFigures {
    float toTarget = 1e9f;    // the smallest keep-point distance to the visible target
    float toValid = 1e9f;     // the smallest keep-point to valid-point distance
    float validDepth = 1e9f;  // the shallowest valid point inside the target
};
// A clearance that breaks the rule, for drawing: from the keep-point to the nearest place
// of the visible target (or the valid point) it lies too close to.
struct ClearanceFault {
    eng::Vec2 from{0}, to{0};
    float distance = 0, need = 0;
    bool toValid = false;
};
// What breaks the rules, one line each naming the point; the figures are the worst seen.
std::vector<std::string> ClearanceProblems(const TargetImage& target, const std::vector<eng::Vec2>& valid,
                                           const std::vector<eng::Vec2>& keep, float rMax, ClearanceFigures* figures,
                                           std::vector<ClearanceFault>* faults = nullptr);

// The finger path of a person scrubbing the visible target: rows across (or columns down)
// kScrubRows x `radius` apart over its extent, each from edge to edge of the target within
// its band plus the overshoot, back and forth; empty when nothing shows. Kept on screen
// (`screen`, world units).
std::vector<eng::Vec2> PersonScrub(const TargetImage& target, float radius, bool across, const eng::Rect& screen);

// The sprites of a template (SpriteRenderer.sprite) whose art touches their edge.
std::vector<std::string> ClippedArt(const std::string& templatePath);

std::string At(eng::Vec2 p);

// Writes what the checker sees of a stage as a PNG: the picture, the outline of what shows
// of the target in yellow, valid points green, keep-points red with a ring of 2 x r_max,
// the scrub path blue (SCRUBLA_CHECK_SHOTS).
bool SaveSeen(const TargetImage& target, const std::vector<eng::Vec2>& valid, const std::vector<eng::Vec2>& keep,
              const std::vector<eng::Vec2>& scrub, float rMax, const std::string& file);

}  // namespace scr::fairness
