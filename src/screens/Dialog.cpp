/*
 * Fades a dialog's panel and background in and out and uses the object's active flag as the open
 * state. Opening and closing both kill the two running tweens first, then start new ones in the
 * same two handles, so an old fade cannot finish into a new state. The last step of either
 * direction waits for the panel tween's completion.
 */
#include "screens/Dialog.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "screens/ObjectPath.h"

namespace scr {

bool Dialog::IsOpen() const { return gameObject()->activeSelf(); }

void Dialog::KillFades() {
    panelFade_.Kill();
    backgroundFade_.Kill();
}

void Dialog::WarnUnbound() {
    if (warned_) return;
    warned_ = true;
    eng::Log::Warning("dialog ", ObjectPath(gameObject()), " has no canvasGroup: it shows and closes without fading");
}

void Dialog::ShowDialog() {
    KillFades();
    gameObject()->SetActive(true);
    if (eng::CanvasGroup* group = canvasGroup.get()) {
        group->blocksRaycasts = false;
        group->SetAlpha(0);
        // The callback runs after this function has returned, so it keeps a Ref and tests it
        // instead of using the raw pointer.
        eng::Ref<eng::CanvasGroup> g = group;
        panelFade_ = eng::Tweens::Fade(group, 1, kShowFade).OnComplete([g] {
            if (g) g->blocksRaycasts = true;
        });
    } else {
        WarnUnbound();
    }
    if (bgImage) backgroundFade_ = eng::Tweens::Fade(bgImage.get(), kBackgroundAlpha, kBackgroundFade);
}

void Dialog::CloseDialog() {
    KillFades();
    if (bgImage) backgroundFade_ = eng::Tweens::Fade(bgImage.get(), 0, kBackgroundFade);
    eng::CanvasGroup* group = canvasGroup.get();
    if (!group) {
        WarnUnbound();
        gameObject()->SetActive(false);
        return;
    }
    group->blocksRaycasts = false;
    // The panel is already invisible, so the fade from 0 to 0 below only serves as a 0.2 s timer,
    // long enough for the 0.15 s background fade to end first.
    group->SetAlpha(0);
    eng::Ref<eng::GameObject> self = gameObject();
    panelFade_ = eng::Tweens::Fade(group, 0, kCloseFade).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void Dialog::Reflect(eng::FieldVisitor& f) {
    f.Field("canvasGroup", canvasGroup);
    f.Field("bgImage", bgImage);
}

}  // namespace scr
