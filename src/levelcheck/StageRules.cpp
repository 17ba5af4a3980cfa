/*
 * Judges a stage's points by geometry alone, without playing it, and supplies the careless strokes
 * that a stage should defeat. PointProblems is the main path: it checks the points against the
 * picture area and the sprites' opaque texels, then tries the lines from SwipesOverAllValid with
 * StrokeSatisfies. Findings come back as sentences, and an empty list means that none of these
 * rules was broken. Nothing here keeps state between calls, so the functions can be called in any
 * order.
 */
#include "levelcheck/StageRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"

namespace scr::stagerules {
namespace {

// The part of the line through `c` along `d` that lies inside the picture.
std::vector<eng::Vec2> Across(eng::Vec2 c, eng::Vec2 d) {
    // Each axis narrows the stretch of line that is inside. For c = (0, 1) and d = (1, 0), x gives
    // -2.6 to 2.6 and y is skipped as parallel, so the ends are (-2.6, 1) and (2.6, 1). The line
    // is expected to meet the picture; that is not tested here.
    float t0 = -100, t1 = 100;
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = axis ? kPictureArea.yMin() : kPictureArea.xMin();
        const float hi = axis ? kPictureArea.yMax() : kPictureArea.xMax();
        if (std::abs(d[axis]) < 1e-6f) continue;
        float a = (lo - c[axis]) / d[axis], b = (hi - c[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return {c + d * t0, c + d * t1};
}

std::string At(eng::Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
    return buf;
}

}  // namespace

eng::Rect BoundsOf(const std::vector<eng::Vec2>& pts) {
    // No points give a default rectangle, while a single point gives one of zero size at its
    // place.
    if (pts.empty()) return {};
    eng::Vec2 lo = pts.front(), hi = pts.front();
    for (eng::Vec2 p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::vector<eng::Vec2> StraightSwipe(const eng::Rect& valid) {
    const eng::Vec2 c = valid.center();
    // Bounds as wide as they are high are swiped from left to right; only taller ones are swiped
    // from top to bottom.
    if (valid.width >= valid.height) return {{kPictureArea.xMin(), c.y}, {kPictureArea.xMax(), c.y}};
    return {{c.x, kPictureArea.yMax()}, {c.x, kPictureArea.yMin()}};
}

std::vector<std::vector<eng::Vec2>> SwipesOverAllValid(const StrokeProblem& p) {
    std::vector<std::vector<eng::Vec2>> out;
    if (p.validPoints.empty()) return out;
    for (int deg = 0; deg < 180; deg += 3) {
        const float a = glm::radians(float(deg));
        const eng::Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
        float lo = 1e9f, hi = -1e9f;
        for (eng::Vec2 v : p.validPoints) {
            lo = std::min(lo, glm::dot(v, n));
            hi = std::max(hi, glm::dot(v, n));
        }
        // The points' spread across the swipe must be narrower than the eraser's full width, or no
        // line in this direction can touch them all.
        if (hi - lo >= 2 * p.radius) continue;
        for (int k = 1; k < 6; ++k) {
            // A line touches all points when its offset lies between hi - radius and lo + radius;
            // five offsets inside that range are tried. With lo 0, hi 0.2 and radius 0.25 the
            // range is -0.05 to 0.25, giving 0, 0.05, 0.1, 0.15 and 0.2.
            const float off = (hi - p.radius) + (lo + p.radius - (hi - p.radius)) * float(k) / 6;
            out.push_back(Across(n * off, d));
        }
    }
    return out;
}

std::vector<eng::Vec2> ZigZag() {
    std::vector<eng::Vec2> path;
    bool left = true;
    // Rows run from y = 2.6 down to -3.0, 15 in all. Flipping the side makes a row start at the
    // edge where the last one ended, so the joints run straight down the border.
    for (float y = kPictureArea.yMax() - 0.2f; y > kPictureArea.yMin(); y -= 0.4f, left = !left) {
        path.push_back({left ? kPictureArea.xMin() : kPictureArea.xMax(), y});
        path.push_back({left ? kPictureArea.xMax() : kPictureArea.xMin(), y});
    }
    return path;
}

bool OnLayer(const std::vector<eng::Ref<RendererMask>>& masks, eng::Vec2 world) {
    for (const auto& m : masks) {
        if (!m) continue;
        auto* sr = m->gameObject()->GetComponent<eng::SpriteRenderer>();
        if (!sr || !sr->sprite) continue;
        const eng::Sprite& s = *sr->sprite;
        const eng::Vec4 local = glm::inverse(m->transform().localToWorldMatrix()) * eng::Vec4(world, 0, 1);
        const eng::Vec2 px = s.pivotPixels() + eng::Vec2(local.x, local.y) * s.pixelsPerUnit();
        // This must come before the casts below: int() rounds toward zero, so -0.3 would pass as
        // texel 0.
        if (px.x < 0 || px.y < 0 || px.x >= s.rect().width || px.y >= s.rect().height) continue;
        // The alpha is the sprite's own, not the mask's, so parts already erased still count as on
        // the layer.
        if (s.texture()->GetPixel(int(s.rect().x + px.x), int(s.rect().y + px.y)).a > 0.5f) return true;
    }
    return false;
}

std::vector<std::string> HintMaskProblems(const LevelController::Stage& stage) {
    std::vector<std::string> out;
    for (size_t i = 0; i < stage.hintMasks.size(); ++i) {
        const auto& h = stage.hintMasks[i];
        const std::string name = h ? h->gameObject()->name() : "a missing layer";
        if (std::find(stage.rendererMasks.begin(), stage.rendererMasks.end(), h) == stage.rendererMasks.end())
            out.push_back("hint mask " + name + " is not one of its rendererMasks");
        // Only the entries before this one are searched, so the first listing passes and a repeat
        // is reported: in A, B, A just the third entry is.
        if (std::find(stage.hintMasks.begin(), stage.hintMasks.begin() + long(i), h) !=
            stage.hintMasks.begin() + long(i))
            out.push_back("hint mask " + name + " is listed twice");
    }
    return out;
}

std::vector<std::string> PointProblems(const StrokeProblem& problem, const LevelController::Stage& stage) {
    std::vector<std::string> out;
    if (problem.validPoints.empty()) out.push_back("nothing to erase: no valid point");
    if (problem.invalidPoints.empty()) out.push_back("nothing to keep: scrubbing everything would win");
    for (eng::Vec2 p : problem.validPoints) {
        if (!kPictureArea.Contains(p))
            out.push_back("valid point " + At(p) + " lies outside the picture");
        else if (!OnLayer(stage.rendererMasks, p))
            out.push_back("valid point " + At(p) + " is off the layer to erase");
    }
    for (eng::Vec2 p : problem.invalidPoints)
        if (!kPictureArea.Contains(p)) out.push_back("invalid point " + At(p) + " lies outside the picture");
    // With nothing to keep, a swipe over all valid points would add no news to the problem already
    // noted above.
    if (!problem.invalidPoints.empty())
        for (const auto& line : SwipesOverAllValid(problem))
            if (StrokeSatisfies(line, problem)) {
                out.push_back("the straight swipe from " + At(line[0]) + " to " + At(line[1]) + " solves it");
                break;
            }
    return out;
}

}  // namespace scr::stagerules
