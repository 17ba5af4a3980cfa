// EraseAutoplayer: plays one stroke by itself through the real pointer path (queued
// press, drags over frames, release), planned by StrokePlanner from the registered
// detection points and the eraser's radius. Used by --autoplay, tools and tests.
//
//     auto* bot = go->AddComponent<scr::EraseAutoplayer>();
//     bot->controller = ctrl;
//     bot->Play([](const scr::EraseAutoplayer::Result& r) { ... r.completed ... });
// Each waypoint is held until the eraser has caught up (the controller's smoothing), so
// the eraser runs the planned polyline within the still zone (about 0.032 world units),
// which the planner's margin allows for. Needs eng::Input and the EventSystem installed.
// Moving points (a collection that is not static): Play first watches them, frame by
// frame, until their animation has looped twice (at most kMaxWatchFrames; a collection
// that has not moved within kStillFrames counts as still), plans around every place
// they visit, and at a dwell stirs the eraser on the spot until that point is erased.
// PlayFinger moves the finger as a person does instead: a given position every frame,
// released where the finger is, whatever the eraser's lag.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "erase/ErasingController.h"
#include "erase/StrokePlanner.h"

namespace scr {

// The world positions of every point of the registry's moving (non-static) collections, in
// registration order: what a watch of their animation samples each frame.
std::vector<eng::Vec2> MovingPointPositions(const PointDetectManager& registry);

class EraseAutoplayer : public eng::Component {
public:
    static constexpr int kStillFrames = 90;
    static constexpr int kMaxWatchFrames = 720;

    struct Result {
        bool planned = false;    // a stroke was found
        bool completed = false;  // the controller judged the stage complete
        int frames = 0;          // frames from press to release
        int waypoints = 0;
        int watchedFrames = 0;  // frames spent watching moving points before planning
        int loopFrames = 0;     // their animation's loop, 0 when none was found
        std::string reason;     // why no stroke was found
        // Just before the release: a valid point still there, an invalid one touched
        // (where they were), when there was one.
        bool missedValid = false, touchedInvalid = false;
        eng::Vec2 missed{0}, touched{0};
        std::vector<eng::Vec2> path;  // the eraser positions (or finger samples) played
    };

    eng::Ref<ErasingController> controller;
    int pointerId = 0;
    // Release as soon as an invalid point has been touched (the stroke has failed
    // already); for tools that only want the judgement.
    bool releaseOnceFailed = false;

    // Plans from the registry (after watching moving points) and plays; false (and `done`
    // called with the reason) when no stroke can solve the stage right now. A plan that
    // fails after watching calls `done` with planned = false.
    bool Play(std::function<void(const Result&)> done);
    // Drives a given polyline of eraser positions (world units) the same way, planned or
    // not: the level checker's careless strokes.
    bool PlayPath(std::vector<eng::Vec2> path, std::function<void(const Result&)> done);
    // The finger at `perFrame[k]` on frame k (press at the first, release at the last).
    bool PlayFinger(std::vector<eng::Vec2> perFrame, std::function<void(const Result&)> done);
    bool playing() const { return step_ >= 0 || watching_; }

    void Update() override;

private:
    bool Start(std::vector<eng::Vec2> path, std::function<void(const Result&)> done);
    void Watch();
    bool PlanAndStart();
    void NoteOutcome();
    void Finish();

    std::vector<eng::Vec2> path_;
    std::vector<StrokePlan::Dwell> dwells_;
    std::vector<std::pair<int, int>> dwellIds_;  // registry (group, index) per dwell
    std::function<void(const Result&)> done_;
    Result result_;
    int step_ = -1;  // -1 idle; 0 press; 1..n waypoints; n + 1 release; n + 2 report
    int waited_ = 0;
    int stirred_ = 0;  // frames stirred at the current dwell
    bool finger_ = false;
    bool watching_ = false;
    LoopFinder watch_;
    size_t watchCount_ = 0;
};

}  // namespace scr
