// Registers the eraser skin screens with the template reader and their operations with the scene events, so templates
// bind them:
//     "EraserPopup.SelectButtonPressed" (int) / "UnlockButtonPressed" (int) / "OnVisible" / "Close"
//     "EraserSelectionView.Unlock" / "Deselect"
//     "RewardController.Show" / "Claim" / "Lose" / "Close"
//     "EraserButtonAnim.PlayAnim"
// RegisterCanvasController calls it: the HUD template holds these screens.
#pragma once

namespace scr {

void RegisterSkinComponents();

}  // namespace scr
