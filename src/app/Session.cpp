/*
 * Makes and shuts down the GameContext; the sound hook is set after Init because it lives in the
 * context that Init makes active.
 */
#include "app/Session.h"

#include "audio/AudioIds.h"
#include "audio/AudioManager.h"
#include "erase/ErasingController.h"
#include "shared/GameContext.h"

namespace scr {

void StartSession() {
    GameContext::Init();
    GameContext::Active().Get<JudgementSounds>().play = [](bool completed) {
        AudioManager::PlaySFX(completed ? SFXId::Erase_Complete : SFXId::Erase_Failed);
    };
}

void EndSession() { GameContext::Shutdown(); }

}  // namespace scr
