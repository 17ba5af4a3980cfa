/*
 * Opens a level grid from the HUD, drags it until one cell is in view, taps that cell and checks
 * that the right level was loaded. Start turns the script into a track and a level number, and
 * Play runs the steps in order. ScrollUntilVisible picks each drag and Drag performs it, leaving
 * its verdict in dragMoved_ and the running count in drags_. The level in the user record is
 * compared before and after the drags, which shows whether one selected something by mistake. Play
 * ends in a single Finish line, whose first word decides between success and failure.
 */
#include "autoplay/GridAutoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "player/UserData.h"
#include "screens/EventLevelViewController.h"
#include "screens/LevelViewController.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

// Frames over which the finger travels: at the longest step of 520 pixels, that is about 37 pixels
// a frame.
constexpr int kDragFrames = 14;
// Frames the finger is held still at the end of a drag.
constexpr int kHoldFrames = 4;
// Longest finger travel of one drag, in screen pixels; several short drags read better
// in a screenshot than one fling across the grid.
constexpr float kDragStep = 520;
// Shortest travel, so that every drag scrolls.
constexpr float kMinDragTravel = 120;
// Game seconds for a fling to come to rest, and for the HUD to show the chosen level.
constexpr float kScrollSettleSeconds = 0.6f;
constexpr float kLabelSeconds = 0.3f;

// A box in screen pixels with x0 <= x1 and y0 <= y1, as RectOnScreen builds it. Holds counts
// shared edges as inside, so a cell flush with the edge of the viewport is in view.
struct ScreenRect {
    float x0, y0, x1, y1;
    eng::Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    bool Holds(const ScreenRect& r) const { return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1; }
};

// Takes two opposite corners, sorts them with min and max, and scales canvas units to pixels. At a
// scale factor of 2, corners (10, 20) and (110, 60) give the box 20, 40, 220, 120.
ScreenRect RectOnScreen(const eng::RectTransform& rt) {
    eng::Vec2 c[4];
    rt.GetCanvasCorners(c);
    const eng::Canvas* canvas = rt.canvas();
    const float s = canvas ? canvas->scaleFactor() : 1.0f;
    return {std::min(c[0].x, c[2].x) * s, std::min(c[0].y, c[2].y) * s, std::max(c[0].x, c[2].x) * s,
            std::max(c[0].y, c[2].y) * s};
}

// "17" or "event:17"; 0 for anything else.
int ParseScript(const std::string& s, bool& eventTrack) {
    const std::string prefix = "event:";
    eventTrack = s.rfind(prefix, 0) == 0;
    const std::string digits = eventTrack ? s.substr(prefix.size()) : s;
    // Four digits at most keep atoi far from overflow. An empty number, a sign or a space gives 0,
    // which Start rejects together with a plain "0".
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(digits.c_str());
}

// Returns the first scroll view under the grid, or null when it has none.
eng::ScrollRect* ScrollOf(eng::GameObject* grid) {
    auto views = grid->GetComponentsInChildren<eng::ScrollRect>();
    return views.empty() ? nullptr : views.front();
}

// A scroll view without a viewport of its own clips to its own rectangle, so that one is used.
eng::RectTransform* ViewportOf(eng::ScrollRect& scroll) {
    return scroll.viewport ? scroll.viewport.get() : scroll.gameObject()->GetComponent<eng::RectTransform>();
}

}  // namespace

void GridAutoplayer::Start() {
    if (!ClaimScreenRun("SCRUBLA_AUTOPLAY_GRID", script)) return;
    // Parsed after the claim, since an empty script is to be filled from the environment first.
    target_ = ParseScript(script, eventTrack_);
    if (target_ < 1) {
        Finish("stopped: \"" + script + "\" names no level (give N or event:N)");
        return;
    }
    if (!hud) hud = CanvasController::current();
    if (!hud) {
        Finish("stopped: the scene has no HUD");
        return;
    }
    eng::EventSystem::Get().Install();
    StartCoroutine(Play());
}

eng::Routine GridAutoplayer::WaitForLevel() { co_await WaitUntil(LevelReady, kStuckFrames, "the level never loaded"); }

// The two tracks keep separate levels in the record. 0 stands for no record and matches no target,
// because targets start at 1.
int GridAutoplayer::ChosenLevel() const {
    UserData* u = UserData::current();
    return !u ? 0 : eventTrack_ ? u->levelEvent : u->level;
}

// The two grids keep lists of their own button types, so a generic lambda searches either one.
// Null means that the grid has no cell for the level, or is of neither kind.
LevelButtonBase* GridAutoplayer::FindCell(eng::GameObject* grid) const {
    auto pick = [this](const auto& cells) -> LevelButtonBase* {
        for (const auto& c : cells)
            if (c && c->level == target_) return c.get();
        return nullptr;
    };
    if (auto* normal = grid->GetComponent<LevelViewController>()) return pick(normal->levelViewButtons);
    if (auto* event = grid->GetComponent<EventLevelViewController>()) return pick(event->levelViewButtons);
    return nullptr;
}

// Queues one whole gesture: a press, 14 moves, 4 frames held still and a release, with a frame
// after each, so 20 frames in all.
eng::Routine GridAutoplayer::Drag(eng::Ref<eng::ScrollRect> scroll, eng::Vec2 from, eng::Vec2 to) {
    ++drags_;
    Progress();
    eng::Log::Info("grid autoplay: drag ", drags_, " starts at frame ", eng::Engine::Get().frame());
    const float before = scroll && scroll->content ? scroll->content->anchoredPosition.y : 0;
    eng::Input::QueuePointerDown(pointerId(), from);
    co_await eng::NextFrame{};
    for (int k = 1; k <= kDragFrames; ++k) {
        // The last step has a fraction of exactly 1, so the finger ends on the target point.
        eng::Input::QueuePointerMove(pointerId(), from + (to - from) * (float(k) / kDragFrames));
        co_await eng::NextFrame{};
    }
    // A moment held still, so the release does not fling the grid past the cell.
    for (int k = 0; k < kHoldFrames; ++k) {
        eng::Input::QueuePointerMove(pointerId(), to);
        co_await eng::NextFrame{};
    }
    // Judged before the release: a pull past an end moves the grid, then springs back.
    dragMoved_ = scroll && scroll->content && scroll->content->anchoredPosition.y != before;
    eng::Input::QueuePointerUp(pointerId(), to);
    co_await eng::NextFrame{};
}

// Drags, lets the grid settle and measures again until the whole cell lies inside the viewport.
// Reports through Fail, so the caller has to test stopped() afterwards.
eng::Routine GridAutoplayer::ScrollUntilVisible(eng::Ref<eng::GameObject> grid, eng::Ref<LevelButtonBase> cell) {
    eng::Ref<eng::ScrollRect> scroll = ScrollOf(grid.get());
    eng::Ref<eng::RectTransform> viewport = scroll ? ViewportOf(*scroll) : nullptr;
    eng::Ref<eng::RectTransform> cellRect = cell->gameObject()->GetComponent<eng::RectTransform>();
    if (!viewport || !cellRect) co_return Fail("the grid has no scroll view");
    const eng::Ref<LevelViewController> normal = grid->GetComponent<LevelViewController>();
    const eng::Ref<EventLevelViewController> event = grid->GetComponent<EventLevelViewController>();
    // No drag may change this level; it is compared again after each one.
    const int before = ChosenLevel();
    // The test on drags_ forces one drag even when the cell is in view from the start, so that
    // each run exercises scrolling.
    while (drags_ == 0 || !RectOnScreen(*viewport).Holds(RectOnScreen(*cellRect))) {
        if (drags_ >= kMaxDrags) co_return Fail("cell " + std::to_string(target_) + " never came into view");
        const ScreenRect view = RectOnScreen(*viewport);
        const eng::Vec2 centre = view.centre();
        // The finger moves the content: bring the cell towards the middle of the view.
        float dy = centre.y - RectOnScreen(*cellRect).centre().y;
        // With the cell centre at 1500 and the view centre at 700, dy is -800 and becomes -520. If
        // the content follows the finger one to one, the cell lands at 980 and the next drag is
        // -280.
        dy = std::clamp(dy, -kDragStep, kDragStep);
        if (std::fabs(dy) < kMinDragTravel)
            dy = dy < 0 ? -kMinDragTravel : kMinDragTravel;  // the first drag must still scroll
        // Starting half the travel before the centre keeps the gesture in the middle of the view:
        // with the centre at 700 and dy at -520, the finger goes from 960 to 440.
        const eng::Vec2 aim{centre.x, centre.y - dy / 2};
        // Stays the start point when no cell qualifies below.
        eng::Vec2 from = aim;
        // Start on the visible cell nearest that point, so the drag shows it selects nothing.
        float best = 1e9f;
        auto consider = [&](LevelButtonBase* c) {
            auto* rt = c ? c->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
            if (!rt || !c->gameObject()->activeInHierarchy()) return;
            const eng::Vec2 p = RectOnScreen(*rt).centre();
            const float d = std::fabs(p.y - aim.y) + std::fabs(p.x - aim.x);
            // Both ends of the drag must lie inside the view vertically, so that neither the press
            // nor the release falls outside the grid.
            if (p.y > view.y0 && p.y < view.y1 && p.y + dy > view.y0 && p.y + dy < view.y1 && d < best) {
                best = d;
                from = p;
            }
        };
        if (normal)
            for (const auto& c : normal->levelViewButtons) consider(c.get());
        if (event)
            for (const auto& c : event->levelViewButtons) consider(c.get());
        co_await Drag(scroll, from, {from.x, from.y + dy});
        // The positions are measured again at the top of the loop, so the content has to be at
        // rest by then.
        co_await eng::WaitForSeconds{kScrollSettleSeconds};
        if (!dragMoved_) co_return Fail("drag " + std::to_string(drags_) + " did not scroll the grid");
        // A running load, a changed level or a closed grid each show that the drag acted as a tap.
        // The null tests come first because the objects may have gone during the pause.
        if (!grid || !viewport || !cellRect || !hud || hud->levelLoadRunning() || ChosenLevel() != before ||
            !grid->activeInHierarchy())
            co_return Fail("drag " + std::to_string(drags_) + " chose a level instead of scrolling");
    }
}

// Each wait is followed by a check of what it may have changed, and the first mismatch ends the
// run with its own message.
eng::Routine GridAutoplayer::Play() {
    co_await WaitForLevel();
    if (stopped()) co_return Finish("stopped: " + failure());
    eng::Ref<eng::GameObject> grid = eventTrack_ ? hud->eventLevelViewController.get() : hud->levelViewController.get();
    eng::Transform* button = hud->gameObject()->transform().Find(eventTrack_ ? "Top/Event" : "Top/Levels");
    eng::Ref<eng::RectTransform> buttonRect =
        button ? button->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
    if (!grid || !buttonRect) co_return Finish("stopped: the HUD has no grid or no button for it");
    co_await Tap(buttonRect);
    co_await eng::WaitForSeconds{kOpenSeconds};
    if (!grid || !grid->activeInHierarchy()) co_return Finish("stopped: the grid did not open");
    eng::Log::Info("grid autoplay: grid open at frame ", eng::Engine::Get().frame());
    eng::Ref<LevelButtonBase> cell = FindCell(grid.get());
    if (!cell) co_return Finish("stopped: the grid has no cell for level " + std::to_string(target_));
    co_await ScrollUntilVisible(grid, cell);
    if (stopped()) co_return Finish("stopped: " + failure());
    if (!cell || !hud) co_return Finish("stopped: the grid went while it was dragged");
    co_await Tap(cell->gameObject()->GetComponent<eng::RectTransform>());
    // Gives the tap one frame to start the load before the HUD is asked about it.
    co_await eng::NextFrame{};
    if (!hud || !hud->levelLoadRunning()) {
        // Keeps the screen up for a while, so what blocked the tap can be seen before the run
        // ends.
        co_await eng::WaitForSeconds{kShowWhySeconds};
        co_return Finish("stopped: the tap on cell " + std::to_string(target_) + " started no level load");
    }
    co_await WaitForLevel();
    if (stopped()) co_return Finish("stopped: " + failure());
    co_await eng::WaitForSeconds{kLabelSeconds};
    if (!hud || !grid) co_return Finish("stopped: the HUD went while the level loaded");
    const std::string label = hud->textLevel ? hud->textLevel->text() : "";
    const std::string number = std::to_string(target_);
    // The event track has no levels of its own: it plays and shows the normal track's level.
    const std::string played = std::to_string(UserData::current() ? UserData::current()->level : 0);
    // The label has to end in a space and the number. "Level 17" passes for 17, while "Level 117"
    // fails because the character before the final "17" is a 1.
    const bool shown = label.size() > played.size() &&
                       label.compare(label.size() - played.size(), played.size(), played) == 0 &&
                       label[label.size() - played.size() - 1] == ' ';
    const char* track = eventTrack_ ? "event" : "normal";
    // The right number is not enough: the track flag must agree too, since both tracks can hold
    // the same level number.
    if (ChosenLevel() != target_ || GameContext::Of(*this).Get<AppTempData>().level_event_summer != eventTrack_)
        co_return Finish(std::string("stopped: level ") + number + " is not the " + track + " track's level");
    if (grid->activeInHierarchy()) co_return Finish("stopped: the grid stayed open");
    if (!shown) co_return Finish("stopped: the HUD shows \"" + label + "\", not level " + played);
    Finish("level " + number + " chosen on the " + track + " track after " + std::to_string(drags_) +
           (drags_ == 1 ? " drag" : " drags") + " (HUD: " + label + ")");
}

void GridAutoplayer::Finish(const std::string& what) {
    // Success is the absence of the prefix "stopped", so every failure message passed in must
    // begin with that word.
    FinishRun("grid autoplay: " + what, what.rfind("stopped", 0) != 0);
}

void GridAutoplayer::Reflect(eng::FieldVisitor& f) {
    Autoplayer::Reflect(f);
    f.Field("hud", hud);
    f.Field("script", script);
}

}  // namespace scr
