/*
 * Plays the button sound for each answer, then either asks the application to quit or closes the
 * dialog; No and the close button act alike.
 */
#include "screens/QuitGameController.h"

#include "audio/AudioManager.h"
#include "engine/system/Application.h"

namespace scr {

void QuitGameController::Show() { ShowDialog(); }

void QuitGameController::YesButtonPress() {
    AudioManager::PlaySFX(SFXId::Button);
    eng::Application::Quit();
}

void QuitGameController::NoButtonPress() {
    AudioManager::PlaySFX(SFXId::Button);
    CloseDialog();
}

void QuitGameController::CloseButtonPress() {
    AudioManager::PlaySFX(SFXId::Button);
    CloseDialog();
}

}  // namespace scr
