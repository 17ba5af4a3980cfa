/*
 * Copies a target's pose onto this object once per frame, without offset or smoothing. Reflect
 * resets unknown space values, and Update treats anything but Self as World.
 */
#include "screens/FollowPosition.h"

#include "engine/core/Fields.h"

namespace scr {

const std::vector<std::string>& FollowSpaceNames() {
    // The order must follow FollowSpace, World then Self, because Reflect uses this list to name
    // the enum's values.
    static const std::vector<std::string> n = {"World", "Self"};
    return n;
}

void FollowPosition::Update() {
    eng::Transform* t = target.get();
    if (!t) return;
    eng::Transform& me = transform();
    if (followPosition) {
        // Mixed spaces copy the bare numbers without converting them: a target at local (1, 2, 0)
        // read as Self and written as World puts this object at world (1, 2, 0).
        const eng::Vec3 p = targetSpace == FollowSpace::Self ? t->localPosition() : t->position();
        if (sourceSpace == FollowSpace::Self)
            me.SetLocalPosition(p);
        else
            me.SetPosition(p);
    }
    if (followRotation) {
        const eng::Quat r = targetSpace == FollowSpace::Self ? t->localRotation() : t->rotation();
        if (sourceSpace == FollowSpace::Self)
            me.SetLocalRotation(r);
        else
            me.SetRotation(r);
    }
}

void FollowPosition::Reflect(eng::FieldVisitor& f) {
    f.Field("target", target);
    f.Field("followPosition", followPosition);
    f.Field("followRotation", followRotation);
    f.Field("targetSpace", targetSpace, FollowSpaceNames());
    f.Field("sourceSpace", sourceSpace, FollowSpaceNames());
    for (auto [name, space] : {std::pair{"targetSpace", &targetSpace}, std::pair{"sourceSpace", &sourceSpace}})
        if (*space != FollowSpace::World && *space != FollowSpace::Self) {
            *space = FollowSpace::World;
            f.Reject(name, "expected World or Self");
        }
}

}  // namespace scr
