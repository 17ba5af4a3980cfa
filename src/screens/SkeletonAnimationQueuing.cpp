/*
 * Hands a template's list of animations to a skeleton's animation state once, at Start; later
 * changes to the list have no effect.
 */
#include "screens/SkeletonAnimationQueuing.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "screens/ObjectPath.h"

namespace scr {

void AnimationQueueElement::Reflect(eng::FieldVisitor& f) {
    f.Field("trackIndex", trackIndex);
    // Reports the bad value, then falls back to track 0 so the element stays usable.
    if (trackIndex < 0) {
        f.Reject("trackIndex", "expected a track number of 0 or more");
        trackIndex = 0;
    }
    f.Field("animationName", animationName);
    f.Field("loop", loop);
    f.Field("delayTime", delayTime);
}

void SkeletonAnimationQueuing::Start() {
    eng::SkeletonAnimation* sa = skeletonAnimation.get();
    eng::AnimationState* state = sa ? sa->state() : nullptr;
    // Covers both an unset reference and a skeleton without a state; an empty list stays silent.
    if (!state) {
        if (!queueData.empty())
            eng::Log::Warning("SkeletonAnimationQueuing on \"", ObjectPath(gameObject()),
                              "\" has no playable skeleton; nothing queued");
        return;
    }
    for (const auto& e : queueData) state->AddAnimation(e.trackIndex, e.animationName, e.loop, e.delayTime);
}

void SkeletonAnimationQueuing::Reflect(eng::FieldVisitor& f) {
    f.Field("skeletonAnimation", skeletonAnimation);
    f.Field("queueData", queueData);
}

}  // namespace scr
