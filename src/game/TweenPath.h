// TweenPath: a path a designer draws for something to move along, with its own duration
// and ease; the tutorial hand follows one over the part of the picture to erase.
//
//     { "name": "Path", "components": [ { "type": "TweenPath", "target": "Tutorial/Level1/Hand",
//         "points": [[-1.3, 0.3], [1.3, 0.25]], "duration": 1.6, "ease": "InOutSine" } ] }
//     eng::Tween t = path->Build();   // puts the target on the first point, moves it on
// Points are in the path object's own space, so a path under an unmoved object at the
// scene root is drawn in the world units the level pictures use (x in [-2.6, 2.6]).
// Traps: Build places the target at once, before the tween plays; a path of one point
// holds the target there for `duration`. The target is moved in world space.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace scr {

class TweenPath : public eng::Component {
public:
    eng::Ref<eng::Transform> target;
    std::vector<eng::Vec2> points;
    float duration = 1.5f;
    eng::Ease ease = eng::Ease::InOutSine;
    eng::PathType pathType = eng::PathType::CatmullRom;

    // The points in world space, as the target will pass them.
    std::vector<eng::Vec3> WorldPoints() const;
    // A fresh tween along the path (inactive when there is no target or no point).
    eng::Tween Build();

    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
