// SkeletonAnimationQueuing: on its first frame, queues animations on a skeleton's tracks,
// in array order, with the runtime's queuing delay (see AnimationState.h for what the
// delay counts from). Unknown names or tracks are reported by the runtime and skipped.
//     {"type": "SkeletonAnimationQueuing", "skeletonAnimation": "Level/Cat",
//      "queueData": [{"trackIndex": 0, "animationName": "wave", "loop": false, "delayTime": 0},
//                    {"trackIndex": 0, "animationName": "idle", "loop": true, "delayTime": 0.5}]}
#pragma once

#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Component.h"

namespace scr {

struct AnimationQueueElement {
    int trackIndex = 0;
    std::string animationName;
    bool loop = false;
    float delayTime = 0;
    void Reflect(eng::FieldVisitor& f);
};

class SkeletonAnimationQueuing : public eng::Component {
public:
    eng::Ref<eng::SkeletonAnimation> skeletonAnimation;
    std::vector<AnimationQueueElement> queueData;

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
