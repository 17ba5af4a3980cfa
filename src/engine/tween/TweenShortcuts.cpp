// Tweens of a Transform: move, scale, rotate and paths.
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace eng {

namespace {

using tween_detail::Driver;
using tween_detail::ValueDriver;

// Shared by Move, LocalMove and Scale, which differ only in the accessor pair they pass. Nothing
// is read here: the getter runs when the driver's Capture is called, so the start is the value the
// transform has by then. The setter and getter hold the bare pointer t, which is why t is also
// passed as the link.
Tween Vec3Tween(Transform* t, Vec3 end, float duration, Vec3 (*get)(Transform*), void (*set)(Transform*, Vec3)) {
    auto d = std::make_unique<ValueDriver<Vec3>>();
    d->get = [t, get] { return get(t); };
    d->set = [t, set](Vec3 v) { set(t, v); };
    d->end = end;
    return Tweens::Make(std::move(d), duration, t);
}

// Turns a transform from its captured orientation towards endEuler. Capture must run before Apply,
// as it fills start, axis and angle for Shortest and startEuler for Euler; Apply then works from
// these alone and never from the current rotation, so rounding does not build up from frame to
// frame.
struct RotationDriver final : Driver {
    Transform* t = nullptr;
    bool local = false;
    RotateMode mode = RotateMode::Shortest;
    Vec3 endEuler{0};
    Quat start{1, 0, 0, 0};
    Vec3 axis{0, 0, 1};
    float angle = 0;     // radians, Shortest
    Vec3 startEuler{0};  // Euler

    Quat Current() const { return local ? t->localRotation() : t->rotation(); }
    void Set(const Quat& q) const {
        if (local)
            t->SetLocalRotation(q);
        else
            t->SetRotation(q);
    }
    void Capture() override {
        start = Current();
        startEuler = EulerFromQuat(start);
        // The turn still to make, expressed in the start's own frame, so start * delta is the end
        // orientation. That is why Apply multiplies the partial turn on the right.
        Quat delta = glm::inverse(start) * QuatFromEuler(endEuler);
        // A quaternion and its negative are the same orientation. From 0 to 270 degrees about z, w
        // is cos(135°), about -0.71; negated, it gives a 90 degree turn the other way.
        if (delta.w < 0) delta = -delta;  // the other half of the circle is the short way
        // Rounding can push w just past 1, where acos would return NaN.
        angle = 2 * std::acos(std::clamp(delta.w, -1.0f, 1.0f));
        const Vec3 v(delta.x, delta.y, delta.z);
        const float len = glm::length(v);
        // The vector part has length sin(angle / 2), close to zero when start and end agree.
        // Dividing by it would then give a meaningless axis, so any unit axis is used with a zero
        // angle.
        axis = len > 1e-7f ? v / len : Vec3(0, 0, 1);
        if (len <= 1e-7f) angle = 0;
    }
    void Apply(float p, float runs) override {
        // k leaves 0 to 1 with overshooting eases and in later Incremental runs; both modes then
        // simply keep turning. At p = 0.5 and runs = 2 the turn is 2.5 times the captured one.
        const float k = p + runs;
        if (mode == RotateMode::Shortest)
            Set(glm::normalize(start * glm::angleAxis(angle * k, axis)));
        else
            Set(QuatFromEuler(startEuler + (endEuler - startEuler) * k));
    }
};

// Positions along a polyline (or a Catmull-Rom curve through the points) at even speed.
struct PathDriver final : Driver {
    Transform* t = nullptr;
    bool local = false;
    PathType type = PathType::Linear;
    std::vector<Vec3> points;    // without the start
    std::vector<Vec3> knots;     // start + points
    std::vector<Vec3> samples;   // the path as a fine polyline
    std::vector<float> lengths;  // cumulative length at each sample

    Vec3 Current() const { return local ? t->localPosition() : t->position(); }
    // Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only shape the tangents there.
    static Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
        const float u2 = u * u, u3 = u2 * u;
        return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                       (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
    }
    // Rebuilds everything from the current position, so a repeated Capture leaves nothing of the
    // earlier path behind.
    void Capture() override {
        knots.clear();
        knots.push_back(Current());
        knots.insert(knots.end(), points.begin(), points.end());
        samples.clear();
        if (type == PathType::Linear) {
            samples = knots;
        } else {
            constexpr int kSteps = 16;
            const int n = static_cast<int>(knots.size());
            samples.push_back(knots[0]);
            for (int i = 0; i + 1 < n; ++i) {
                // The first and last segments lack an outer neighbour, so their own end knot is
                // used twice.
                const Vec3& p0 = knots[static_cast<size_t>(std::max(i - 1, 0))];
                const Vec3& p3 = knots[static_cast<size_t>(std::min(i + 2, n - 1))];
                // Starts at 1 because the segment's first point is already the last sample. Three
                // knots give 1 + 2 * 16 = 33 samples.
                for (int s = 1; s <= kSteps; ++s)
                    samples.push_back(CatmullRom(p0, knots[static_cast<size_t>(i)], knots[static_cast<size_t>(i + 1)],
                                                 p3, static_cast<float>(s) / kSteps));
            }
        }
        lengths.assign(1, 0.0f);
        for (size_t i = 1; i < samples.size(); ++i)
            lengths.push_back(lengths.back() + glm::length(samples[i] - samples[i - 1]));
    }
    // Finds the point at fraction p of the total length, not of the point count, which keeps the
    // speed even. With lengths 0, 3, 7 and p = 0.5, s is 3.5, i is 2 and u is 0.5 / 4 = 0.125.
    Vec3 At(float p) const {
        // With no points to visit, or all of them at the start position, there is no length to
        // divide and the transform stays where it is.
        if (samples.size() < 2 || lengths.back() <= 0) return samples.empty() ? Vec3(0) : samples.back();
        const float s = p * lengths.back();
        // Overshooting eases (Back, Elastic) run on along the end segments.
        size_t i = 1;
        if (s >= lengths.back())
            i = samples.size() - 1;
        else if (s > 0)
            i = static_cast<size_t>(std::upper_bound(lengths.begin(), lengths.end(), s) - lengths.begin());
        const float seg = lengths[i] - lengths[i - 1];
        // A zero-length first or last segment can still be picked at the ends of the path.
        const float u = seg > 0 ? (s - lengths[i - 1]) / seg : 1.0f;
        return samples[i - 1] + (samples[i] - samples[i - 1]) * u;
    }
    void Apply(float p, float runs) override {
        // Each earlier Incremental run shifts the whole path by its start-to-end vector, so a
        // closed path repeats in place.
        const Vec3 offset = (knots.back() - knots.front()) * runs;
        const Vec3 v = At(p) + offset;
        if (local)
            t->SetLocalPosition(v);
        else
            t->SetPosition(v);
    }
};

Tween RotateTween(Transform* t, Vec3 euler, float duration, RotateMode mode, bool local) {
    auto d = std::make_unique<RotationDriver>();
    d->t = t;
    d->local = local;
    d->mode = mode;
    d->endEuler = euler;
    return Tweens::Make(std::move(d), duration, t);
}

}  // namespace

Tween Tweens::Move(Transform* t, Vec3 position, float duration) {
    return Vec3Tween(
        t, position, duration, [](Transform* x) { return x->position(); },
        [](Transform* x, Vec3 v) { x->SetPosition(v); });
}

Tween Tweens::LocalMove(Transform* t, Vec3 position, float duration) {
    return Vec3Tween(
        t, position, duration, [](Transform* x) { return x->localPosition(); },
        [](Transform* x, Vec3 v) { x->SetLocalPosition(v); });
}

Tween Tweens::Scale(Transform* t, Vec3 scale, float duration) {
    return Vec3Tween(
        t, scale, duration, [](Transform* x) { return x->localScale(); },
        [](Transform* x, Vec3 v) { x->SetLocalScale(v); });
}

Tween Tweens::Scale(Transform* t, float uniform, float duration) { return Scale(t, Vec3(uniform), duration); }

Tween Tweens::Rotate(Transform* t, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return RotateTween(t, eulerDegrees, duration, mode, false);
}

Tween Tweens::LocalRotate(Transform* t, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return RotateTween(t, eulerDegrees, duration, mode, true);
}

Tween Tweens::Path(Transform* t, std::vector<Vec3> points, float duration, PathType type, bool local) {
    auto d = std::make_unique<PathDriver>();
    d->t = t;
    d->local = local;
    d->type = type;
    d->points = std::move(points);
    return Make(std::move(d), duration, t);
}

}  // namespace eng
