/*
 * Sizes, opens and closes the grid of level cells. Awake sets the content height from the
 * catalogue's level count, and Show links each cell back to the grid before scrolling. A press
 * then passes the grid's Close to ChooseLevel as a callback.
 */
#include "ui/LevelViewController.h"

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"
#include "game/UserData.h"

namespace scr {

void LevelViewButton::ButtonPressed() {
    if (!UserData::current) return;
    // The callback holds its own copy of the reference instead of the cell's this, so it does not
    // touch the cell when it runs.
    eng::Ref<LevelViewController> grid = levelViewController;
    ChooseLevel(level, UserData::current->maxLevel, false, [grid] {
        if (grid) grid->Close();
    });
}

int LevelViewController::RowsFor(int levels) {
    // A partly filled last row counts as a whole one: 10 levels give 2 + 1 = 3 rows, 8 give 2.
    return levels / levelPerRow + (levels % levelPerRow ? 1 : 0);
}

float LevelViewController::ContentHeightFor(int levels) {
    const int rows = RowsFor(levels);
    // The gaps lie only between rows, hence rows - 1: 3 rows give 120 + 624 + 120 + 175 = 1039.
    return 2 * pad_v + box_h * rows + pad_v * (rows - 1) + 175;
}

void LevelViewController::Awake() {
    levelCount_ = levelMetaData ? levelMetaData->MaxLevel() : 0;
    rowCount_ = RowsFor(levelCount_);
    contentHeight_ = ContentHeightFor(levelCount_);
    if (contentRectTransform) contentRectTransform->SetSizeWithCurrentAnchors(1, contentHeight_);
}

void LevelViewController::Show() {
    ShowDialog();
    // Stays null without user data or a cell for the player's level; the grid then opens without
    // scrolling.
    LevelViewButton* currentCell = nullptr;
    for (auto& cell : levelViewButtons) {
        if (!cell) continue;
        cell->levelViewController = this;
        if (UserData::current && cell->level == UserData::current->level) currentCell = cell.get();
    }
    // Open on the player's level rather than on level 1.
    if (currentCell && contentRectTransform && currentCell->rectTransform)
        if (auto* scroll =
                contentRectTransform->gameObject()->GetComponentInParent<eng::ScrollRect>())
            scroll->ScrollToShow(*currentCell->rectTransform);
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
}

}  // namespace scr
