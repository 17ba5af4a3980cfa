/*
 * Drives one eraser stroke as queued pointer input and reports how it ended. Play plans a path
 * from the registered points and hands it to PlayPath, which stores it and sets step_ to 0; Update
 * then walks through press, waypoints, release and report over successive frames. Progress is read
 * back from the controller's eraser position and pointer count, so queued input must be dispatched
 * for the stroke to advance normally.
 */
#include "erase/EraseAutoplayer.h"

#include "engine/core/Log.h"
#include "engine/platform/Input.h"

namespace scr {

namespace {
// The controller stops following at the same squared distance, 0.001; with a smaller value here a
// waypoint could wait out the whole frame limit.
constexpr float kStillZoneSquared = 0.001f;  // the controller does not move closer than this
constexpr int kMaxFramesPerWaypoint = 600;
}  // namespace

bool EraseAutoplayer::Play(std::function<void(const Result&)> done) {
    done_ = std::move(done);
    result_ = {};
    PointDetectManager* registry = PointDetectManager::Current();
    if (!controller || !controller->brushController || !controller->camera || !registry) {
        result_.reason = "no controller, eraser, camera or detection registry";
        if (done_) done_(result_);
        return false;
    }
    const eng::Rect view = controller->camera->WorldRect();
    StrokePlan plan = PlanStroke(StrokeProblem::FromRegistry(*registry, controller->brushController->detectPointRadius, view));
    if (!plan.ok) {
        result_.reason = plan.reason;
        if (done_) done_(result_);
        return false;
    }
    return PlayPath(std::move(plan.path), std::move(done_));
}

bool EraseAutoplayer::PlayPath(std::vector<eng::Vec2> path, std::function<void(const Result&)> done) {
    done_ = std::move(done);
    result_ = {};
    if (!controller || path.empty()) {
        result_.reason = path.empty() ? "an empty stroke" : "no controller";
        if (done_) done_(result_);
        return false;
    }
    path_ = std::move(path);
    result_.planned = true;
    result_.waypoints = static_cast<int>(path_.size());
    step_ = 0;
    waited_ = 0;
    return true;
}

void EraseAutoplayer::Update() {
    if (step_ < 0 || !controller) return;
    const int n = static_cast<int>(path_.size());
    if (step_ > 0) ++result_.frames;
    auto screen = [&](int i) { return controller->ScreenPositionFor(path_[static_cast<size_t>(i)]); };
    if (step_ == 0) {
        eng::Input::QueuePointerDown(pointerId, screen(0));
        step_ = 1;
        return;
    }
    if (step_ <= n) {
        const int i = step_ - 1;
        const eng::Vec2 d = path_[static_cast<size_t>(i)] - controller->EraserPosition();
        // Before the press is dispatched, EraserPosition() is left over from earlier, so a pointer
        // must be down before the distance means anything.
        const bool caughtUp = controller->PointerDownCount() > 0 && glm::dot(d, d) <= kStillZoneSquared;
        // One move per waypoint is enough: the controller keeps its target and closes in on it
        // frame by frame.
        if (waited_ == 0) eng::Input::QueuePointerMove(pointerId, screen(i));
        ++waited_;
        if (caughtUp || waited_ > kMaxFramesPerWaypoint) {
            ++step_;
            waited_ = 0;
        }
        return;
    }
    if (step_ == n + 1) {
        // The stroke ends where the eraser is: the release takes one smoothing step only.
        eng::Input::QueuePointerUp(pointerId, controller->ScreenPositionFor(controller->EraserPosition()));
        step_ = n + 2;
        return;
    }
    // Read one frame after the release was queued, so the controller can judge it first.
    result_.completed = controller->IsCompleted();
    step_ = -1;
    if (done_) done_(result_);
}

}  // namespace scr
