// GridAutoplayer: plays a level-select grid by itself through the real pointer path, for
// headless runs and CI. It does nothing unless the environment names a level:
//     SCRUBLA_AUTOPLAY_GRID=17 scrubla --headless --data-dir D --screenshot s.png
//         taps the HUD's grid button, drags the grid (starting on a cell) until cell 17 is
//         in view, taps it and waits until level 17 has loaded
//     SCRUBLA_AUTOPLAY_GRID=event:3 ...  the same on the event grid: event level 3 is
//         stored with the event track flag, and the normal track's level is played
// Every drag must scroll and select nothing (no load starts, the record keeps its level).
// It ends with one line such as
//     grid autoplay: level 17 chosen on the normal track after 2 drags (HUD: Level 17)
// or "grid autoplay: stopped: WHY" and exit code 1. It logs the frame each drag starts at,
// so `--frames` can cut a run mid-drag for a screenshot.
// Traps: it steps aside (one warning) when --autoplay also runs, since both drive the
// pointer. A level past the player's reach cannot be chosen; the run says so.
#pragma once

#include <string>

#include "autoplay/Autoplayer.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollRect.h"
#include "screens/CanvasController.h"
#include "screens/LevelButtonBase.h"

namespace scr {

class GridAutoplayer : public Autoplayer {
public:
    eng::Ref<CanvasController> hud;
    // The script; empty = read SCRUBLA_AUTOPLAY_GRID.
    std::string script;

    static constexpr int kStuckFrames = 1800;
    static constexpr int kMaxDrags = 12;
    static constexpr int kPointer = 9;

    GridAutoplayer() : Autoplayer("grid autoplay", kPointer) {}
    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine Play();
    eng::Routine WaitForLevel();
    eng::Routine Drag(eng::Ref<eng::ScrollRect> scroll, eng::Vec2 from, eng::Vec2 to);
    eng::Routine ScrollUntilVisible(eng::Ref<eng::GameObject> grid, eng::Ref<LevelButtonBase> cell);
    LevelButtonBase* FindCell(eng::GameObject* grid) const;
    int ChosenLevel() const;
    void Finish(const std::string& what);

    bool eventTrack_ = false;
    int target_ = 0;
    int drags_ = 0;
    bool dragMoved_ = false;
};

}  // namespace scr
