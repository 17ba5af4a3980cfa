// SkinAutoplayer: plays the eraser skin screens by itself through the real pointer path,
// for headless runs and CI. It does nothing unless the environment names a script:
//     SCRUBLA_AUTOPLAY_SKIN=eraser_4 scrubla --headless --data-dir D --screenshot s.png
//         opens the skins popup, unlocks eraser_4 with a rewarded video (or just taps it
//         when it is owned already), closes the popup and starts a stroke with it
//     SCRUBLA_AUTOPLAY_SKIN=reward ...  opens the reward screen and claims its skin
// It waits for the first level, says which skin the brush starts with (so a second run
// on the same data folder shows the choice was kept), and ends with one line such as
//     skin autoplay: eraser_4 chosen (scale 1.35, radius 0.32), owned: eraser_0 eraser_4
// while the finger is still down on the picture, so a closing screenshot shows the new
// eraser and its trail. Then it quits, which saves the record. Videos need the ad
// settings (README); without them the warning dialog shows, the line says so and the
// game exits with 1.
// Traps: it steps aside (one warning) when --autoplay also runs, since both drive the pointer.
#pragma once

#include <string>

#include "autoplay/Autoplayer.h"
#include "engine/core/Routine.h"
#include "screens/CanvasController.h"

namespace scr {

class SkinAutoplayer : public Autoplayer {
public:
    eng::Ref<CanvasController> hud;
    // The script; empty = read SCRUBLA_AUTOPLAY_SKIN.
    std::string script;

    static constexpr int kStuckFrames = 1800;
    static constexpr int kPointer = 8;
    // Real time a rewarded video may take to arrive on the ad service's thread.
    static constexpr int kVideoLoadSeconds = 10;
    // Game seconds the held stroke draws before the line, so a screenshot shows its trail.
    static constexpr float kStrokeSeconds = 0.6f;

    SkinAutoplayer() : Autoplayer("skin autoplay", kPointer) {}
    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine Play();
    eng::Routine TapObject(eng::GameObject* target);
    eng::Routine ChooseInPopup(const std::string& id);
    eng::Routine ClaimReward();
    eng::Routine DismissVideo();
    eng::Routine AwaitVideo();
    void StartStroke();
    void Finish(const std::string& what);
    bool WarningOpen() const;
};

}  // namespace scr
