// FollowPosition: copies a target's position (and, when asked, its rotation) onto this
// object every frame. targetSpace says which of the target's values is read, sourceSpace
// which of this object's values is written: World (the default) or Self (local).
// A missing target leaves the object where it is.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace scr {

enum class FollowSpace { World, Self };
const std::vector<std::string>& FollowSpaceNames();

class FollowPosition : public eng::Component {
public:
    eng::Ref<eng::Transform> target;
    bool followPosition = true;
    bool followRotation = false;
    FollowSpace targetSpace = FollowSpace::World;
    FollowSpace sourceSpace = FollowSpace::World;

    void Update() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
