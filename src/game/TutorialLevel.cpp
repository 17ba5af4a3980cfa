/*
 * Runs the endless hand animation of one tutorial level as a single looping sequence: fade in,
 * path, fade out. The first play builds it; stopping pauses it and hides the hand, and later plays
 * restart it while it is still active.
 */
#include "game/TutorialLevel.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace scr {

namespace {
eng::Tween FadeHand(eng::SpriteRenderer* hand, float to, float seconds) {
    return eng::Tweens::To([hand] { return hand->color.a; }, [hand](float a) { hand->color.a = a; }, to, seconds)
        .SetLink(hand);
}
}  // namespace

void TutorialLevel::PlayAnimation() {
    // Comes before Build because the fade-in starts from the current alpha.
    if (handRenderer) handRenderer->color = eng::Rgba(1, 1, 1, 0);
    // One sequence per set-up: a play while it runs starts it over instead of adding a second.
    if (tween.IsActive())
        tween.Restart();
    else
        Build();
    if (handObject) handObject->SetActive(true);
}

void TutorialLevel::Build() {
    tween = eng::Tweens::NewSequence();
    if (handRenderer) tween.Append(FadeHand(handRenderer.get(), 1, kFadeDuration).SetDelay(kFadeDelay));
    if (tweenPath) tween.Append(tweenPath->Build());
    if (handRenderer) tween.Append(FadeHand(handRenderer.get(), 0, kFadeDuration));
    tween.SetLoops(-1).SetLink(this);
}

void TutorialLevel::StopAnimation() {
    // Paused rather than killed, so the sequence stays active and the next play restarts it.
    if (tween.IsActive()) tween.Pause();
    stopped = true;
    if (handObject) handObject->SetActive(false);
}

void TutorialLevel::Reflect(eng::FieldVisitor& f) {
    f.Field("tweenPath", tweenPath);
    f.Field("handObject", handObject);
    f.Field("handRenderer", handRenderer);
}

}  // namespace scr
