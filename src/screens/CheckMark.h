// CheckMark and CheckMarkStage: a tick that pops in on its first frame (and whenever a
// scene event calls PlayAnimation): it starts at startScale and a quarter opaque, fades
// to opaque over duration x 0.75 and shrinks to scale 1 over duration with `curve` as the
// ease. CheckMarkStage then fades out again over 0.4 s, starting duration x 0.75 + 0.35 s
// after the pop began; CheckMark stays.
// Playing again restarts the pop from the beginning (the previous pop's tweens are
// killed, so they do not fight). With no spriteRenderer set, the object's own is used;
// with none at all only the scale moves.
#pragma once

#include "engine/core/Component.h"
#include "engine/gfx/Renderer.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace scr {

class CheckMark : public eng::Component {
public:
    static constexpr float kStartAlpha = 0.25f;
    static constexpr float kFadeInShare = 0.75f;  // of duration

    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::AnimationCurve curve;
    float startScale = 1.5f;
    float duration = 0.35f;

    virtual void PlayAnimation();

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

protected:
    eng::SpriteRenderer* Renderer();
    eng::Tween FadeTo(eng::SpriteRenderer* r, float alpha, float seconds);

    eng::Tween fadeIn_, scale_;
};

class CheckMarkStage : public CheckMark {
public:
    static constexpr float kFadeOutDuration = 0.4f;
    static constexpr float kHoldAfterFadeIn = 0.35f;

    void PlayAnimation() override;

private:
    eng::Tween fadeOut_;
};

}  // namespace scr
