/*
 * Fills the event level grid from the player record each time it opens, and hands a cell's press
 * to ChooseLevel together with a callback that closes the grid. Show also links the cells back to
 * the grid, which the callback relies on.
 */
#include "screens/EventLevelViewController.h"

#include <string>

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "player/UserData.h"

namespace scr {

void EventLevelViewButton::SetLevel(int n) {
    level = n;
    if (text) text->SetText(std::to_string(n));
}

void EventLevelViewButton::ButtonPressed() {
    if (!UserData::current()) return;
    eng::Ref<EventLevelViewController> grid = levelViewController;
    ChooseLevel(level, UserData::current()->maxLevelEvent, true, [grid] {
        if (grid) grid->Close();
    });
}

void EventLevelViewController::Show() {
    // Must come before iconSprites is read below. The exchange empties settle_ before the call, so
    // one deferral is settled only once.
    if (settle_) std::exchange(settle_, {})();
    ShowDialog();
    // Without a player record the numbers from the last Show stay, or 1 and 1 at first.
    if (UserData::current()) {
        maxLevel_ = UserData::current()->maxLevelEvent;
        currentLevel_ = UserData::current()->levelEvent;
    }
    const CellLooks looks{selectedColor, spriteLevelUnknown, spriteButtonLevelUnknown, spriteButtonLevelUnlocked};
    for (size_t i = 0; i < levelViewButtons.size(); ++i) {
        EventLevelViewButton* cell = levelViewButtons[i].get();
        if (!cell) continue;
        cell->levelViewController = this;
        // Cell 0 is level 1. With maxLevel_ 3, cells 0 to 2 count as reached and cell 3, with n =
        // 4, does not.
        const int n = static_cast<int>(i) + 1;
        cell->SetLevel(n);
        ShowLook(*cell, looks, n <= maxLevel_, n == currentLevel_,
                 i < iconSprites.size() ? iconSprites[i] : spriteLevelUnknown);
    }
    ScrollToCell(CellToShow(levelViewButtons, currentLevel_, maxLevel_));
}

void EventLevelViewController::Close() {
    AudioManager::PlaySFX(SFXId::Button);
    CloseDialog();
}

void EventLevelViewController::O() {
    if (settle_) std::exchange(settle_, {})();
    iconSprites.clear();
    // A cell without an image still adds a null entry, so that icon i keeps belonging to cell i.
    for (const auto& cell : levelViewButtons)
        iconSprites.push_back(cell && cell->image ? cell->image->sprite() : nullptr);
}

void EventLevelViewController::Reflect(eng::FieldVisitor& f) {
    Dialog::Reflect(f);
    f.Field("selectedColor", selectedColor);
    f.Field("levelViewButtons", levelViewButtons);
    f.Field("iconSprites", iconSprites);
    f.Field("spriteLevelUnknown", spriteLevelUnknown);
    f.Field("spriteButtonLevelUnknown", spriteButtonLevelUnknown);
    f.Field("spriteButtonLevelUnlocked", spriteButtonLevelUnlocked);
}

}  // namespace scr
