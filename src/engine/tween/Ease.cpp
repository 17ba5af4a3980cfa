#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"

namespace eng {

namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;

float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Raw(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPiF / 2);
        case Ease::OutSine: return std::sin(t * kPiF / 2);
        case Ease::InOutSine: return -(std::cos(kPiF * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return std::pow(t, 4.0f);
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return std::pow(t, 5.0f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPiF / 3));
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPiF / 3)) + 1;
        case Ease::InOutElastic: {
            const float c = 2 * kPiF / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
        }
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float c = kBack * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Exact ends, so a finished tween lands on its end value whatever the formula's rounding.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return Raw(ease, t);
}

const std::vector<std::string>& EaseNames() {
    static const std::vector<std::string> names = {
        "Linear",       "InSine",     "OutSine",   "InOutSine", "InQuad",     "OutQuad",   "InOutQuad",  "InCubic",
        "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",
        "InExpo",       "OutExpo",    "InOutExpo", "InCirc",    "OutCirc",    "InOutCirc", "InElastic",  "OutElastic",
        "InOutElastic", "InBack",     "OutBack",   "InOutBack", "InBounce",   "OutBounce", "InOutBounce"};
    return names;
}

// The match is exact and case-sensitive, so "outquad" gives nullopt.
std::optional<Ease> EaseFromName(const std::string& name) {
    const auto& n = EaseNames();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

const char* EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    const auto& n = EaseNames();
    // The pointer refers to a string in the static list, so it stays valid after the call. The
    // range check covers an Ease cast from a number outside the enum.
    return i < n.size() ? n[i].c_str() : "?";
}

void Keyframe::Reflect(FieldVisitor& f) {
    f.Field("time", time);
    f.Field("value", value);
    f.Field("inTangent", inTangent);
    f.Field("outTangent", outTangent);
}

AnimationCurve::AnimationCurve() : keys_{{0, 0, 1, 1}, {1, 1, 1, 1}} {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The sort is stable, so keys with equal times keep their given order. Such a pair makes a
    // jump: the value reaches the first key's value and continues from the last one's.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Both keys get the slope of the straight line between them, which makes the cubic in Evaluate
    // collapse to that line. Equal times would divide by zero, so the slope is then 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // With zero tangents the segment follows 3s^2 - 2s^3: a quarter of the way through the time it
    // has covered about 0.156 of the change.
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
    auto it =
        std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(it, key);
}

void AnimationCurve::Reflect(FieldVisitor& f) {
    f.Field("keys", keys_);
    // The visitor has had access to the keys and may have left them in another order, so the order
    // is restored before Evaluate relies on it.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return time;
    if (keys_.size() == 1 || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    size_t i = 1;
    while (i + 1 < keys_.size() && keys_[i].time < time) ++i;
    const Keyframe& a = keys_[i - 1];
    const Keyframe& b = keys_[i];
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // An infinite tangent is a step: hold the left value until the next key.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

float AnimationCurve::EvaluateNormalized(float t) const {
    // An empty curve is handled before front() and back(), which are undefined on an empty vector.
    // For keys running from time 2 to 6, t = 0.25 evaluates the curve at time 3.
    if (keys_.empty()) return std::clamp(t, 0.0f, 1.0f);
    const float t0 = keys_.front().time, t1 = keys_.back().time;
    return Evaluate(t0 + (t1 - t0) * std::clamp(t, 0.0f, 1.0f));
}

}  // namespace eng
