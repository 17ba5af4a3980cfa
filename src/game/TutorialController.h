// TutorialController: the guiding hand of the first levels. The game controller activates
// its object and calls PlayTutorialAtLevel when a tutorial level has loaded, and stops it
// at the first completed stage (deactivating the object again).
//
//     tutorial->gameObject()->SetActive(true);  tutorial->PlayTutorialAtLevel(1);
// The hand (a child sprite set in the scene) traces the stage's valid points, in the order
// they were registered, and starts over, until StopAnimation.
// Trap: the hand must sit at the scene root or under an unmoved parent: it is moved in
// world units.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace scr {

class TutorialController : public eng::Component {
public:
    eng::Ref<eng::Transform> hand;
    float secondsPerPoint = 0.45f;

    void PlayTutorialAtLevel(int level);
    void StopAnimation();

    int playedLevel() const { return level_; }
    bool playing() const { return path_.IsActive(); }

    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Sequence path_;
    int level_ = 0;
};

}  // namespace scr
