/*
 * Plays a small JSON-defined state machine on a two-object hierarchy and checks how its states,
 * curves and transitions act on the scene. The fixture builds a hero with a child panel and
 * attaches the parsed controller, then tests alternate between changing the animator and stepping
 * the engine. A separate test feeds the parser documents it must refuse.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "UiTestUtil.h"
#include "engine/core/Log.h"
#include "engine/ui/AnimatedProperties.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"

using namespace eng;

namespace {

// Idle swings the scale 1, 2, 1 over one second, and Win fades the panel over two. An exitTime of
// 1 means one full play of Win, so After begins about 2 s after Win does. The Any transition
// already holds while Idle is playing, because isWin starts out false.
const char* kController = R"({
  "parameters": {"isWin": false},
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "loop": true, "curves": [
      {"property": "Transform.localScale", "keys": [[0, 1], [0.5, 2], [1, 1]]}]},
    {"name": "Win", "loop": false, "curves": [
      {"path": "Panel", "property": "CanvasGroup.alpha", "keys": [[0, 0], [2, 1]]}]},
    {"name": "After", "curves": [{"property": "GameObject.active", "step": true, "keys": [[0, 1]]}]}],
  "transitions": [
    {"from": "Idle", "to": "Win", "conditions": {"isWin": true}},
    {"from": "Win", "to": "After", "exitTime": 1},
    {"from": "Any", "to": "Idle", "conditions": {"isWin": false}}]
})";

// Text that is not JSON makes the parse call throw, so err only reports valid JSON that breaks the
// controller's rules.
std::shared_ptr<AnimatorController> Parse(const std::string& text, std::string& err) {
    return AnimatorController::FromJson(nlohmann::json::parse(text), err);
}

class AnimatorStates : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        go = GameObject::Create("Hero");
        // The name matters: Win's curve finds this child through the path "Panel".
        panel = GameObject::Create("Panel");
        panel->transform().SetParent(&go->transform(), false);
        group = panel->AddComponent<CanvasGroup>();
        anim = go->AddComponent<Animator>();
        std::string err;
        anim->SetController(Parse(kController, err));
        ASSERT_TRUE(anim->controller()) << err;
    }
    void TearDown() override { Engine::Get().Reset(); }
    void Run(float seconds) {
        // Rounding is needed because 1.05f * 100 comes out just below 105, and a plain cast would
        // run 104 frames.
        for (int i = 0; i < int(std::lround(seconds * 100)); ++i) Engine::Get().Step(0.01f);
    }
    GameObject* go = nullptr;
    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
    Animator* anim = nullptr;
};

}  // namespace

TEST_F(AnimatorStates, DefaultStateLoopsAndPlayJumpsToNormalisedTime) {
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // A quarter second is halfway between the keys at 0 and 0.5, so the scale is 1.5.
    Run(0.25f);
    EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-3f);
    Run(1.0f);  // one more loop: normalised time counts it
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, 1e-3f);
    EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3f);

    anim->Play("Idle", 0, 0.5f);  // applied at once
    EXPECT_NEAR(go->transform().localScale().y, 2.0f, 1e-4f);
    anim->Play("Idle");  // already playing: keeps its time
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);

    anim->SetEnabled(false);  // frozen
    Run(0.2f);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    anim->SetEnabled(true);
    Run(0.2f);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f, 1e-3f);

    LogCapture capture;
    // Unknown names are logged and otherwise ignored, so the current state survives.
    anim->Play("Nope");
    anim->SetBool("nope", true);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(capture.Contains("no state \"Nope\""));
    EXPECT_TRUE(capture.Contains("no parameter \"nope\""));
}

TEST_F(AnimatorStates, BoolParameterAndExitTimeTransitions) {
    Run(0.1f);
    anim->SetBool("isWin", true);
    Run(0.01f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Win"));
    // One second of a two-second fade gives about 0.5. The tolerance leaves room for the frame in
    // which the transition happened.
    Run(1.0f);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Win"));
    // This takes Win past its 2 s. isWin is still true, so the Any transition cannot pull the
    // animator back to Idle before After is checked.
    Run(1.05f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("After"));
    EXPECT_NEAR(group->alpha(), 1.0f, 1e-4f);  // the clip left at its last frame
    anim->SetBool("isWin", false);
    Run(0.01f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Run(0.2f);  // Any → Idle does not restart Idle every frame
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-3f);
}

TEST(AnimatorController, MalformedDocumentsAreRefusedWithAReason) {
    // Each document is valid JSON but breaks the controller's rules, for instance by having no
    // states, repeating a state name, naming a default state that does not exist or giving a
    // parameter a number. Each must yield a null controller together with a reason.
    const char* bad[] = {
        R"({"states": []})",
        R"({"states": [{"name": "A"}, {"name": "A"}]})",
        R"({"states": [{"name": "A", "curves": [{"property": "x", "keys": [[0]]}]}]})",
        R"({"states": [{"name": "A"}], "defaultState": "B"})",
        R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})",
        R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": {"missing": true}}]})",
        R"({"parameters": {"p": 3}, "states": [{"name": "A"}]})",
    };
    for (const char* doc : bad) {
        SCOPED_TRACE(doc);
        std::string err;
        EXPECT_EQ(Parse(doc, err), nullptr);
        EXPECT_FALSE(err.empty());
    }
    EXPECT_NE(AnimatedProperties::Find("Image.fillAmount"), nullptr);
    EXPECT_EQ(AnimatedProperties::Find("Image.nothing"), nullptr);
}
