/*
 * Checks the life of a singleton component and the delayed calls that run on a component, by
 * stepping the engine by hand. Creation on demand happens at once, while destruction, scene
 * changes and waiting calls show their effect only after a Step, so each test steps before it
 * looks.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "shared/EventHandleUtility.h"
#include "shared/SingletonComponent.h"

using namespace eng;
using namespace scr;

namespace {
struct Cache : SingletonComponent<Cache> {
    int value = 0;
};

class SharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying an instance sets class flags, so the engine is emptied first and the flags
        // are cleared after it.
        Engine::Get().Reset();
        Cache::ResetClassState();
    }
    void TearDown() override {
        Engine::Get().Reset();
        Cache::ResetClassState();
    }
};
}  // namespace

TEST_F(SharedTest, InstanceIsCreatedOnDemandAndSurvivesSceneChanges) {
    // Asked before the first Instance call, because that call creates the object.
    EXPECT_FALSE(Cache::IsInstanceExisting());
    Cache* c = Cache::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name(), "Cache");
    EXPECT_TRUE(Cache::IsInstanceExisting());
    EXPECT_EQ(Cache::Instance(), c);

    SceneManager::Register("Other", [](Scene&) {});
    SceneManager::LoadScene("Other");
    Engine::Get().Step(0.016f);
    EXPECT_EQ(Cache::Instance(), c);
    EXPECT_EQ(c->gameObject()->scene()->name(), "DontDestroyOnLoad");
}

TEST_F(SharedTest, SecondInstanceDestroysItsWholeObjectAndDestructionSetsFlags) {
    Cache* first = Cache::Instance();
    auto* other = GameObject::Create("other");
    auto* child = GameObject::Create("child");
    // Parented so that the test can tell removal of the whole object from removal of the component
    // alone.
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
    // Destruction does not end the singleton: the next request gives an instance again.
    Cache* again = Cache::Instance();
    EXPECT_NE(again, nullptr);
}

TEST_F(SharedTest, DelayedAndNextFrameCallsRunOnTheirOwner) {
    auto* owner = GameObject::Create("owner")->AddComponent<Cache>();
    int delayed = 0, next = 0;
    EventHandleUtility::ExecuteWithDelay(owner, [&] { ++delayed; }, 0.5f);
    EventHandleUtility::ExecuteNextFrame(owner, [&] { ++next; });
    // A null callback must be accepted without effect.
    EventHandleUtility::ExecuteNextFrame(owner, nullptr);
    EXPECT_EQ(next, 0);
    Engine::Get().Step(0.1f);
    EXPECT_EQ(next, 1);
    // With the step above this makes 0.4 seconds, short of the 0.5 delay; the fifth step reaches
    // it.
    for (int i = 0; i < 3; ++i) Engine::Get().Step(0.1f);
    EXPECT_EQ(delayed, 0);
    Engine::Get().Step(0.1f);
    EXPECT_EQ(delayed, 1);
}
