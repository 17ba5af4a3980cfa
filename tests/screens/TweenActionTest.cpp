/*
 * Plays tween components in a small scene, moves engine time on with Run and compares the scale,
 * rotation, position and colour reached with values worked out by hand. Events are wired to an
 * EventRecorder, whose list of strings shows which were raised, how often and in what order. Later
 * tests cover sequences, including ones that contain themselves, and templates in JSON, where a
 * bad value has to give one error and leave no object behind.
 */
#include "SceneUtilityFixture.h"
#include "engine/core/Log.h"
#include "screens/TweenActions.h"

using namespace eng;
using namespace scr;

namespace {
class TweenActionTest : public SceneUtilityTest {
protected:
    void SetUp() override {
        SceneUtilityTest::SetUp();
        // This is the one object that exists before a test body starts, and the object count at
        // the end of the last test relies on that.
        rec = GameObject::Create("Rec")->AddComponent<EventRecorder>();
    }
    // A linear scale of `go` from 1 to 2 over one second per loop.
    TweenScale* Grow(GameObject* go, int loops, LoopType type) {
        // The duration is left at the component's default, which the tests take to be one second;
        // those that need another length set it on the returned component.
        auto* t = go->AddComponent<TweenScale>();
        t->subject = &go->transform();
        t->scale = Vec3(2);
        t->loop = loops;
        t->loopType = type;
        t->useCompleteEvent = true;
        // The text is kept in calls[0].stringArgument, so a test with several tweens can replace
        // it there to tell their completions apart.
        t->CompleteEvent.AddCall(rec->gameObject(), "Say", eng::SceneEventArgument::String("complete"));
        return t;
    }
    EventRecorder* rec = nullptr;
};
}  // namespace

TEST_F(TweenActionTest, BackAndForthScaleWithTwoLoopsGrowsShrinksAndCompletesOnce) {
    GameObject* go = GameObject::Create("Star");
    Grow(go, 2, LoopType::Yoyo)->PlayTween();
    // Samples every half second: the first loop grows from 1 through 1.5 to 2, the second runs
    // back through 1.5 to 1.
    const float expect[] = {1.5f, 2.0f, 1.5f, 1.0f};
    for (float want : expect) {
        // Checked before each step, thus also at 1.0 s, where the first loop has ended: completion
        // belongs to the whole tween, not to a loop.
        EXPECT_TRUE(rec->got.empty());
        Run(0.5f);
        EXPECT_NEAR(go->transform().localScale().x, want, 1e-3f);
    }
    EXPECT_EQ(rec->got, std::vector<std::string>{"complete"});
    Run(1);
    EXPECT_NEAR(go->transform().localScale().x, 1.0f, 1e-6f);
    EXPECT_EQ(rec->got.size(), 1u);
}

TEST_F(TweenActionTest, EndlessLoopsNeverComplete) {
    GameObject* go = GameObject::Create("Star");
    TweenScale* t = Grow(go, -1, LoopType::Yoyo);
    t->PlayTween();
    // Ten whole loops bring the scale back to 1, and the eleventh is a growing one, so half a
    // second into it the scale is 1.5.
    Run(10.5f);
    EXPECT_TRUE(rec->got.empty());
    EXPECT_TRUE(t->currentTween().IsActive());
    EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3f);
}

TEST_F(TweenActionTest, DisablingStopsWhereItIsAndEnablingDoesNotRestart) {
    // Switching off the component alone and switching off its whole object must behave alike.
    for (bool wholeObject : {false, true}) {
        GameObject* go = GameObject::Create("Star");
        TweenScale* t = Grow(go, 1, LoopType::Restart);
        t->PlayTween();
        Run(0.5f);
        if (wholeObject)
            go->SetActive(false);
        else
            t->SetEnabled(false);
        EXPECT_FALSE(t->currentTween().IsActive());
        // The tween would have ended within this second, so a scale still at 1.5 shows that it was
        // stopped, not just hidden.
        Run(1);
        EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3f);
        if (wholeObject)
            go->SetActive(true);
        else
            t->SetEnabled(true);
        Run(1);
        EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3f) << (wholeObject ? "object" : "component");
        EXPECT_TRUE(rec->got.empty());
        t->ForcePlayTween();  // an explicit play starts over from where it stands
        // The replay goes from 1.5 to 2 and takes its full second again.
        Run(1.1f);
        EXPECT_NEAR(go->transform().localScale().x, 2.0f, 1e-6f);
        EXPECT_EQ(rec->got, std::vector<std::string>{"complete"});
        // Both passes share the recorder, and each expects exactly one entry.
        rec->got.clear();
    }
}

TEST_F(TweenActionTest, TemplateActionPlaysOnAwakeAfterItsDelayWithItsEventsInOrder) {
    GameObject* root = Instantiate(R"({"name": "Root", "components": [{"type": "TweenScale",
        "subject": "Root", "scale": [3, 3, 3], "duration": 0.5, "delay": 0.25, "playOnAwake": true,
        "useStartEvent": true, "StartEvent": [{"target": "Root/Rec", "operation": "Say", "argumentType": "string", "stringArgument": "start"}],
        "usePlayEvent": true, "PlayEvent": [{"target": "Root/Rec", "operation": "Say", "argumentType": "string", "stringArgument": "play"}],
        "useCompleteEvent": true, "CompleteEvent": [{"target": "Root/Rec", "operation": "Say", "argumentType": "string", "stringArgument": "complete"}]}],
      "children": [{"name": "Rec", "components": [{"type": "EventRecorder"}]}]})");
    ASSERT_NE(root, nullptr);
    // The event paths in the template lead to its own Rec child, so the fixture's recorder hears
    // nothing here.
    auto* r = root->GetComponentInChildren<EventRecorder>();
    // Just short of the 0.25 s delay: even the start event has to wait for it. The next step
    // reaches about 0.98 s, past the end at 0.25 + 0.5 = 0.75 s.
    Run(0.234375f);
    EXPECT_TRUE(r->got.empty());
    EXPECT_EQ(root->transform().localScale().x, 1.0f);
    Run(0.75f);
    EXPECT_EQ(r->got, (std::vector<std::string>{"start", "play", "complete"}));
    EXPECT_EQ(root->transform().localScale(), Vec3(3));
}

TEST_F(TweenActionTest, SequencePlaysChildrenInArrayOrderThenRaisesItsOwnEvents) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* ta = Grow(a, 1, LoopType::Restart);
    ta->duration = 0.5f;
    ta->CompleteEvent.calls[0].stringArgument = "a";
    auto* tb = Grow(b, 1, LoopType::Restart);
    tb->duration = 0.5f;
    tb->CompleteEvent.calls[0].stringArgument = "b";
    auto* seq = GameObject::Create("Seq")->AddComponent<TweenSequence>();
    // B goes first although A was created first, so creation order cannot pass for array order.
    seq->tweenActions = {tb, ta};
    seq->useCompleteEvent = true;
    seq->CompleteEvent.AddCall(rec->gameObject(), "Say", eng::SceneEventArgument::String("sequence"));
    ASSERT_TRUE(seq->PlayTween().IsActive());

    // Each child lasts 0.5 s. At 0.25 s B is halfway and A untouched, at 0.75 s B is done and A
    // halfway, and at 1.25 s both are over.
    Run(0.25f);
    EXPECT_NEAR(b->transform().localScale().x, 1.5f, 1e-3f);
    EXPECT_EQ(a->transform().localScale().x, 1.0f);
    Run(0.5f);
    EXPECT_EQ(b->transform().localScale().x, 2.0f);
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 1e-3f);
    Run(0.5f);
    EXPECT_EQ(rec->got, (std::vector<std::string>{"b", "a", "sequence"}));
}

TEST_F(TweenActionTest, SequenceThatContainsItselfSkipsTheLoopWithAnError) {
    GameObject* a = GameObject::Create("A");
    auto* leaf = Grow(a, 1, LoopType::Restart);
    auto* self = GameObject::Create("Self")->AddComponent<TweenSequence>();
    // The sequence itself comes before the leaf, so the check also shows that the entries after a
    // skipped one still play.
    self->tweenActions = {self, leaf};
    auto* s1 = GameObject::Create("S1")->AddComponent<TweenSequence>();
    auto* s2 = GameObject::Create("S2")->AddComponent<TweenSequence>();
    // A loop through a second sequence. Once it is cut nothing is left to play, so the returned
    // tween is not active.
    s1->tweenActions = {s2};
    s2->tweenActions = {s1};
    auto* empty = GameObject::Create("Empty")->AddComponent<TweenSequence>();
    // With no children neither event is raised: the recorder ends up holding only the leaf's
    // completion.
    empty->useStartEvent = empty->useCompleteEvent = true;
    empty->StartEvent.AddCall(rec->gameObject(), "Hit");
    empty->CompleteEvent.AddCall(rec->gameObject(), "Hit");

    LogCapture cap;
    EXPECT_TRUE(self->PlayTween().IsActive());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("TweenSequence on \"Self\": tweenActions[0]"));
    EXPECT_FALSE(s1->PlayTween().IsActive());
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_FALSE(empty->PlayTween().IsActive());
    Run(1.1f);
    EXPECT_EQ(a->transform().localScale().x, 2.0f);
    EXPECT_EQ(rec->got, std::vector<std::string>{"complete"});
}

TEST_F(TweenActionTest, KindsMoveTheirSubjectToTheirEnd) {
    GameObject* go = GameObject::Create("Subject");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* color = go->AddComponent<TweenColorSpriteRenderer>();
    color->subject = sr;
    color->color = Rgba(1, 0, 0, 0.5f);
    auto* rotate = go->AddComponent<TweenRotate>();
    rotate->subject = &go->transform();
    rotate->euler = Vec3(0, 0, 350);
    GameObject* mover = GameObject::Create("Mover");
    GameObject* goal = GameObject::Create("Goal");
    goal->transform().SetPosition({3, 4, 0});
    auto* move = mover->AddComponent<TweenTranslate>();
    move->subject = &mover->transform();
    move->target = &goal->transform();
    for (TweenAction* t : std::vector<TweenAction*>{color, rotate, move}) t->PlayTween();
    goal->transform().SetPosition({10, 10, 0});  // the end was taken when the tween was built

    // Halfway through the default second. The dot product is taken as an absolute value because a
    // quaternion and its negative stand for the same rotation.
    Run(0.5f);
    // The shorter way to 350 degrees passes -5, not 175.
    EXPECT_NEAR(std::abs(glm::dot(go->transform().rotation(), QuatFromEuler({0, 0, -5}))), 1.0f, 1e-5f);
    Run(0.6f);
    EXPECT_EQ(sr->color, Rgba(1, 0, 0, 0.5f));
    EXPECT_NEAR(std::abs(glm::dot(go->transform().rotation(), QuatFromEuler({0, 0, 350}))), 1.0f, 1e-5f);
    EXPECT_EQ(mover->transform().position(), Vec3(3, 4, 0));

    LogCapture cap;
    auto* orphan = GameObject::Create("Orphan")->AddComponent<TweenScale>();
    EXPECT_FALSE(orphan->PlayTween().IsActive());
    // The second play fails as well but adds no second warning.
    EXPECT_FALSE(orphan->PlayTween().IsActive());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("TweenScale on \"Orphan\" has no subject"));
}

TEST_F(TweenActionTest, BadTemplateValuesGiveOneErrorAndBuildNothing) {
    struct Case {
        const char* component;
        const char* fragment;
    };
    // Each component is placed in an object named Root, which is why the paths start there. A loop
    // of -1 means endless, as in the test above, while -3 is refused.
    const Case cases[] = {
        {R"({"type": "TweenWobble"})", "unknown component type \"TweenWobble\""},
        {R"({"type": "TweenScale", "loopType": "Bounce"})", "TweenScale.loopType"},
        {R"({"type": "TweenScale", "loopType": 7})", "expected Restart, Yoyo or Incremental"},
        {R"({"type": "TweenScale", "loop": -3})", "TweenScale.loop"},
        {R"({"type": "TweenSequence", "tweenActions": ["Root/Nowhere"]})", "no object at path \"Root/Nowhere\""},
        {R"({"type": "Trigger", "TriggerEvent": [{"target": "Root", "operation": "SetActive", "argumentType": "double"}]})",
         "TriggerEvent[0].argumentType"},
        {R"({"type": "Trigger", "TriggerEvent": [{"target": "Root"}]})", "a call needs an operation"},
        {R"({"type": "SkeletonAnimationQueuing", "queueData": [{"trackIndex": -1}]})", "queueData[0].trackIndex"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case starts the error count at zero again.
        LogCapture cap;
        const std::string doc = std::string(R"({"name": "Root", "components": [)") + c.component + "]}";
        EXPECT_EQ(Instantiate(doc), nullptr) << c.component;
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.component;
        EXPECT_TRUE(cap.Contains(c.fragment)) << c.component << "\n"
                                              << (cap.lines().empty() ? "" : cap.lines()[0].text);
    }
    // Root must not survive a failed build, whether the component type, a value or a path was at
    // fault.
    EXPECT_EQ(Engine::Get().objectCount(), 1u);  // only the recorder
}
