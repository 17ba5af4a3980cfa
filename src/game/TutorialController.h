// TutorialController: the guiding hand of the first two levels. The game controller
// activates its object and calls PlayTutorialAtLevel when level 1 or 2 has loaded, and
// stops it (deactivating the object again) at the first completed stage or the next load.
//
//     tutorial->gameObject()->SetActive(true);  tutorial->PlayTutorialAtLevel(1);
//     tutorial->StopAnimation();  tutorial->gameObject()->SetActive(false);
// Each level's hand is a TutorialLevel child (`tutorialLevel1`, `tutorialLevel2`). While a
// finger is on the screen the hand is hidden; when the last finger lifts it starts over.
// Traps: a lift whose press this controller did not see (the finger came down before the
// tutorial started) leaves the hand as it is; a cancelled touch counts as a lift.
#pragma once

#include "engine/core/Component.h"
#include "game/TutorialLevel.h"

namespace scr {

class TutorialController : public eng::Component {
public:
    eng::Ref<TutorialLevel> tutorialLevel1;
    eng::Ref<TutorialLevel> tutorialLevel2;

    // The designed levels that show the hand, each with its own.
    static constexpr int kTutorialLevel1 = 1;
    static constexpr int kTutorialLevel2 = 2;
    static bool IsTutorialLevel(int level) { return level == kTutorialLevel1 || level == kTutorialLevel2; }

    void PlayTutorialAtLevel(int level);
    void StopAnimation();

    TutorialLevel* current() const { return currentTutorial.get(); }

    void OnEnable() override;
    void Update() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Ref<TutorialLevel> currentTutorial;
    bool fingerDown_ = false;  // a press was seen and not all fingers have lifted since
};

}  // namespace scr
