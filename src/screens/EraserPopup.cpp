/*
 * Keeps the lit cell, the brush's skin and the id in the player record in step. Taps arrive as
 * cell indexes and go through CellAt; a free choice and an earned unlock both end in Select.
 * OnVisible works the other way, from the record to the cells, and leaves the brush alone.
 */
#include "screens/EraserPopup.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "player/UserData.h"
#include "screens/CanvasController.h"
#include "screens/SkinRewards.h"

namespace scr {

EraserSelectionView* EraserPopup::CellAt(int index, const char* what) const {
    // The sign is tested before the cast, since -1 as size_t would be a huge number. With 8 cells,
    // 0 to 7 pass and 8 gives the warning and null; an empty slot is refused the same way.
    if (index < 0 || size_t(index) >= selections.size() || !selections[size_t(index)]) {
        eng::Log::Warning("EraserPopup: ", what, " for cell ", index, ", which the popup does not have");
        return nullptr;
    }
    return selections[size_t(index)].get();
}

void EraserPopup::Select(EraserSelectionView* target) {
    // The old cell is cleared before the new one is lit, so choosing the same cell again leaves it
    // lit.
    if (selected) selected->Deselect();
    selected = target;
    if (!target) return;
    target->Select(selectedColor);
    if (EraseBrushController* brush = BrushOrScene(brushController, "EraserPopup")) {
        brush->eraserProperty = target->eraserProperty;
        brush->ApplyProperty();
    }
    // A cell without a skin leaves the stored id as it was.
    if (UserData::current() && target->eraserProperty) UserData::current()->eraserId = target->SkinId();
}

void EraserPopup::SelectButtonPressed(int index) {
    AudioManager::PlaySFX(SFXId::Button);
    if (EraserSelectionView* cell = CellAt(index, "a choice")) Select(cell);
}

void EraserPopup::OnVisible() {
    if (!UserData::current()) return;
    const UserData& u = *UserData::current();
    EraserSelectionView* found = nullptr;
    for (const auto& cell : selections)
        if (cell && cell->eraserProperty && cell->SkinId() == u.eraserId) {
            found = cell.get();
            break;
        }
    // If no cell carries the stored skin, found is null: the old highlight goes and nothing is
    // selected.
    if (selected && selected.get() != found) selected->Deselect();
    selected = found;
    if (found) found->Select(selectedColor);
    const auto& owned = u.unlockedEraserIds;
    for (const auto& cell : selections)
        if (cell && cell->eraserProperty && std::find(owned.begin(), owned.end(), cell->SkinId()) != owned.end())
            cell->Unlock();
}

void EraserPopup::UnlockButtonPressed(int index) {
    AudioManager::PlaySFX(SFXId::Button);
    EraserSelectionView* cell = CellAt(index, "an unlock");
    if (!cell) return;
    eng::Ref<EraserPopup> self(this);
    eng::Ref<EraserSelectionView> target(cell);
    // The id is copied now because the cell may be gone when the video ends, and the reward is
    // recorded even then.
    const std::string id = cell->SkinId();
    RequestSkinVideo("unlock_eraser_popup", [self, target, id] {
        // The video was watched: the skin is the player's even if the popup has gone
        // (then it is only owned, not put on the brush).
        if (self && target) {
            target->Unlock();
            self->Select(target.get());
        }
        AddUnlockedEraser(id);
    });
}

void EraserPopup::Close() {
    if (CanvasController* hud = CanvasController::current(); hud && hud->eraserPopup.get() == this)
        hud->SetEraserPopupVisible(false);
    else
        gameObject()->SetActive(false);
}

void EraserPopup::Reflect(eng::FieldVisitor& f) {
    f.Field("canvasGroup", canvasGroup);
    f.Field("selections", selections);
    f.Field("selectedColor", selectedColor);
    f.Field("brushController", brushController);
}

}  // namespace scr
