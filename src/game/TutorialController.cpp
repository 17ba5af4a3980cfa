/*
 * Shows the guiding hand of a tutorial level and hides it while the player touches the screen.
 * Starting a tutorial makes it current, and the per-frame update then pauses or replays that one
 * from the touch phases. Stopping forgets it, after which touches have no effect until the next
 * start.
 */
#include "game/TutorialController.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"

namespace scr {

void TutorialController::PlayTutorialAtLevel(int level) {
    eng::Ref<TutorialLevel> chosen = currentTutorial;
    // Any other level keeps the current tutorial, which then simply starts over.
    if (level == kTutorialLevel1) chosen = tutorialLevel1;
    if (level == kTutorialLevel2) chosen = tutorialLevel2;
    // Has to run before the assignment below, since stopping acts on `currentTutorial` and clears
    // it.
    if (currentTutorial && currentTutorial != chosen) StopAnimation();
    currentTutorial = chosen;
    fingerDown_ = false;
    if (!currentTutorial) return;
    currentTutorial->gameObject()->SetActive(true);
    currentTutorial->PlayAnimation();
}

void TutorialController::StopAnimation() {
    if (currentTutorial) {
        currentTutorial->StopAnimation();
        currentTutorial->gameObject()->SetActive(false);
    }
    currentTutorial.reset();
    fingerDown_ = false;
}

void TutorialController::OnEnable() { fingerDown_ = false; }

void TutorialController::Update() {
    const int n = eng::Input::touchCount();
    if (n == 0 || !currentTutorial) return;
    bool began = false, stillDown = false;
    for (int i = 0; i < n; ++i) {
        const eng::TouchPhase phase = eng::Input::GetTouch(i).phase;
        if (phase == eng::TouchPhase::Began) began = true;
        if (phase != eng::TouchPhase::Ended && phase != eng::TouchPhase::Canceled) stillDown = true;
    }
    // A new press wins over a lift in the same frame, so the hand stays hidden.
    if (began) {
        currentTutorial->StopAnimation();
        fingerDown_ = true;
        return;
    }
    if (fingerDown_ && !stillDown) {
        fingerDown_ = false;
        currentTutorial->PlayAnimation();
    }
}

void TutorialController::Reflect(eng::FieldVisitor& f) {
    f.Field("tutorialLevel1", tutorialLevel1);
    f.Field("tutorialLevel2", tutorialLevel2);
}

}  // namespace scr
