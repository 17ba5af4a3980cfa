/*
 * Restarts the animator's current state at a random point, once, when the component starts;
 * without an animator it only logs a warning.
 */
#include "screens/AnimationClipRandomRange.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "screens/ObjectPath.h"

namespace scr {

void AnimationClipRandomRange::Start() {
    eng::Animator* a = animator.get();
    if (!a) {
        eng::Log::Warning("AnimationClipRandomRange on \"", ObjectPath(gameObject()), "\" has no animator");
        return;
    }
    const eng::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    if (info.name.empty()) return;  // nothing playing: nothing to shift
    // The same state is played on the same layer 0 that was queried, so only its phase changes.
    a->Play(info.name, 0, eng::Random::Value());
}

void AnimationClipRandomRange::Reflect(eng::FieldVisitor& f) { f.Field("animator", animator); }

}  // namespace scr
