// HintObject: starts and stops the hint animation of a sprite (a pulse, a glow: whatever
// the object's Animator plays while it is enabled).
//
//     hint->CallHint();     // enables the Animator: the hint plays
//     hint->CancelHint();   // running: colour back to opaque white, Animator disabled
// On the first frame it takes the SpriteRenderer and the Animator of its own object,
// replacing whatever a template had set. Keep the Animator component disabled in the
// template so the hint waits for CallHint.
// Trap: CancelHint does nothing at all (not even the colour reset) while the animation is
// not running, so a tint set by someone else survives it.
#pragma once

#include "engine/core/Component.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/Animator.h"

namespace scr {

class HintObject : public eng::Component {
public:
    void CallHint();
    void CancelHint();

    bool isHinting() const { return _anim && _anim->isActiveAndEnabled(); }

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Ref<eng::Animator> _anim;
    eng::Ref<eng::SpriteRenderer> spriteHint;
};

}  // namespace scr
