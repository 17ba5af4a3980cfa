// Makes the game's components (GameController, HintController, TutorialController,
// TutorialLevel, TweenPath, LevelController, SubLevelPoolController, ConstantManager)
// known to templates and registers the catalogue asset loaders
// (LevelIndexData, SubLevelPool). The app calls it once at start-up.
#pragma once

namespace scr {
void RegisterGameComponents();
}  // namespace scr
