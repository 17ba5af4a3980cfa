// Eases: how a tween's progress follows its time, and AnimationCurve for designer-drawn
// eases.
//
// Evaluate(ease, t) maps normalized time t in [0, 1] to progress; every ease gives exactly
// 0 at t = 0 and exactly 1 at t = 1 (Back and Elastic overshoot in between). Names for
// content and logs come from EaseNames() in enum order ("Linear", "OutQuad", ...).
//
// AnimationCurve: keyframes (time, value, in and out tangents) joined by cubic Hermite
// segments. A default curve is linear from (0, 0) to (1, 1). Before the first key and
// after the last the curve holds the end values. Used as an ease, normalized time is
// spread over the curve's keys from the first key's time to the last one's, and the
// curve's value is the progress: a curve that rises and falls back makes a pulse.
// Trap: a curve with no keys (bad content) behaves as the default linear curve.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

class FieldVisitor;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

float Evaluate(Ease ease, float t);
const std::vector<std::string>& EaseNames();
std::optional<Ease> EaseFromName(const std::string& name);
const char* EaseName(Ease ease);

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    void Reflect(FieldVisitor& f);
};

class AnimationCurve {
public:
    AnimationCurve();  // linear from (0, 0) to (1, 1)
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    // Flat tangents at both ends: a smooth start and stop.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    // Normalized time in [0, 1] spread over the keys' time range.
    float EvaluateNormalized(float t) const;

    void AddKey(const Keyframe& key);  // kept in time order
    const std::vector<Keyframe>& keys() const { return keys_; }
    void Reflect(FieldVisitor& f);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace eng
