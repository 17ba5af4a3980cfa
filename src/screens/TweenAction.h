// TweenAction: a tween set up in the scene rather than in code. The kinds (TweenActions.h)
// say what moves; this base holds what every kind shares: duration of one loop, delay,
// ease curve, loops and the three optional scene events.
//
//     "components": [{"type": "TweenScale", "subject": "Level/Star", "scale": [1.2, 1.2, 1],
//                     "duration": 0.4, "loop": 2, "loopType": "Yoyo", "playOnAwake": true,
//                     "useCompleteEvent": true, "CompleteEvent": [{"target": "Level/Next",
//                     "operation": "SetActive", "argumentType": "bool", "boolArgument": true}]}]
//
// PlayTween() builds a fresh tween and starts it (ForcePlayTween() is the same for scene
// events); a kind builds its tween, stores it in `tween` and calls SubcribeEvents().
// Disabling the component kills a running tween where it stands, without completing it;
// enabling again does not restart it.
// Traps: building a new tween forgets the previous one without stopping it, so two
// PlayTween calls in a row leave two tweens fighting over the value until the first ends.
// With loop -1 the tween never completes and CompleteEvent is never raised.
#pragma once

#include "engine/content/SceneEvent.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace scr {

class TweenAction : public eng::Component {
public:
    bool playOnAwake = false;
    eng::AnimationCurve curve;
    float duration = 1;
    float delay = 0;
    int loop = 1;
    eng::LoopType loopType = eng::LoopType::Restart;
    bool useStartEvent = false;
    eng::SceneEvent StartEvent;
    bool usePlayEvent = false;
    eng::SceneEvent PlayEvent;
    bool useCompleteEvent = false;
    eng::SceneEvent CompleteEvent;

    // Builds and starts this kind's tween; none when there is nothing to move.
    virtual eng::Tween PlayTween() = 0;
    void ForcePlayTween() { PlayTween(); }
    // Applies delay, ease, loops and the event callbacks to `tween`, in that order.
    void SubcribeEvents();

    const eng::Tween& currentTween() const { return tween; }
    // True while this action is building its tween (a sequence uses it to refuse cycles).
    bool IsBuilding() const { return building_; }

    void Awake() override;
    void OnDisable() override;
    void Reflect(eng::FieldVisitor& f) override;

protected:
    // One warning per action for a missing subject or target: a content fault.
    void WarnMissing(const char* kind, const char* field);

    eng::Tween tween;
    bool building_ = false;

private:
    bool warnedMissing_ = false;
};

}  // namespace scr
