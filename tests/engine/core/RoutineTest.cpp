/*
 * Pins down when routines started on a component advance, by stepping the engine by hand and
 * reading plain locals between the steps. Each routine gets a reference or pointer to a local of
 * the test and leaves its progress there. The fixture resets the engine around each test, so no
 * routine carries over into the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {
struct Host : Component {};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    void Run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) Engine::Get().Step(dt);
    }
    Host* host = nullptr;
};

Routine Count(int& n) {
    for (;;) {
        ++n;
        co_await NextFrame{};
    }
}

Routine GameWait(bool& done, float s) {
    co_await WaitForSeconds{s};
    done = true;
}

Routine RealWait(bool& done, float s) {
    co_await WaitForSecondsRealtime{s};
    done = true;
}

Routine Inner(std::vector<int>& log) {
    log.push_back(1);
    co_await NextFrame{};
    log.push_back(2);
}

Routine Outer(std::vector<int>& log) {
    log.push_back(0);
    co_await Inner(log);
    log.push_back(3);
}

// Counts live coroutine frames: a frame that holds one adds 1 when it starts and takes 1 off when
// it is freed. The counter must outlive the frame, because the destructor writes through the
// pointer.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
};

// The 100 s wait is far longer than the test runs, so the Tracker can only go away by the frame
// being destroyed, not by the routine finishing.
Routine Holds(int* alive) {
    Tracker t(alive);
    co_await WaitForSeconds{100};
}
}  // namespace

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
    int n = 0;
    host->StartCoroutine(Count(n));
    EXPECT_EQ(n, 1);
    Run(3);
    EXPECT_EQ(n, 4);
}

TEST_F(RoutineTest, GameTimeWaitsStopAtTimeScaleZeroRealTimeGoesOn) {
    bool game = false, real = false;
    host->StartCoroutine(GameWait(game, 0.5f));
    host->StartCoroutine(RealWait(real, 0.5f));
    Time::timeScale = 0;
    // Ten frames of 0.1 s are 1 s of real time, past the 0.5 s wait, but no game time at all.
    Run(10);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    Time::timeScale = 1;
    // Four frames give 0.4 s of game time, still short of 0.5; the fifth gets there.
    Run(4);
    EXPECT_FALSE(game);
    Run(1);
    EXPECT_TRUE(game);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItThenContinues) {
    std::vector<int> log;
    host->StartCoroutine(Outer(log));
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    Run(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RoutineTest, WaitUntilAndStopEndTheRoutine) {
    bool flag = false, done = false;
    // The captures live in the closure, not in the coroutine frame, so the lambda must stay a
    // named local for as long as the routine runs.
    auto r = [&]() -> Routine {
        co_await WaitUntil{[&] { return flag; }};
        done = true;
    };
    host->StartCoroutine(r());
    Run(2);
    EXPECT_FALSE(done);
    flag = true;
    Run(1);
    EXPECT_TRUE(done);

    int n = 0;
    auto h = host->StartCoroutine(Count(n));
    host->StopCoroutine(h);
    Run(2);
    EXPECT_EQ(n, 1);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerFreesTheFrame) {
    int alive = 0;
    host->StartCoroutine(Holds(&alive));
    host->StartCoroutine(Holds(&alive));
    EXPECT_EQ(alive, 2);
    host->gameObject()->SetActive(false);
    Run(1);
    EXPECT_EQ(alive, 0);
    host->gameObject()->SetActive(true);
    host->StartCoroutine(Holds(&alive));
    Destroy(host->gameObject());
    Run(1);
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, InvokeFiresAfterGameSecondsUnlessCancelledOrDead) {
    int fired = 0;
    // Two frames make 0.2 s, short of 0.25; the third makes 0.3 and fires.
    host->Invoke([&] { ++fired; }, 0.25f);
    Run(2);
    EXPECT_EQ(fired, 0);
    Run(1);
    EXPECT_EQ(fired, 1);
    // One call is cancelled and the next loses its owner while still pending, so the count stays
    // at 1.
    host->Invoke([&] { ++fired; }, 0.1f);
    host->CancelInvoke();
    host->Invoke([&] { ++fired; }, 0.1f);
    Destroy(host->gameObject());
    Run(3);
    EXPECT_EQ(fired, 1);
}
