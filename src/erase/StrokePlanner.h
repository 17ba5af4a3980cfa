// StrokePlanner: plans one eraser stroke that passes over every valid detection point
// and keeps clear of every invalid one (used by the autoplayer, the level validator and
// tests).
//
//     scr::StrokeProblem p = scr::StrokeProblem::FromRegistry(*PointDetectManager::Current(),
//                                                              radius, viewArea);
//     scr::StrokePlan plan = scr::PlanStroke(p);
//     if (!plan.ok) Log::Error("unsolvable: ", plan.reason);
//     // plan.path: eraser positions in world units, first = press, last = release
// How: valid points are visited in a greedy nearest-first order improved by 2-opt; legs
// run straight when clear, else along a grid search around the invalid discs, then are
// shortened by line-of-sight. Clearance is `radius + margin` from every invalid point,
// and a valid point counts as reached within `radius - margin`, so the eraser may lag
// the plan by up to `margin` (the controller's smoothing) and the stroke still holds.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace scr {

class PointDetectManager;

struct StrokeProblem {
    std::vector<eng::Vec2> validPoints;
    std::vector<eng::Vec2> invalidPoints;
    float radius = 0.1f;
    // Where the eraser may go (world units): the camera's view.
    eng::Rect area{-5, -5, 10, 10};
    // Tolerance for the eraser lagging the planned path.
    float margin = 0.045f;

    // Points still to erase and points to avoid, at their world positions of the moment
    // (invalid ones left out in hint mode, dead groups left out).
    static StrokeProblem FromRegistry(const PointDetectManager& registry, float radius, eng::Rect area);
};

struct StrokePlan {
    bool ok = false;
    std::string reason;
    std::vector<eng::Vec2> path;
};

StrokePlan PlanStroke(const StrokeProblem& problem);

// True when a polyline keeps the rule: every valid point within `radius` of it, every
// invalid point farther than `radius` (strict, as the detection tests are).
bool StrokeSatisfies(const std::vector<eng::Vec2>& path, const StrokeProblem& problem);

}  // namespace scr
