// The tween action kinds: what a TweenAction (TweenAction.h) moves.
//   TweenColorSpriteRenderer  a sprite renderer's colour to `color`
//   TweenRotate               a transform's world rotation to `euler`, the shorter way
//   TweenScale                a transform's local scale to `scale`
//   TweenTranslate            a transform's world position to where `target` is when built
//   TweenSequence             the tweens of `tweenActions`, one after the other
// Each kind with no subject (or target) logs one warning and builds nothing.
// TweenSequence: every child applies its own settings and events to its own tween, then
// the sequence gets this action's settings and events. An empty array builds nothing and
// raises nothing. An entry that leads back to a sequence being built (the sequence itself,
// or a cycle through other sequences) is skipped with an error line, as is a dead entry.
#pragma once

#include <vector>

#include "engine/core/Transform.h"
#include "engine/gfx/Renderer.h"
#include "screens/TweenAction.h"

namespace scr {

class TweenColorSpriteRenderer : public TweenAction {
public:
    eng::Ref<eng::SpriteRenderer> subject;
    eng::Rgba color{1, 1, 1, 1};

    eng::Tween PlayTween() override;
    void Reflect(eng::FieldVisitor& f) override;
};

class TweenRotate : public TweenAction {
public:
    eng::Ref<eng::Transform> subject;
    eng::Vec3 euler{0};

    eng::Tween PlayTween() override;
    void Reflect(eng::FieldVisitor& f) override;
};

class TweenScale : public TweenAction {
public:
    eng::Ref<eng::Transform> subject;
    eng::Vec3 scale{1};

    eng::Tween PlayTween() override;
    void Reflect(eng::FieldVisitor& f) override;
};

class TweenTranslate : public TweenAction {
public:
    eng::Ref<eng::Transform> subject;
    eng::Ref<eng::Transform> target;

    eng::Tween PlayTween() override;
    void Reflect(eng::FieldVisitor& f) override;
};

class TweenSequence : public TweenAction {
public:
    std::vector<eng::Ref<TweenAction>> tweenActions;

    eng::Tween PlayTween() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
