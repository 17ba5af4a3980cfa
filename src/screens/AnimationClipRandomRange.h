// AnimationClipRandomRange: on its first frame, plays the animator's current state again
// from a random normalised time in [0, 1], so copies of one looping animation placed side
// by side do not move in step.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Animator.h"

namespace scr {

class AnimationClipRandomRange : public eng::Component {
public:
    eng::Ref<eng::Animator> animator;

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
