/*
 * Sizes the scrolled content once at creation, then dresses the cells anew at each opening. Show
 * reads the current and the highest level, gives each cell its look and a link back to the grid,
 * and scrolls to the cell to show. A press goes from the cell to ChooseLevel, which receives a
 * closure that closes this grid.
 */
#include "screens/LevelViewController.h"

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "player/UserData.h"

namespace scr {

void LevelViewButton::ButtonPressed() {
    if (!UserData::current()) return;
    // The closure may run after this call has returned, so it holds a Ref and tests it before
    // closing the grid.
    eng::Ref<LevelViewController> grid = levelViewController;
    ChooseLevel(level, UserData::current()->maxLevel, false, [grid] {
        if (grid) grid->Close();
    });
}

const std::shared_ptr<eng::Sprite>& LevelViewButton::OwnIcon() {
    // The flag, not a null test, marks the icon as kept: a cell drawn without a sprite would
    // otherwise pick up the unknown icon at the next opening. The first call has to come before
    // ShowLook changes the image.
    if (!ownIconKept_ && image) {
        ownIcon_ = image->sprite();
        ownIconKept_ = true;
    }
    return ownIcon_;
}

// Rounds up, so a part-filled row counts: 8 levels give 2 rows, 9 give 3.
int LevelViewController::RowsFor(int levels) { return levels / levelPerRow + (levels % levelPerRow ? 1 : 0); }

float LevelViewController::ContentHeightFor(int levels) {
    const int rows = RowsFor(levels);
    // For 9 levels: 3 rows, so 120 + 624 + 120 + 175 = 1039.
    return 2 * pad_v + box_h * rows + pad_v * (rows - 1) + kContentExtra;
}

void LevelViewController::Awake() {
    levelCount_ = levelMetaData ? levelMetaData->MaxLevel() : 0;
    rowCount_ = RowsFor(levelCount_);
    contentHeight_ = ContentHeightFor(levelCount_);
    if (contentRectTransform) contentRectTransform->SetSizeWithCurrentAnchors(1, contentHeight_);
}

void LevelViewController::Show() {
    ShowDialog();
    // Without a player record, level 1 counts as both current and highest reached.
    const int current = UserData::current() ? UserData::current()->level : 1;
    const int reachable = UserData::current() ? UserData::current()->maxLevel : 1;
    const CellLooks looks{selectedColor, spriteLevelUnknown, spriteButtonLevelUnknown, spriteButtonLevelUnlocked};
    for (auto& cell : levelViewButtons) {
        if (!cell) continue;
        cell->levelViewController = this;
        ShowLook(*cell, looks, cell->level <= reachable, cell->level == current, cell->OwnIcon());
    }
    ScrollToCell(CellToShow(levelViewButtons, current, reachable));
}

void LevelViewController::Close() {
    AudioManager::PlaySFX(SFXId::Button);
    CloseDialog();
}

void LevelViewController::Reflect(eng::FieldVisitor& f) {
    Dialog::Reflect(f);
    f.Field("levelMetaData", levelMetaData);
    f.Field("levelViewButtons", levelViewButtons);
    f.Field("contentRectTransform", contentRectTransform);
    f.Field("selectedColor", selectedColor);
    f.Field("spriteLevelUnknown", spriteLevelUnknown);
    f.Field("spriteButtonLevelUnknown", spriteButtonLevelUnknown);
    f.Field("spriteButtonLevelUnlocked", spriteButtonLevelUnlocked);
}

}  // namespace scr
