/*
 * Plays an erasing stroke by queueing pointer events, either along a planned path or along one
 * handed in. When some points move, their positions are first sampled once per Update until a loop
 * is found, nothing has stirred for long enough or a frame limit is hit; then the stroke is
 * planned from the registry and those tracks. Start arms the path, and Update carries it on as a
 * state machine over step_: press, waypoints, release, finish. The result gathers along the way
 * and goes to the done callback, which also receives failures to start.
 */
#include "erase/EraseAutoplayer.h"

#include "engine/core/Log.h"
#include "engine/platform/Input.h"

namespace scr {

namespace {
constexpr float kStillZoneSquared = 0.001f;  // the controller does not move closer than this
// Counts Updates spent on a waypoint without stirring; the next waypoint is taken on the 601st, so
// an eraser that cannot get there does not hang the stroke.
constexpr int kMaxFramesPerWaypoint = 600;

bool HasMovingGroup(const PointDetectManager& registry) {
    for (const PointGroup& g : registry.pointGroups)
        if (!g.isStatic && g.transform) return true;
    return false;
}
}  // namespace

// Removed points are included, so erasing one changes neither the count, which would restart the
// watch, nor the order, which PlanAndStart relies on to match tracks to points.
std::vector<eng::Vec2> MovingPointPositions(const PointDetectManager& registry) {
    std::vector<eng::Vec2> out;
    for (const PointGroup& g : registry.pointGroups) {
        if (g.isStatic || !g.transform) continue;
        const eng::Mat4 m = g.transform->localToWorldMatrix();
        for (size_t i = 0; i < g.points->size() && i < g.removedData.size(); ++i) {
            const eng::Vec4 w = m * eng::Vec4((*g.points)[i], 0, 1);
            out.emplace_back(w.x, w.y);
        }
    }
    return out;
}

// With moving points, true means only that watching has begun: a later planning failure is
// reported through done alone.
bool EraseAutoplayer::Play(std::function<void(const Result&)> done) {
    done_ = std::move(done);
    result_ = {};
    PointDetectManager* registry = PointDetectManager::Current();
    if (!controller || !controller->brushController || !controller->camera || !registry) {
        result_.reason = "no controller, eraser, camera or detection registry";
        if (done_) done_(result_);
        return false;
    }
    watch_ = LoopFinder();
    watchCount_ = 0;
    if (HasMovingGroup(*registry)) {
        watching_ = true;
        Watch();
        return true;
    }
    return PlanAndStart();
}

void EraseAutoplayer::Watch() {
    const PointDetectManager* registry = PointDetectManager::Current();
    std::vector<eng::Vec2> now = registry ? MovingPointPositions(*registry) : std::vector<eng::Vec2>{};
    const size_t count = now.size();
    if (count != watchCount_) {  // a collection came or went: start watching afresh
        watch_ = LoopFinder();
        watchCount_ = count;
    }
    const int period = watch_.Add(std::move(now));
    const int frames = static_cast<int>(watch_.frames().size());
    // A positive period is the loop length in frames and ends the watch at once. Otherwise it ends
    // early if nothing moved, or at the frame limit with period 0 or less, which Update treats as
    // no known loop.
    if (period > 0 || (!watch_.moved() && frames >= kStillFrames) || frames >= kMaxWatchFrames) {
        watching_ = false;
        result_.watchedFrames = frames;
        result_.loopFrames = period;
        PlanAndStart();
    }
}

// The same checks as in Play are repeated, since many frames may have passed while watching.
bool EraseAutoplayer::PlanAndStart() {
    const PointDetectManager* registry = PointDetectManager::Current();
    if (!registry || !controller || !controller->brushController || !controller->camera) {
        result_.reason = "no controller, eraser, camera or detection registry";
        if (done_) done_(result_);
        return false;
    }
    StrokeProblem problem = StrokeProblem::FromRegistry(*registry, controller->brushController->detectPointRadius,
                                                        controller->camera->WorldRect());
    if (watch_.moved()) {
        // The tracks follow MovingPositions' order; the problem's points FromRegistry's.
        const auto tracks = watch_.Tracks();
        problem.validTracks.resize(problem.validPoints.size());
        problem.invalidTracks.resize(problem.invalidPoints.size());
        // k counts every moving point, while v and inv count just the points the problem lists. In
        // a valid moving group of three whose second point is removed, k runs 0, 1, 2 but v runs
        // 0, 1, so validTracks[1] takes tracks[2]. Static points advance v or inv and keep an
        // empty track.
        size_t k = 0, v = 0, inv = 0;
        for (const PointGroup& g : registry->pointGroups) {
            if (!g.transform) continue;
            const bool listed = g.valid || !registry->invalidPointsDisabled;
            const size_t n = std::min(g.points->size(), g.removedData.size());
            for (size_t i = 0; i < n; ++i) {
                const bool moving = !g.isStatic;
                const bool kept = listed && !(g.valid && g.removedData[i]);
                if (kept && moving && k < tracks.size())
                    (g.valid ? problem.validTracks[v] : problem.invalidTracks[inv]) = tracks[k];
                if (kept) ++(g.valid ? v : inv);
                if (moving) ++k;
            }
        }
    }
    StrokePlan plan = PlanStroke(problem);
    if (!plan.ok) {
        result_.reason = plan.reason;
        if (done_) done_(result_);
        return false;
    }
    dwells_ = plan.dwells;
    dwellIds_.clear();
    // A dwell names its point by index into the problem, which dies with this call, so the group
    // and point numbers are kept for Update to look up.
    for (const auto& d : dwells_) dwellIds_.push_back(problem.validIds[d.valid]);
    auto done = std::move(done_);
    const Result kept = result_;
    const bool ok = Start(std::move(plan.path), std::move(done));
    result_.watchedFrames = kept.watchedFrames;
    result_.loopFrames = kept.loopFrames;
    return ok;
}

bool EraseAutoplayer::PlayPath(std::vector<eng::Vec2> path, std::function<void(const Result&)> done) {
    result_ = {};
    dwells_.clear();
    dwellIds_.clear();
    finger_ = false;
    return Start(std::move(path), std::move(done));
}

bool EraseAutoplayer::PlayFinger(std::vector<eng::Vec2> perFrame, std::function<void(const Result&)> done) {
    result_ = {};
    dwells_.clear();
    dwellIds_.clear();
    const bool ok = Start(std::move(perFrame), std::move(done));
    // Set after Start, which clears the flag for the other kinds of stroke.
    finger_ = ok;
    return ok;
}

// Leaves result_ unreset, so the watch figures survive; callers clear it beforehand. No input is
// queued here: the press comes with the next Update.
bool EraseAutoplayer::Start(std::vector<eng::Vec2> path, std::function<void(const Result&)> done) {
    done_ = std::move(done);
    finger_ = false;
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
    stirred_ = 0;
    return true;
}

// A miss is a valid point still there, a touch an invalid point that is gone. Just the first of
// each is noted, with its world position; static points are used without a transform.
void EraseAutoplayer::NoteOutcome() {
    const PointDetectManager* registry = PointDetectManager::Current();
    if (!registry) return;
    for (const PointGroup& g : registry->pointGroups) {
        if (!g.transform) continue;
        const eng::Mat4 m = g.isStatic ? eng::Mat4(1) : g.transform->localToWorldMatrix();
        for (size_t i = 0; i < g.points->size() && i < g.removedData.size(); ++i) {
            const bool bad = g.valid ? !g.removedData[i] : g.removedData[i];
            bool& noted = g.valid ? result_.missedValid : result_.touchedInvalid;
            if (!bad || noted) continue;
            const eng::Vec4 w = m * eng::Vec4((*g.points)[i], 0, 1);
            noted = true;
            (g.valid ? result_.missed : result_.touched) = {w.x, w.y};
        }
    }
}

// For n waypoints, step_ 0 presses, 1 to n head for path_[step_ - 1], n + 1 releases, n + 2
// finishes, and a negative value is idle. An Update queues at most one pointer event. A finger
// stroke that is not cut short thus counts n + 2 frames, the press being left out.
void EraseAutoplayer::Update() {
    if (watching_) {
        Watch();
        return;
    }
    if (step_ < 0 || !controller) return;
    const int n = static_cast<int>(path_.size());
    if (step_ > 0) ++result_.frames;
    auto screen = [&](eng::Vec2 w) { return controller->ScreenPositionFor(w); };
    if (step_ == 0) {
        eng::Input::QueuePointerDown(pointerId, screen(path_[0]));
        step_ = 1;
        return;
    }
    if (step_ <= n && releaseOnceFailed) {
        int remaining = 0, removedInvalid = 0;
        if (const PointDetectManager* registry = PointDetectManager::Current())
            registry->GetResults(remaining, removedInvalid);
        // Jumps past the remaining waypoints, so the release is queued in this same Update.
        if (removedInvalid > 0) step_ = n + 1;
    }
    if (step_ <= n && finger_) {
        // One finger position a frame, as a person's drag arrives.
        eng::Input::QueuePointerMove(pointerId, screen(path_[static_cast<size_t>(step_ - 1)]));
        ++step_;
        return;
    }
    if (step_ <= n) {
        const int i = step_ - 1;
        const eng::Vec2 d = path_[static_cast<size_t>(i)] - controller->EraserPosition();
        // Being near the waypoint counts only once the controller has registered the press. The
        // limit is a squared distance, so about 0.032 units.
        const bool caughtUp = controller->PointerDownCount() > 0 && glm::dot(d, d) <= kStillZoneSquared;
        // A dwell at this waypoint: stir on the spot until its moving point is erased.
        bool waiting = false;
        const PointDetectManager* registry = PointDetectManager::Current();
        for (size_t k = 0; k < dwells_.size(); ++k) {
            // The registry may have changed since planning, so the indices are checked below; a
            // point that no longer exists is not waited for.
            if (dwells_[k].waypoint != static_cast<size_t>(i) || !registry) continue;
            const auto [g, p] = dwellIds_[k];
            if (g < static_cast<int>(registry->pointGroups.size()) &&
                p < registry->pointGroups[static_cast<size_t>(g)].PointCount() &&
                !registry->pointGroups[static_cast<size_t>(g)].removedData[static_cast<size_t>(p)])
                waiting = true;
        }
        // One full loop plus a margin, so the point has time to come round: a loop of 90 frames
        // allows 150 stirs.
        const int stirLimit = (result_.loopFrames > 0 ? result_.loopFrames : kMaxWatchFrames) + 60;
        if (waiting && (caughtUp || stirred_ > 0) && stirred_ < stirLimit) {
            static const eng::Vec2 kAround[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            eng::Input::QueuePointerMove(pointerId,
                                         screen(path_[static_cast<size_t>(i)] + kAround[stirred_ % 4] * kDwellStir));
            ++stirred_;
            return;
        }
        if (waited_ == 0) eng::Input::QueuePointerMove(pointerId, screen(path_[static_cast<size_t>(i)]));
        ++waited_;
        // Stirring moves the pointer off the waypoint, so having stirred stands in for having
        // caught up once the point is gone.
        if (((caughtUp || stirred_ > 0) && !waiting) || stirred_ >= stirLimit || waited_ > kMaxFramesPerWaypoint) {
            ++step_;
            waited_ = 0;
            stirred_ = 0;
        }
        return;
    }
    if (step_ == n + 1) {
        NoteOutcome();
        // A person lifts the finger where it is; the planned stroke ends where the eraser
        // is (the release takes one smoothing step only).
        eng::Input::QueuePointerUp(pointerId, finger_ ? screen(path_.back()) : screen(controller->EraserPosition()));
        step_ = n + 2;
        return;
    }
    Finish();
}

// step_ goes idle before the callback runs, so nothing the callback sets is overwritten
// afterwards. Completion is read one Update after the release was queued.
void EraseAutoplayer::Finish() {
    result_.completed = controller->IsCompleted();
    result_.path = path_;
    step_ = -1;
    finger_ = false;
    if (done_) done_(result_);
}

}  // namespace scr
