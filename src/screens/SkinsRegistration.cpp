/*
 * Makes the eraser skin screens creatable from templates and their methods callable from scene
 * events. Types are registered by name, and operations by class and method name together.
 */
#include "screens/SkinsRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneEventRegistry.h"
#include "erase/EraseRegistration.h"
#include "screens/EraserButtonAnim.h"
#include "screens/EraserPopup.h"
#include "screens/RewardController.h"

namespace scr {

void RegisterSkinComponents() {
    using eng::ComponentRegistry;
    using R = eng::SceneEventRegistry;
    // Runs first so that the skin assets are known before the screens that refer to them.
    RegisterEraseComponents();  // the cells and the reward screen name skin assets
    ComponentRegistry::Register<EraserPopup>("EraserPopup");
    ComponentRegistry::Register<EraserSelectionView>("EraserSelectionView");
    ComponentRegistry::Register<RewardController>("RewardController");
    ComponentRegistry::Register<EraserButtonAnim>("EraserButtonAnim");
    // The class is part of the key: "Close" is registered for both EraserPopup and
    // RewardController without a clash. Template events refer to these strings, so renaming a
    // method in C++ is harmless only while its string stays the same.
    R::Register<EraserPopup>("SelectButtonPressed", &EraserPopup::SelectButtonPressed);
    R::Register<EraserPopup>("UnlockButtonPressed", &EraserPopup::UnlockButtonPressed);
    R::Register<EraserPopup>("OnVisible", &EraserPopup::OnVisible);
    R::Register<EraserPopup>("Close", &EraserPopup::Close);
    R::Register<EraserSelectionView>("Unlock", &EraserSelectionView::Unlock);
    R::Register<EraserSelectionView>("Deselect", &EraserSelectionView::Deselect);
    R::Register<RewardController>("Show", &RewardController::Show);
    R::Register<RewardController>("Claim", &RewardController::Claim);
    R::Register<RewardController>("Lose", &RewardController::Lose);
    R::Register<RewardController>("Close", &RewardController::Close);
    R::Register<EraserButtonAnim>("PlayAnim", &EraserButtonAnim::PlayAnim);
}

}  // namespace scr
