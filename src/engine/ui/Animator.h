// Animator: plays the states of an AnimatorController on its object and its children.
//
//     anim->SetController(eng::Assets::Load<eng::AnimatorController>("anim/settings.controller.json"));
//     anim->Play("ShowSettings");              // from the start (unless already playing it)
//     anim->Play("Loop", 0, 0.37f);            // at a normalised time
//     anim->SetBool("isWin", true);            // transitions with that condition fire
//     float t = anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
//     anim->SetEnabled(false);                 // freezes where it is
//
// Time runs in Update with game time times speed times the state's speed. Normalised time
// is time / clip length and keeps growing past 1 (its whole part counts loops); a clip
// that does not loop holds its last frame. Play applies the pose at once. There is one
// layer (0; -1 means the same) and no blending: a transition switches at once. The first
// enable enters the default state. Parameters unknown to the controller are refused with
// a warning.
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/AnimatorController.h"

namespace eng {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
public:
    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    void SetController(std::shared_ptr<AnimatorController> c);
    float speed = 1;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool HasState(const std::string& name) const;

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    // kKeepTime: restart unless the state is already the current one.
    void Play(const std::string& state, int layer = -1, float normalizedTime = kKeepTime);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

    // Applies the current state's pose at its current time.
    void Evaluate();

    void OnEnable() override;
    void Update() override;
    void Reflect(FieldVisitor& f) override;

private:
    void Enter(const AnimatorState* s, float time);
    void CheckTransitions();
    std::shared_ptr<AnimatorController> controller_;
    std::map<std::string, bool> params_;
    const AnimatorState* state_ = nullptr;
    float time_ = 0;
};

}  // namespace eng
