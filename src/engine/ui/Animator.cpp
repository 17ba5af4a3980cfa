/*
 * Keeps a current state and a running time, and turns the two into property values on the object
 * tree. Enter sets both and applies the pose; Update advances the time, lets CheckTransitions
 * switch state, then applies the pose through Evaluate. Parameter values are this animator's own
 * copy, while state_ is a borrowed pointer into the states of the controller that controller_
 * keeps alive.
 */
#include "engine/ui/Animator.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/AnimatedProperties.h"

namespace eng {

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    params_ = controller_ ? controller_->parameters : std::map<std::string, bool>{};
    // The old pointer leads into the previous controller's states, so it must not outlive the
    // swap. While the animator is inactive it stays null, which is how OnEnable knows to enter the
    // default state.
    state_ = nullptr;
    time_ = 0;
    if (controller_ && isActiveAndEnabled()) Enter(controller_->FindState(controller_->defaultState), 0);
}

void Animator::SetBool(const std::string& name, bool value) {
    auto it = params_.find(name);
    if (it == params_.end()) {
        Log::Warning("Animator on ", gameObject()->name(), ": no parameter \"", name, "\"");
        return;
    }
    it->second = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

bool Animator::HasState(const std::string& name) const { return controller_ && controller_->FindState(name); }

void Animator::Play(const std::string& name, int layer, float normalizedTime) {
    if (layer > 0) {
        Log::Warning("Animator on ", gameObject()->name(), ": only layer 0 exists, asked for ", layer);
        return;
    }
    const AnimatorState* s = controller_ ? controller_->FindState(name) : nullptr;
    if (!s) {
        Log::Warning("Animator on ", gameObject()->name(), ": no state \"", name, "\"");
        return;
    }
    // Minus infinity has to become 0 before the multiplication below. Other values are scaled to
    // seconds: 0.37 on a 2 s clip starts at 0.74 s.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (s == state_) return;
        normalizedTime = 0;
    }
    Enter(s, normalizedTime * s->clip.length);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (!state_) return info;
    info.name = state_->name;
    info.length = state_->clip.length;
    info.loop = state_->clip.loop;
    // A clip of zero length counts as finished, so an exitTime of 1 is met at once.
    info.normalizedTime = info.length > 0 ? time_ / info.length : 1.0f;
    return info;
}

void Animator::Enter(const AnimatorState* s, float time) {
    state_ = s;
    time_ = time;
    Evaluate();
}

void Animator::Evaluate() {
    if (!state_) return;
    const AnimationClip& clip = state_->clip;
    float t = time_;
    if (clip.length > 0) t = clip.loop ? Repeat(time_, clip.length) : std::clamp(time_, 0.0f, clip.length);
    for (const AnimationCurveTrack& c : clip.curves) {
        const AnimatedProperties::Setter* set = AnimatedProperties::Find(c.property);
        // A curve with an unknown property or a missing child is skipped without a message; the
        // other curves still apply.
        if (!set) continue;
        Transform* target = c.path.empty() ? &transform() : transform().Find(c.path);
        if (target) (*set)(target->gameObject(), c.Evaluate(t));
    }
}

void Animator::CheckTransitions() {
    if (!controller_ || !state_) return;
    // Several may chain in one frame (A → B with a bool, B → C with a bool), but never loop.
    for (int hops = 0; hops < 8; ++hops) {
        const AnimatorState* next = nullptr;
        const float nt = GetCurrentAnimatorStateInfo().normalizedTime;
        // List order decides: the first transition that fits wins. nt is read again on every hop,
        // so after an Enter at time 0 a positive exitTime holds back the next hop, unless the new
        // clip has no length.
        for (const AnimatorTransition& tr : controller_->transitions) {
            if (tr.from == "Any" ? tr.to == state_->name : tr.from != state_->name) continue;
            if (tr.exitTime && nt < *tr.exitTime) continue;
            bool ok = true;
            for (const auto& [p, v] : tr.conditions) ok = ok && GetBool(p) == v;
            if (ok) {
                next = controller_->FindState(tr.to);
                break;
            }
        }
        if (!next) return;
        Evaluate();  // the state leaves at its pose of this frame
        // Properties the next state does not animate keep the values just applied.
        Enter(next, 0);
    }
}

void Animator::OnEnable() {
    if (controller_ && !state_) {
        params_ = controller_->parameters;
        Enter(controller_->FindState(controller_->defaultState), 0);
    }
}

void Animator::Update() {
    if (!state_) return;
    time_ += Time::deltaTime * speed * state_->speed;
    CheckTransitions();
    Evaluate();
}

void Animator::Reflect(FieldVisitor& f) {
    f.Field("controller", controller_);
    f.Field("speed", speed);
    // Only an empty set is filled, so values changed through SetBool survive another pass.
    if (controller_ && params_.empty()) params_ = controller_->parameters;
}

}  // namespace eng
