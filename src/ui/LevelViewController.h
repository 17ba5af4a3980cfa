// LevelViewController: the normal track's level-select grid. One LevelViewButton cell per
// designed level is laid out in the template (four a row, 192 x 208 with gaps of 36 and
// 60); at creation the grid sizes its scrolled content for levelMetaData's level count.
//
//     {"type": "LevelViewController", "levelMetaData": "levels/level_index.json",
//      "levelViewButtons": [...], "contentRectTransform": "LevelView/Scroll/Content",
//      "canvasGroup": "LevelView"}
// Show() fades the grid in (no input until the fade ends) and scrolls so that the player's
// level is in view; Close() plays the button sound and fades it out. A cell press past
// the player's highest reached level does nothing; any other press stores the level and
// starts the HUD's level-load sequence (without the rating prompt), which closes the grid
// behind its cover. Cells keep the numbers, icons and colours the template gives them.
#pragma once

#include <memory>
#include <vector>

#include "game/LevelCatalogue.h"
#include "ui/Dialog.h"
#include "ui/LevelButtonBase.h"

namespace scr {

class LevelViewController;

class LevelViewButton : public LevelButtonBase {
  public:
    eng::Ref<LevelViewController> levelViewController;
    void ButtonPressed();
};

class LevelViewController : public Dialog {
  public:
    static constexpr float pad_h = 36, pad_v = 60, box_w = 192, box_h = 208;
    static constexpr int levelPerRow = 4;

    std::shared_ptr<LevelIndexData> levelMetaData;
    std::vector<eng::Ref<LevelViewButton>> levelViewButtons;
    eng::Ref<eng::RectTransform> contentRectTransform;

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
