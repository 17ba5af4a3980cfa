// LevelViewController: the normal track's level-select grid. One LevelViewButton cell per
// designed level is laid out in the template (four a row, 192 x 208 with gaps of 36 and
// 60); at creation the grid sizes its scrolled content for levelMetaData's level count.
//
//     {"type": "LevelViewController", "levelMetaData": "levels/level_index.json",
//      "levelViewButtons": [...], "contentRectTransform": "LevelView/Scroll/Content",
//      "canvasGroup": "LevelView", "selectedColor": "#ffd86bff",
//      "spriteLevelUnknown": "art/ui/grids/icon_unknown.png", ...}
// Show() fades the grid in (no input until the fade ends), gives every cell its look from
// the player's record and scrolls so that the player's level is in view (past the
// designed levels: the last one reached); Close() plays the button sound and fades it
// out. Cells keep the numbers and icons the template gives them; a level not reached yet
// shows spriteLevelUnknown in spriteButtonLevelUnknown, a reached one its own icon in
// spriteButtonLevelUnlocked, and the player's level is tinted selectedColor. A cell press
// past the player's highest reached level does nothing; any other press stores the level
// and starts the HUD's level-load sequence (without the rating prompt), which closes the
// grid behind its cover.
#pragma once

#include <memory>
#include <vector>

#include "game/LevelCatalogue.h"
#include "screens/Dialog.h"
#include "screens/LevelButtonBase.h"

namespace scr {

class LevelViewController;

class LevelViewButton : public LevelButtonBase {
public:
    eng::Ref<LevelViewController> levelViewController;
    void ButtonPressed();
    // The icon the template gave the cell, kept before a locked look covers it.
    const std::shared_ptr<eng::Sprite>& OwnIcon();

private:
    bool ownIconKept_ = false;
    std::shared_ptr<eng::Sprite> ownIcon_;
};

class LevelViewController : public Dialog {
public:
    static constexpr float pad_h = 36, pad_v = 60, box_w = 192, box_h = 208;
    static constexpr int levelPerRow = 4;
    // Room the content keeps beyond its rows and their padding.
    static constexpr float kContentExtra = 175;

    std::shared_ptr<LevelIndexData> levelMetaData;
    std::vector<eng::Ref<LevelViewButton>> levelViewButtons;
    eng::Ref<eng::RectTransform> contentRectTransform;
    eng::Rgba selectedColor{1, 0.85f, 0.3f, 1};
    std::shared_ptr<eng::Sprite> spriteLevelUnknown;
    std::shared_ptr<eng::Sprite> spriteButtonLevelUnknown;
    std::shared_ptr<eng::Sprite> spriteButtonLevelUnlocked;

    void Show();
    void Close();

    int rowCount() const { return rowCount_; }
    float contentHeight() const { return contentHeight_; }
    // Rows and content height for a number of levels.
    static int RowsFor(int levels);
    static float ContentHeightFor(int levels);

    void Awake() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    int levelCount_ = 0;
    int rowCount_ = 0;
    float contentHeight_ = 0;
};

}  // namespace scr
