/*
 * Tests scene events: lists of calls, each naming a target object, an operation and an optional
 * argument, that run when the event is raised. The first two tests build events in code and raise
 * them directly; the last one binds calls from template JSON and lets a Trigger raise them.
 * EventRecorder notes what arrived and in which order, while LogCapture counts the warnings for
 * calls that were skipped. A broken call must not stop the ones after it.
 */
#include "SceneUtilityFixture.h"
#include "engine/content/SceneEvent.h"
#include "engine/core/Log.h"

using namespace eng;
using namespace scr;

TEST_F(SceneUtilityTest, EventRunsEveryCallInOrderAndSkipsBrokenOnesWithOneWarningEach) {
    auto* a = GameObject::Create("A")->AddComponent<EventRecorder>();
    auto* doomed = GameObject::Create("B")->AddComponent<EventRecorder>();
    GameObject* bare = GameObject::Create("C");
    GameObject* panel = GameObject::Create("Panel");
    eng::SceneEvent ev;
    // Seven calls, of which four are broken: the destroyed target, the one without a recorder, the
    // unknown operation and the null target. Good calls stand before and after them, so stopping
    // at a failure would lose "count 3" and the panel's change.
    ev.AddCall(a->gameObject(), "Hit");
    ev.AddCall(doomed->gameObject(), "Hit");
    ev.AddCall(bare, "Hit");
    ev.AddCall(a->gameObject(), "Explode");
    ev.AddCall(nullptr, "Hit");
    // An operation may carry its component's name in front; the bare form is used above.
    ev.AddCall(a->gameObject(), "EventRecorder.Count", eng::SceneEventArgument::Int(3));
    // The panel has no recorder, so SetActive must work on the game object itself.
    ev.AddCall(panel, "SetActive", eng::SceneEventArgument::Bool(false));
    // The call was added while the object lived. A frame runs after Destroy, so Raise meets a
    // target that is already gone.
    Destroy(doomed->gameObject());
    Engine::Get().Step(kDt);

    LogCapture cap;
    ev.Raise();
    EXPECT_EQ(a->got, (std::vector<std::string>{"hit", "count 3"}));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 4);
    EXPECT_TRUE(cap.Contains("no longer exists"));
    EXPECT_TRUE(cap.Contains("no component with operation \"Hit\""));
    EXPECT_TRUE(cap.Contains("unknown operation \"Explode\""));
    EXPECT_TRUE(cap.Contains("no target object"));

    ev.Raise();  // the same broken calls stay quiet the second time
    // The two good recorder calls run again, giving 2 + 2 entries.
    EXPECT_EQ(a->got.size(), 4u);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 4);
}

TEST_F(SceneUtilityTest, CallArgumentMustFitTheOperation) {
    struct Case {
        const char* operation;
        eng::SceneEventArgument argument;
        const char* expect;  // recorded entry, or "" when skipped
    };
    // An int is accepted where a float is wanted, but 1.5 is refused for an int. An argument the
    // operation does not take is ignored, as with Hit, while a missing one makes Say skip.
    // "Other.Hit" fails because the object has no component of that name.
    const Case cases[] = {
        {"Scale", eng::SceneEventArgument::Float(0.5f), "scale 0.5"},
        {"Scale", eng::SceneEventArgument::Int(2), "scale 2.0"},
        {"Say", eng::SceneEventArgument::String("hi"), "hi"},
        {"EventRecorder.Flag", eng::SceneEventArgument::Bool(true), "flag on"},
        {"Hit", eng::SceneEventArgument::Int(5), "hit"},
        {"Count", eng::SceneEventArgument::Float(1.5f), ""},
        {"Say", eng::SceneEventArgument{}, ""},
        {"SetActive", eng::SceneEventArgument::String("no"), ""},
        {"Other.Hit", eng::SceneEventArgument{}, ""},
    };
    for (const Case& c : cases) {
        // A new recorder and a new event for each case, since a broken call warns just once and
        // entries would otherwise pile up.
        auto* rec = GameObject::Create("R")->AddComponent<EventRecorder>();
        eng::SceneEvent ev;
        ev.AddCall(rec->gameObject(), c.operation, c.argument);
        LogCapture cap;
        ev.Raise();
        if (*c.expect) {
            EXPECT_EQ(rec->got, std::vector<std::string>{c.expect}) << c.operation;
            EXPECT_EQ(cap.Count(LogLevel::Warning), 0) << c.operation;
        } else {
            EXPECT_TRUE(rec->got.empty()) << c.operation;
            EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << c.operation;
            // Matters for the SetActive case: a string must not be read as false and switch the
            // object off.
            EXPECT_TRUE(rec->gameObject()->activeSelf());
        }
    }
}

TEST_F(SceneUtilityTest, TriggerRaisesTemplateBoundCallsOnceAfterItsDelay) {
    // Targets are paths that begin with the root's own name, and argumentType says which argument
    // field is used.
    GameObject* root = Instantiate(R"({"name": "Root",
      "components": [{"type": "Trigger", "delay": 0.5, "TriggerEvent": [
          {"target": "Root/Rec", "operation": "Count", "argumentType": "int", "intArgument": 7},
          {"target": "Root/Panel", "operation": "GameObject.SetActive", "argumentType": "bool", "boolArgument": false},
          {"target": "Root/Rec", "operation": "Say", "argumentType": "string", "stringArgument": "done"}]}],
      "children": [{"name": "Rec", "components": [{"type": "EventRecorder"}]}, {"name": "Panel"}]})");
    ASSERT_NE(root, nullptr);
    auto* rec = root->transform().Find("Rec")->gameObject()->GetComponent<EventRecorder>();
    GameObject* panel = root->transform().Find("Panel")->gameObject();
    // 31 frames, one short of the 0.5 s delay. The next 4 frames take the time to 0.546875 s, past
    // it.
    Run(0.484375f);
    EXPECT_TRUE(rec->got.empty());
    EXPECT_TRUE(panel->activeSelf());
    Run(0.0625f);
    EXPECT_EQ(rec->got, (std::vector<std::string>{"count 7", "done"}));
    EXPECT_FALSE(panel->activeSelf());
    // Long enough for several more delays, so a repeating trigger would add entries.
    Run(2);
    EXPECT_EQ(rec->got.size(), 2u);
}
