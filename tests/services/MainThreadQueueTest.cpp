/*
 * Checks the queue that carries callbacks from other threads to the engine's frame. Callbacks are
 * posted with ExecuteInUpdate and wait until Engine::Step runs them, so the tests post, step and
 * then look at what ran. The queue works through the frame hook alone; the component made by
 * Initialize is checked separately.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "services/CallBackMainThreadBack.h"

using namespace scr;

namespace {
class MainThreadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Get().Reset();
        // Installed on the freshly reset engine, since this hook is what makes Step run the posts.
        CallBackMainThreadBack::InstallFrameHook();
    }
    void TearDown() override { eng::Engine::Get().Reset(); }
};
}  // namespace

TEST_F(MainThreadQueueTest, PostsFromManyThreadsRunOnTheNextFrameInEachThreadsOrder) {
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            // The index t is captured by value because the loop moves on. The vectors need no
            // lock: the callbacks run inside Step, after the threads have joined.
            for (int i = 0; i < kEach; ++i)
                CallBackMainThreadBack::ExecuteInUpdate([t, i, &seen] { seen[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    for (auto& s : seen) EXPECT_TRUE(s.empty());
    eng::Engine::Get().Step(0.016f);
    for (auto& s : seen) {
        ASSERT_EQ(int(s.size()), kEach);
        // Order is promised within one thread's posts, not between threads.
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(s[i], i);
    }
    EXPECT_TRUE(CallBackMainThreadBack::QueueEmpty());
}

TEST_F(MainThreadQueueTest, PostedWhileDrainingRunsOnALaterFrame) {
    std::vector<int> order;
    CallBackMainThreadBack::ExecuteInUpdate([&] {
        order.push_back(1);
        // Posted from inside a running callback, so it must wait for the second Step; a callback
        // that reposts itself therefore cannot trap a frame.
        CallBackMainThreadBack::ExecuteInUpdate([&] { order.push_back(3); });
    });
    CallBackMainThreadBack::ExecuteInUpdate([&] { order.push_back(2); });
    eng::Engine::Get().Step(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    eng::Engine::Get().Step(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadQueueTest, CallbacksOfDeadOwnersAndEmptyOnesAreDropped) {
    auto* owner = eng::GameObject::Create("owner");
    int ran = 0;
    CallBackMainThreadBack::ExecuteInUpdate(owner, [&] { ++ran; });
    // Calling an empty std::function would throw, so it has to be dropped.
    CallBackMainThreadBack::ExecuteInUpdate(std::function<void()>{});
    eng::Destroy(owner);
    eng::Engine::Get().Step(0.016f);
    EXPECT_EQ(ran, 0);
    auto* alive = eng::GameObject::Create("alive");
    CallBackMainThreadBack::ExecuteInUpdate(alive, [&] { ++ran; });
    eng::Engine::Get().Step(0.016f);
    EXPECT_EQ(ran, 1);
}

TEST_F(MainThreadQueueTest, InitializeMakesOneSurvivingExecuter) {
    EXPECT_FALSE(CallBackMainThreadBack::IsActive());
    CallBackMainThreadBack::Initialize();
    // The second call must not add another component.
    CallBackMainThreadBack::Initialize();
    ASSERT_TRUE(CallBackMainThreadBack::IsActive());
    EXPECT_EQ(eng::FindObjectsOfType<CallBackMainThreadBack>().size(), 1u);
    EXPECT_EQ(CallBackMainThreadBack::Instance()->gameObject()->name(), "MobileAdsMainThreadExecuter");
    EXPECT_EQ(CallBackMainThreadBack::Instance()->gameObject()->scene()->name(), "DontDestroyOnLoad");
}
