// GameHud: what the game controller asks of the main screen. The HUD component
// (screens/CanvasController.h) implements it; the game folder knows only this face, so the
// game rules do not depend on the screens.
//
//     hud->gameState = state;
//     hud->PlayLoadStartAnimation([this] { StartLevel(); });   // runs it when the bar is full
//     hud->LoadNextLevelAction = [this] { NextLevel(); };      // the next button's level change
// Callbacks are single slots: assigning one replaces the previous; unset ones are skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/GameState.h"

namespace scr {

class GameHud : public eng::Component {
public:
    std::shared_ptr<GameState> gameState;
    std::function<void()> LoadNextLevelAction;
    std::function<void()> HintAction;
    std::function<void()> ReloadLevelAction;

    virtual void PlayLoadStartAnimation(std::function<void()> CompleteAction) = 0;
    // At every stage start: the player's level number, the picture's designId and fallback text.
    virtual void OnLevelStart(int level, int id, const std::string& description) = 0;
    virtual void OnLevelWin() = 0;
    // At every stage start and at the win: `done` of the level's `count` stages are
    // completed (the win: done == count).
    virtual void OnStageProgress(int /*done*/, int /*count*/) {}
    // The "no video available" dialog (the HUD's warningController).
    virtual void ShowWarning() = 0;
    // One of the HUD's loading sequences runs: the start-up bar, or the cover of a level
    // change.
    virtual bool LoadSequenceRunning() const { return false; }
};

}  // namespace scr
