/*
 * Wraps the base dialog's opening and closing, adding the button sound on close.
 */
#include "screens/WarningController.h"

#include "audio/AudioManager.h"

namespace scr {

void WarningController::Show() { ShowDialog(); }

void WarningController::CloseButtonPress() {
    AudioManager::PlaySFX(SFXId::Button);
    CloseDialog();
}

}  // namespace scr
