// TutorialLevel: the guiding hand of one tutorial level. It fades in, follows the
// designer's path over the part to erase, fades out, and does it again without end.
//
//     level->PlayAnimation();   // from the start: invisible for kFadeDelay, then the loop
//     level->StopAnimation();   // hidden and paused; the next PlayAnimation starts over
// Lives on a child of the TutorialController, with a TweenPath (usually its own child)
// whose target is the hand object.
// Traps: the sequence is built once and restarted afterwards, so a path changed after the
// first play is not seen; the hand's sprite should sit under `handObject`, offset so the
// fingertip is at the object's position.
#pragma once

#include "engine/core/Component.h"
#include "engine/gfx/Renderer.h"
#include "engine/tween/Tween.h"
#include "game/TweenPath.h"

namespace scr {

class TutorialLevel : public eng::Component {
public:
    eng::Ref<TweenPath> tweenPath;
    eng::Ref<eng::GameObject> handObject;
    eng::Ref<eng::SpriteRenderer> handRenderer;

    static constexpr float kFadeDelay = 0.4f;
    static constexpr float kFadeDuration = 0.35f;

    void PlayAnimation();
    void StopAnimation();

    bool playing() const { return tween.IsPlaying(); }
    bool built() const { return tween.IsActive(); }

    void Reflect(eng::FieldVisitor& f) override;

private:
    void Build();

    bool stopped = false;
    eng::Sequence tween;
};

}  // namespace scr
