// EventLevelViewController: the seasonal event track's level-select grid. Cell i (from 0)
// stands for event level i + 1. Each Show() renumbers the cells and gives them their looks
// from the player's record: the current event level framed in selectedColor, the levels
// reached with their icon (iconSprites[i]) and the unlocked frame, the others with the
// unknown icon and frame; it opens scrolled to the current event level (else to the last
// one reached). A press on a reached cell stores it as the event level, sets the
// event track flag and starts the HUD's level-load sequence (no rating prompt); the
// normal track's level is left alone. O() copies every cell's icon into iconSprites (an
// authoring step, so the template can carry them).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "screens/Dialog.h"
#include "screens/LevelButtonBase.h"

namespace scr {

class EventLevelViewController;

class EventLevelViewButton : public LevelButtonBase {
public:
    eng::Ref<EventLevelViewController> levelViewController;
    void SetLevel(int n);
    void ButtonPressed();
};

class EventLevelViewController : public Dialog {
public:
    eng::Rgba selectedColor{1, 0.85f, 0.3f, 1};
    std::vector<eng::Ref<EventLevelViewButton>> levelViewButtons;
    std::vector<std::shared_ptr<eng::Sprite>> iconSprites;
    std::shared_ptr<eng::Sprite> spriteLevelUnknown;
    std::shared_ptr<eng::Sprite> spriteButtonLevelUnknown;
    std::shared_ptr<eng::Sprite> spriteButtonLevelUnlocked;

    void Show();
    // Its sprites are shown only from Show(): built hidden, they may arrive after the template.
    bool AssetsOnlyDrawn() const override { return true; }
    void AssetsDeferred(std::function<void()> settle) override { settle_ = std::move(settle); }
    void Close();
    void O();

    int maxLevel() const { return maxLevel_; }
    int currentLevel() const { return currentLevel_; }
    void Reflect(eng::FieldVisitor& f) override;

private:
    std::function<void()> settle_;  // gets the sprites still being read
    int maxLevel_ = 1;
    int currentLevel_ = 1;
};

}  // namespace scr
