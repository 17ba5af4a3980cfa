// Registers the four dialogs (RatingController, QuitGameController, WarningController,
// LanguageController with LanguageSelection) and the two level-select grids
// (LevelViewController / LevelViewButton, EventLevelViewController / EventLevelViewButton)
// with the template reader, and their
// operations with the scene events, so dialog buttons bind them in templates:
//     "RatingController.Show" / "Close" / "Yes" / "No" / "CloseButtonPress" / "SelectStar" (int) /
//     "Submit" "QuitGameController.Show" / "YesButtonPress" / "NoButtonPress" / "CloseButtonPress"
//     "WarningController.Show" / "CloseButtonPress"
//     "LanguageController.Show" / "SelectLanguage" (int) / "Close"
//     "LanguageSelection.Select" / "Deselect"
//     "LevelViewController.Show" / "Close", "LevelViewButton.ButtonPressed"
//     "EventLevelViewController.Show" / "Close" / "O", "EventLevelViewButton.ButtonPressed"
//     "LocalizeManager.SetupLanguage" (the start-up language choice, once)
// Call once at start-up, after RegisterSceneUtilityComponents (which installs the
// buttons' "onClick" lists).
#pragma once

namespace scr {

void RegisterDialogComponents();

}  // namespace scr
