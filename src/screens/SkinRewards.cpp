/*
 * Wraps the steps around a skin earned by video: asking for the ad, recording the unlock and
 * finding the brush to apply it to. The outcome arrives through callbacks, so nothing is granted
 * when RequestSkinVideo returns.
 */
#include "screens/SkinRewards.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "player/SerializeEventHandler.h"
#include "player/UserData.h"
#include "screens/CanvasController.h"
#include "services/AdvertiseManager.h"
#include "services/AppEventTracker.h"

namespace scr {

void RequestSkinVideo(const std::string& position, std::function<void()> granted) {
    AdvertiseManager::Instance()->ShowRewardedAd(
        [position, granted = std::move(granted)] {
            AppEventTracker::PushEvent_Rewarded_Ads(position, true);
            if (granted) granted();
        },
        [position] {
            // Looked up at failure time, since the HUD may have changed since the request.
            if (CanvasController* hud = CanvasController::current()) hud->ShowWarning();
            AppEventTracker::PushEvent_Rewarded_Ads(position, false);
        });
}

void AddUnlockedEraser(const std::string& id) {
    if (!UserData::current() || id.empty()) return;
    auto& ids = UserData::current()->unlockedEraserIds;
    // A duplicate id is not added twice, but the save below still runs.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    SaveProgress("skin " + id + " unlocked");  // the video was watched; it must not be lost
}

EraseBrushController* BrushOrScene(const eng::Ref<EraseBrushController>& brush, const char* who) {
    if (brush) return brush.get();
    EraseBrushController* found = eng::FindObjectOfType<EraseBrushController>(true);
    if (!found) eng::Log::Warning(who, ": no eraser in the scene; the skin is only stored");
    return found;
}

}  // namespace scr
