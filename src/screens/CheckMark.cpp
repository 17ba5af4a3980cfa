/*
 * Plays the tick's pop as separate alpha and scale tweens, kept in members so that a replay can
 * kill them first. The stage variant adds a delayed fade-out.
 */
#include "screens/CheckMark.h"

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

namespace scr {

eng::SpriteRenderer* CheckMark::Renderer() {
    if (auto* r = spriteRenderer.get()) return r;
    return gameObject()->GetComponent<eng::SpriteRenderer>();
}

eng::Tween CheckMark::FadeTo(eng::SpriteRenderer* r, float alpha, float seconds) {
    // Only alpha moves, so a tint set on the renderer's colour channels stays.
    return eng::Tweens::To([r] { return r->color.a; }, [r](float a) { r->color.a = a; }, alpha, seconds).SetLink(r);
}

void CheckMark::PlayAnimation() {
    fadeIn_.Kill();
    scale_.Kill();
    transform().SetLocalScale(eng::Vec3(startScale));
    if (eng::SpriteRenderer* r = Renderer()) {
        r->color = eng::Rgba(1, 1, 1, kStartAlpha);
        fadeIn_ = FadeTo(r, 1, duration * kFadeInShare);
    }
    scale_ = eng::Tweens::Scale(&transform(), 1.0f, duration).SetEase(curve);
}

// The call is virtual, so a CheckMarkStage also schedules its fade-out from here.
void CheckMark::Start() { PlayAnimation(); }

void CheckMark::Reflect(eng::FieldVisitor& f) {
    f.Field("spriteRenderer", spriteRenderer);
    f.Field("curve", curve);
    f.Field("startScale", startScale);
    f.Field("duration", duration);
}

// The old fade-out must be killed before the pop restarts, or it would pull the alpha down again.
// With the default duration of 0.35 s the new one starts at 0.2625 + 0.35 = 0.6125 s.
void CheckMarkStage::PlayAnimation() {
    fadeOut_.Kill();
    CheckMark::PlayAnimation();
    if (eng::SpriteRenderer* r = Renderer())
        fadeOut_ = FadeTo(r, 0, kFadeOutDuration).SetDelay(duration * kFadeInShare + kHoldAfterFadeIn);
}

}  // namespace scr
