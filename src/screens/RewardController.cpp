/*
 * Shows the offered skin, holds back the decline answer, pulses the claim button and hands over
 * the skin when the video request calls back. Show and Close both start by killing the running
 * tweens, so none from one opening runs on into the next. Claim's callback works from references
 * copied before the request and ends by closing the screen.
 */
#include "screens/RewardController.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "player/UserData.h"
#include "screens/SkinRewards.h"
#include "services/AppEventTracker.h"

namespace scr {

void RewardController::ShowOfferedSkin() {
    if (!eraserImage) return;
    if (!eraserProperty) {
        eng::Log::Warning("RewardController on \"", gameObject()->name(), "\": no skin to offer");
        return;
    }
    eraserImage->SetSprite(eraserProperty->spriteDisplay);
    eraserImage->SetNativeSize();
    eng::RectTransform* rt = eraserImage->rectTransform();
    if (!rt) return;
    // SetNativeSize has to run first, as the fit is worked out from the size it sets. An empty
    // size is turned away before the division.
    const eng::Vec2 size = rt->sizeDelta;
    if (size.x <= 0 || size.y <= 0) return;
    // The smaller ratio keeps the proportions and fits both sides: 660 x 440 gives min(0.5, 0.75)
    // = 0.5, shown as 330 x 220. A picture smaller than the box is enlarged.
    const float s = std::min(kImageBox / size.x, kImageBox / size.y);
    rt->transform().SetLocalScale(eng::Vec3(s, s, 1));
}

void RewardController::StopTweens() {
    // The pulse loops without end, so it goes on until it is killed here.
    if (claimTween.IsActive()) claimTween.Kill();
    claimTween = eng::Tween();
    if (declineFade_.IsActive()) declineFade_.Kill();
    declineFade_ = eng::Tween();
}

void RewardController::Show() {
    StopTweens();
    gameObject()->SetActive(true);
    ShowOfferedSkin();
    if (loseItCanvasGroup) {
        eng::Ref<eng::CanvasGroup> group = loseItCanvasGroup;
        // The group's object stays inactive through the delay, so the decline button cannot be
        // pressed while it is still invisible.
        group->gameObject()->SetActive(false);
        group->SetAlpha(0);
        declineFade_ = eng::Tweens::Fade(group.get(), 1.0f, kDeclineFade).SetDelay(kDeclineDelay).OnStart([group] {
            if (group) group->gameObject()->SetActive(true);
        });
    }
    if (claimTransform) {
        // A pulse killed midway leaves its scale behind; going back to 1 keeps the next pulse from
        // starting there.
        claimTransform->transform().SetLocalScale(eng::Vec3(1));
        claimTween = eng::Tweens::Scale(&claimTransform->transform(), kPulseScale, kPulseDuration)
                         .SetEase(claimTweenCurve)
                         .SetLoops(-1, eng::LoopType::Restart);
    }
}

void RewardController::Claim() {
    AudioManager::PlaySFX(SFXId::Button);
    // The video may outlast the screen. The closure therefore owns the skin and tests self before
    // closing, so the reward does not depend on the screen still being there.
    eng::Ref<RewardController> self(this);
    std::shared_ptr<EraserProperty> skin = eraserProperty;
    eng::Ref<EraseBrushController> brush = brushController;
    RequestSkinVideo("unlock_eraser_reward", [self, skin, brush] {
        // A claim counts its video once more on top of the ad manager's count.
        if (UserData* user = UserData::current()) {
            if (++user->tempData.rewardedAdsCount == 7) AppEventTracker::PushEvent_7RewardedAds();
        }
        if (!skin) return;
        // Three separate effects: the skin becomes the player's chosen one, joins the unlocked
        // ones and goes on the brush. A missing record or brush skips its own step without
        // stopping the others.
        if (UserData::current()) UserData::current()->eraserId = skin->id;
        AddUnlockedEraser(skin->id);
        if (EraseBrushController* b = BrushOrScene(brush, "RewardController")) b->SetProperty(skin);
        if (self) self->Close();
    });
}

void RewardController::Lose() {
    AudioManager::PlaySFX(SFXId::Button);
    Close();
}

void RewardController::Close() {
    StopTweens();
    gameObject()->SetActive(false);
}

void RewardController::Reflect(eng::FieldVisitor& f) {
    f.Field("loseItCanvasGroup", loseItCanvasGroup);
    f.Field("claimTransform", claimTransform);
    f.Field("claimTweenCurve", claimTweenCurve);
    f.Field("eraserImage", eraserImage);
    f.Field("eraserProperty", eraserProperty);
    f.Field("brushController", brushController);
}

}  // namespace scr
