/*
 * The Animator's enabled state is the only record of a running hint, so starting, stopping and the
 * check all go through it.
 */
#include "erase/HintObject.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace scr {

void HintObject::Start() {
    spriteHint = gameObject()->GetComponent<eng::SpriteRenderer>();
    _anim = gameObject()->GetComponent<eng::Animator>();
}

void HintObject::CallHint() {
    if (_anim) _anim->SetEnabled(true);
}

void HintObject::CancelHint() {
    if (!isHinting()) return;
    if (spriteHint) spriteHint->color = eng::Rgba(1, 1, 1, 1);
    // Not null here: isHinting() is false without an Animator.
    _anim->SetEnabled(false);
}

void HintObject::Reflect(eng::FieldVisitor& f) { f.Field("_anim", _anim); }

}  // namespace scr
