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
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "erase/ErasingController.h"
#include "erase/StrokePlanner.h"

namespace scr {

class EraseAutoplayer : public eng::Component {
public:
    struct Result {
        bool planned = false;     // a stroke was found
        bool completed = false;   // the controller judged the stage complete
        int frames = 0;           // frames from press to release
        int waypoints = 0;
        std::string reason;       // why no stroke was found
    };

    eng::Ref<ErasingController> controller;
    int pointerId = 0;

    // Plans now from the registry and starts on the next frame; false (and `done` called
    // with the reason) when no stroke can solve the stage.
    bool Play(std::function<void(const Result&)> done);
    // Drives a given polyline of eraser positions (world units) the same way, planned or
    // not: the level checker's careless strokes.
    bool PlayPath(std::vector<eng::Vec2> path, std::function<void(const Result&)> done);
    bool playing() const { return step_ >= 0; }

    void Update() override;

private:
    std::vector<eng::Vec2> path_;
    std::function<void(const Result&)> done_;
    Result result_;
    int step_ = -1;  // -1 idle; 0 press; 1..n waypoints; n + 1 release; n + 2 report
    int waited_ = 0;
};

}  // namespace scr
