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
// Moving points (an animated object's): give where each goes over one loop of its
// animation (`validTracks`, `invalidTracks`). The plan then keeps clear of every place
// an invalid point visits, and for a moving valid point it goes to a free spot on that
// point's track and waits there (a `dwell`: the eraser keeps stirring within kDwellStir
// until the point has come by and been erased), so it holds whatever the animation's phase.
// Cost: the grid has at most 160000 cells whose blocking is worked out once per plan; with
// many points the order comes from a space-filling curve and the obstacles and the rule's
// checks go through buckets, so a plan costs about n log n in its points. A stage with
// more than `maxPoints` points is refused with a reason.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "erase/PointCollection.h"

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
    // Per point, where it goes over one loop of its animation (any order); empty, or an
    // empty entry, for a point that stays put. Parallel to validPoints / invalidPoints.
    std::vector<std::vector<eng::Vec2>> validTracks, invalidTracks;
    // Per valid point, where it sits in the registry (group, index); FromRegistry fills it.
    std::vector<std::pair<int, int>> validIds;
    // The most points (valid and invalid) a plan takes: what a stage may hold.
    size_t maxPoints = kMaxStagePoints;

    bool Moving() const;

    // Points still to erase and points to avoid, at their world positions of the moment
    // (invalid ones left out in hint mode, dead groups left out).
    static StrokeProblem FromRegistry(const PointDetectManager& registry, float radius, eng::Rect area);
};

// How far from a dwell spot the eraser stirs while it waits (world units).
constexpr float kDwellStir = 0.06f;

struct StrokePlan {
    bool ok = false;
    std::string reason;
    std::vector<eng::Vec2> path;
    // Waypoints of `path` to wait at until a moving valid point (its index in
    // validPoints) has been erased.
    struct Dwell {
        size_t waypoint = 0;
        size_t valid = 0;
    };
    std::vector<Dwell> dwells;
};

StrokePlan PlanStroke(const StrokeProblem& problem);

// True when a polyline keeps the rule: every valid point within `radius` of it, every
// invalid point farther than `radius` (strict, as the detection tests are). With tracks:
// every place an invalid point visits farther, and some place of each moving valid point
// within `radius`.
bool StrokeSatisfies(const std::vector<eng::Vec2>& path, const StrokeProblem& problem);

// The period, in samples, of a motion sampled once a frame (`frames[f][k]`: point k at
// frame f): the smallest T whose last max(T, 30) samples each match the one T before
// within `tolerance` (the loop seen twice over), in which something goes farther than
// twice the tolerance; 0 when there is none yet.
// LoopFinder does the same sample by sample, in time linear in the samples so far.
int LoopPeriod(const std::vector<std::vector<eng::Vec2>>& frames, float tolerance = 0.01f);
class LoopFinder {
public:
    explicit LoopFinder(float tolerance = 0.01f) : tolerance_(tolerance) {}
    // Adds the next frame's positions (always the same count); returns the period once
    // one is found, else 0.
    int Add(std::vector<eng::Vec2> frame);
    int period() const { return period_; }
    bool moved() const { return moved_; }
    const std::vector<std::vector<eng::Vec2>>& frames() const { return frames_; }
    // Per point, its positions over the last `period()` frames (all frames when none).
    std::vector<std::vector<eng::Vec2>> Tracks() const;

private:
    float tolerance_;
    std::vector<std::vector<eng::Vec2>> frames_;
    std::vector<int> lastBreak_;  // per candidate period
    bool moved_ = false;
    int lastChange_ = -1;  // the last sample that differs from the one before
    int period_ = 0;
};

}  // namespace scr
