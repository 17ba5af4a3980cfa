/*
 * Builds the tweens for the concrete kinds. Each PlayTween checks its references, stores the
 * engine's tween in `tween`, has SubcribeEvents add the shared settings, and returns the handle so
 * that a sequence can append it. TweenSequence calls PlayTween on its children, so nested
 * sequences are built from the inside out, and `building_` marks those still under way.
 */
#include "screens/TweenActions.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "screens/ObjectPath.h"

namespace scr {

eng::Tween TweenColorSpriteRenderer::PlayTween() {
    eng::SpriteRenderer* r = subject.get();
    if (!r) {
        WarnMissing("TweenColorSpriteRenderer", "subject");
        return {};
    }
    // The renderer's colour is a plain field, so the tween is linked to the renderer by hand.
    tween = eng::Tweens::To([r] { return r->color; }, [r](eng::Rgba c) { r->color = c; }, color, duration).SetLink(r);
    SubcribeEvents();
    return tween;
}

void TweenColorSpriteRenderer::Reflect(eng::FieldVisitor& f) {
    TweenAction::Reflect(f);
    f.Field("subject", subject);
    f.Field("color", color);
}

eng::Tween TweenRotate::PlayTween() {
    if (!subject) {
        WarnMissing("TweenRotate", "subject");
        return {};
    }
    tween = eng::Tweens::Rotate(subject.get(), euler, duration, eng::RotateMode::Shortest);
    SubcribeEvents();
    return tween;
}

void TweenRotate::Reflect(eng::FieldVisitor& f) {
    TweenAction::Reflect(f);
    f.Field("subject", subject);
    f.Field("euler", euler);
}

eng::Tween TweenScale::PlayTween() {
    if (!subject) {
        WarnMissing("TweenScale", "subject");
        return {};
    }
    tween = eng::Tweens::Scale(subject.get(), scale, duration);
    SubcribeEvents();
    return tween;
}

void TweenScale::Reflect(eng::FieldVisitor& f) {
    TweenAction::Reflect(f);
    f.Field("subject", subject);
    f.Field("scale", scale);
}

eng::Tween TweenTranslate::PlayTween() {
    if (!subject || !target) {
        WarnMissing("TweenTranslate", !subject ? "subject" : "target");
        return {};
    }
    // The end point is where the target is now; it does not chase a moving target.
    tween = eng::Tweens::Move(subject.get(), target->position(), duration);
    SubcribeEvents();
    return tween;
}

void TweenTranslate::Reflect(eng::FieldVisitor& f) {
    TweenAction::Reflect(f);
    f.Field("subject", subject);
    f.Field("target", target);
}

eng::Tween TweenSequence::PlayTween() {
    if (tweenActions.empty()) return {};
    if (building_) return {};  // reached again through a cycle; the outer call reports it
    // Set before any child is built, so that a path back here finds it. If A holds B and B holds
    // A, playing A builds B; B sees A's flag, logs the entry and skips it, ends with no tweens and
    // returns an empty one, so A builds nothing either.
    building_ = true;
    eng::Sequence seq = eng::Tweens::NewSequence();
    int added = 0;
    for (size_t i = 0; i < tweenActions.size(); ++i) {
        TweenAction* child = tweenActions[i].get();
        if (!child) {
            eng::Log::Error("TweenSequence on \"", ObjectPath(gameObject()), "\": tweenActions[", i,
                            "] is missing; skipped");
            continue;
        }
        if (child->IsBuilding()) {
            eng::Log::Error("TweenSequence on \"", ObjectPath(gameObject()), "\": tweenActions[", i, "] on \"",
                            ObjectPath(child->gameObject()), "\" leads back into a sequence being built; skipped");
            continue;
        }
        eng::Tween t = child->PlayTween();
        // A child with nothing to move returns an inactive tween, which is left out of the count.
        if (!t.IsActive()) continue;
        seq.Append(t);
        ++added;
    }
    // Must be cleared before the early return below: a flag left set would make later PlayTween
    // calls stop at the check at the top.
    building_ = false;
    // Events are attached only past this point, so a sequence without a usable child raises none.
    if (added == 0) {
        seq.Kill();
        return {};
    }
    tween = seq.SetLink(this);
    SubcribeEvents();
    return tween;
}

void TweenSequence::Reflect(eng::FieldVisitor& f) {
    TweenAction::Reflect(f);
    f.Field("tweenActions", tweenActions);
}

}  // namespace scr
