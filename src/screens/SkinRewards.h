// What both skin screens (EraserPopup, RewardController) do around a rewarded video and
// the player record.
//
//     RequestSkinVideo("unlock_eraser_popup", [=] { /* the player earned it */ });
// The request goes to the ad manager; with no video ready the warning dialog shows and
// the failure event goes out; an ad closed early runs nothing. The ad manager counts every
// rewarded video; of the two screens only the reward screen's claim counts its video again.
#pragma once

#include <functional>
#include <string>

#include "erase/EraseBrushController.h"

namespace scr {

void RequestSkinVideo(const std::string& position, std::function<void()> granted);

// Adds `id` to the player's unlocked skins unless it is there already.
void AddUnlockedEraser(const std::string& id);

// `brush` when set, else the scene's eraser (it is inactive between strokes); null and
// one warning when there is none.
EraseBrushController* BrushOrScene(const eng::Ref<EraseBrushController>& brush, const char* who);

}  // namespace scr
