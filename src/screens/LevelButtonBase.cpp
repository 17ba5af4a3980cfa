/*
 * Holds the steps a level grid's cells share: dressing a cell for the player's progress, bringing
 * one cell into view, and turning a press into a stored choice and a level load. ChooseLevel does
 * its checks before its first write, so a refused press leaves the record and the temporary data
 * as they were. The grid hands in its own closing step, which is passed on to the HUD's load
 * animation.
 */
#include "screens/LevelButtonBase.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "player/SerializeEventHandler.h"
#include "player/UserData.h"
#include "screens/CanvasController.h"
#include "services/TrackerController.h"
#include "shared/GameContext.h"

namespace scr {

void LevelButtonBase::Awake() {
    if (!rectTransform) rectTransform = gameObject()->GetComponent<eng::RectTransform>();
}

void LevelButtonBase::Reflect(eng::FieldVisitor& f) {
    f.Field("text", text);
    f.Field("btnImage", btnImage);
    f.Field("image", image);
    f.Field("rectTransform", rectTransform);
    f.Field("level", level);
}

void ShowLook(LevelButtonBase& cell, const CellLooks& looks, bool reached, bool current,
              const std::shared_ptr<eng::Sprite>& icon) {
    if (cell.btnImage) {
        // White is written back to cells that are not current, so a tint from an earlier opening
        // goes away once the player has moved on.
        cell.btnImage->SetColor(current ? looks.selectedColor : eng::Rgba{1, 1, 1, 1});
        if (const auto& frame = reached ? looks.unlockedFrame : looks.unknownFrame) cell.btnImage->SetSprite(frame);
    }
    if (cell.image)
        if (const auto& shown = reached ? icon : looks.unknownIcon) cell.image->SetSprite(shown);
}

void ScrollToCell(LevelButtonBase* cell) {
    if (!cell || !cell->rectTransform) return;
    if (auto* scroll = cell->gameObject()->GetComponentInParent<eng::ScrollRect>())
        scroll->ScrollToShow(*cell->rectTransform);
}

bool ChooseLevel(int level, int reachable, bool eventTrack, std::function<void()> closeGrid) {
    UserData* u = UserData::current();
    // With reachable 12, levels 1 to 12 pass, while 0 and 13 return before anything is stored.
    if (!u || level > reachable || level < 1) return false;
    CanvasController* hud = CanvasController::current();
    // A press during a running change would overwrite the stored level underneath it, so it is
    // refused before the writes below.
    if (hud && hud->LevelChangeUnderWay()) {
        eng::Log::Info("level select: a level change is under way; level ", level, " is not chosen");
        return false;
    }
    AppTempData& temp = GameContext::Active().Get<AppTempData>();
    temp.loadlevel_position_forced_ads = "select";
    temp.level_event_summer = eventTrack;
    if (eventTrack)
        u->levelEvent = level;
    else
        u->level = level;
    // Saved before the level loads: a kill during the load restarts at the chosen level.
    SaveProgress(std::string(eventTrack ? "event level " : "level ") + std::to_string(level) + " chosen");
    // Without a HUD the choice is still stored and the result is still true; the load is skipped
    // with a warning.
    if (hud)
        hud->PlayLoadLevelAnimation(std::move(closeGrid), false);
    else
        eng::Log::Warning("level select: no HUD to load level ", level);
    TrackerController::LogEvent("select_level");
    return true;
}

}  // namespace scr
