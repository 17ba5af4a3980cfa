// ButtonClickEvent: scene-event calls (SceneEvent.h) bound to a Button's click in a
// template, so HUD and dialog buttons reach component operations without code:
//     {"type": "Button", "onClick": [
//         {"target": "Canvas/RateDialog", "operation": "RateDialog.Close"},
//         {"target": "Canvas/Hud/Sound", "operation": "SetActive", "argumentType": "bool",
//         "boolArgument": true}]}
// RegisterButtonClickEvents() (called by RegisterSceneUtilityComponents) installs the
// binding into the engine's Button; buttons made before that have none. The calls run
// after the button's code listeners, in order, with SceneEvent's skip-and-warn rules.
// Code can bind the same way:  scr::ClickEventOf(*button)->AddCall(target, "Type.Name");
#pragma once

#include "engine/content/SceneEvent.h"
#include "engine/ui/Button.h"

namespace scr {

void RegisterButtonClickEvents();
// The button's bound calls; null when the button was made before the registration.
eng::SceneEvent* ClickEventOf(eng::Button& button);

}  // namespace scr
