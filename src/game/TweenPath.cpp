/*
 * Turns designer-drawn local points into a world-space tween that moves the target along them.
 */
#include "game/TweenPath.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace scr {

std::vector<eng::Vec3> TweenPath::WorldPoints() const {
    std::vector<eng::Vec3> out;
    out.reserve(points.size());
    for (eng::Vec2 p : points) out.push_back(transform().TransformPoint(eng::Vec3(p.x, p.y, 0)));
    return out;
}

eng::Tween TweenPath::Build() {
    if (!target || points.empty()) return {};
    std::vector<eng::Vec3> world = WorldPoints();
    target->SetPosition(world.front());
    // The target already stands on the first point, so that point is dropped from the waypoints. A
    // single-point path would then be empty; the target's own position goes back in, giving a
    // tween that holds still for `duration`.
    world.erase(world.begin());
    if (world.empty()) world.push_back(target->position());
    return eng::Tweens::Path(target.get(), std::move(world), duration, pathType).SetEase(ease).SetLink(this);
}

void TweenPath::Reflect(eng::FieldVisitor& f) {
    f.Field("target", target);
    f.Field("points", points);
    f.Field("duration", duration);
    // Written as a negation so that NaN is rejected too.
    if (!(duration > 0)) f.Reject("duration", "must be greater than 0, got " + std::to_string(duration));
    f.Field("ease", ease, eng::EaseNames());
    f.Field("pathType", pathType, {"Linear", "CatmullRom"});
}

}  // namespace scr
