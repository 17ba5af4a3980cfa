/*
 * Checks the game context, the singleton component built on it and the calls that run later on an
 * owner. Frames are stepped by hand, because scene loads, destroyed objects and delayed calls are
 * looked at after Engine::Step(). The fixture resets the engine around each test but not the game
 * context, so a test that shuts the context down has to bring one up again before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "shared/EventHandleUtility.h"
#include "shared/GameContext.h"
#include "shared/SingletonComponent.h"

using namespace eng;
using namespace scr;

namespace {
// The smallest singleton to test with; an instance made on demand sits on an object that carries
// this type's name.
struct Cache : SingletonComponent<Cache> {
    int value = 0;
};

class SharedTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
};

// Says when it goes, so a test can see the order.
struct Noted {
    std::vector<std::string>* log = nullptr;
    std::string name;
    // The context creates the value before the test can set log, so a value without a log must go
    // quietly.
    ~Noted() {
        if (log) log->push_back(name);
    }
};
// Two types with the same content, because the context keeps one value for each type.
struct First : Noted {};
struct Second : Noted {};
}  // namespace

TEST_F(SharedTest, TheContextOwnsItsValuesAndEndsThemNewestFirstAfterItsShutdownSteps) {
    std::vector<std::string> gone;
    GameContext& ctx = GameContext::Active();
    // Find() does not create: it gives null until Get() has made the value.
    EXPECT_EQ(ctx.Find<First>(), nullptr);
    ctx.Get<First>().log = &gone;
    ctx.Get<First>().name = "first";
    ctx.Get<Second>().log = &gone;
    ctx.Get<Second>().name = "second";
    EXPECT_EQ(&ctx.Get<First>(), ctx.Find<First>());  // one value a type
    ctx.OnShutdown([&] { gone.push_back("step 1"); });
    ctx.OnShutdown([&] {
        gone.push_back("step 2");
        EXPECT_FALSE(GameContext::IsUp());  // taken back before anything of it goes
    });
    GameContext::Shutdown();
    // Both halves run backwards. The steps registered last go first, then the values, with Second
    // ahead of First because it was created later. All steps finish before any value goes, so a
    // step can still count on the values.
    EXPECT_EQ(gone, (std::vector<std::string>{"step 2", "step 1", "second", "first"}));
    EXPECT_FALSE(GameContext::IsUp());
    EXPECT_EQ(GameContext::TryActive(), nullptr);
    // Brings a context up again for the tests that follow, and shows that the new one holds none
    // of the old values.
    GameContext::Init();
    EXPECT_EQ(GameContext::Active().Find<First>(), nullptr);
}

// A component reaches the context through its scene; a new session knows nothing of the
// last one's instance.
TEST_F(SharedTest, ComponentsReachTheContextThroughTheirSceneAndANewSessionStartsClean) {
    Cache* c = Cache::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&GameContext::Of(*c), &GameContext::Active());
    EXPECT_EQ(c->gameObject()->scene()->context(), &GameContext::Active());
    EXPECT_TRUE(Cache::IsInstanceExisting());
    // The engine goes first, so that components are gone before the context they reach through
    // their scene.
    Engine::Get().Reset();
    GameContext::Reset();
    EXPECT_FALSE(Cache::IsInstanceExisting());
    // Ending a session does not count as destroying the instance, unlike Destroy() on its object;
    // the new session starts with both flags off.
    EXPECT_FALSE(Cache::IsInstanceDestroyed());
    Cache* again = Cache::Instance();
    // Not compared with c, which is dangling by now; a new object could even get the same address.
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(Cache::IsInstanceExisting());
}

#if defined(SCRUBLA_ASSERTS) && SCRUBLA_ASSERTS
TEST(GameContextDeathTest, OneContextAtATime) {
    // Forked as it stands: the child keeps this test's game context.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Needs a context that is already up when the test starts, as it calls Init() just once. It is
    // compiled only with asserts on, because the assert is what ends the process.
    EXPECT_DEATH(GameContext::Init(), "a game context is already up");
}
#endif

TEST_F(SharedTest, InstanceIsCreatedOnDemandAndSurvivesSceneChanges) {
    EXPECT_FALSE(Cache::IsInstanceExisting());
    Cache* c = Cache::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name(), "Cache");
    EXPECT_TRUE(Cache::IsInstanceExisting());
    EXPECT_EQ(Cache::Instance(), c);

    SceneManager::Register("Other", [](Scene&) {});
    SceneManager::LoadScene("Other");
    // The scene change is given a frame to happen; the instance survives it because its object
    // lives in the DontDestroyOnLoad scene.
    Engine::Get().Step(0.016f);
    EXPECT_EQ(Cache::Instance(), c);
    EXPECT_EQ(c->gameObject()->scene()->name(), "DontDestroyOnLoad");
}

TEST_F(SharedTest, SecondInstanceDestroysItsWholeObjectAndDestructionSetsFlags) {
    Cache* first = Cache::Instance();
    auto* other = GameObject::Create("other");
    auto* child = GameObject::Create("child");
    // The child shows that the duplicate takes its whole object down, children included, and not
    // just the component.
    child->transform().SetParent(&other->transform());
    Ref<GameObject> otherRef = other;
    Ref<GameObject> childRef = child;
    other->AddComponent<Cache>();
    Engine::Get().Step(0.016f);
    EXPECT_FALSE(otherRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(Cache::Instance(), first);
    // A duplicate going away leaves the live instance's flags alone.
    EXPECT_FALSE(Cache::IsInstanceDestroyed());
    EXPECT_TRUE(Cache::IsInstanceExisting());

    Destroy(first->gameObject());
    Engine::Get().Step(0.016f);
    EXPECT_TRUE(Cache::IsInstanceDestroyed());
    EXPECT_FALSE(Cache::IsInstanceExisting());
    // The destroyed flag does not block a new instance: asking again creates one.
    Cache* again = Cache::Instance();
    EXPECT_NE(again, nullptr);
}

TEST_F(SharedTest, DelayedAndNextFrameCallsRunOnTheirOwner) {
    auto* owner = GameObject::Create("owner")->AddComponent<Cache>();
    int delayed = 0, next = 0;
    EventHandleUtility::ExecuteWithDelay(
        owner, [&] { ++delayed; }, 0.5f);
    EventHandleUtility::ExecuteNextFrame(owner, [&] { ++next; });
    // A null callback is accepted, and the step below has to get past it without a crash.
    EventHandleUtility::ExecuteNextFrame(owner, nullptr);
    EXPECT_EQ(next, 0);
    Engine::Get().Step(0.1f);
    EXPECT_EQ(next, 1);
    // Together with the step before, 0.4 of the 0.5 seconds have passed, so the delayed call must
    // still wait; the fifth step of 0.1 completes the delay.
    for (int i = 0; i < 3; ++i) Engine::Get().Step(0.1f);
    EXPECT_EQ(delayed, 0);
    Engine::Get().Step(0.1f);
    EXPECT_EQ(delayed, 1);
}
