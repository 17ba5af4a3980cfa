#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FramePacer.h"
#include "engine/platform/Input.h"

namespace {

// A clock the test drives: frames "take" what the test says, sleeps advance it.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    std::vector<bool> wakeOnInput;
    eng::FramePacer Pacer(double hz) {
        return eng::FramePacer(
            hz, [this] { return now; },
            [this](double s, bool wake) {
                sleeps.push_back(s);
                wakeOnInput.push_back(wake);
                now += s;
            });
    }
};

TEST(FramePacer, FastFramesWaitOutTheFrameTimeAndSyncedOnesAreLeftAlone) {
    FakeTime t;
    eng::FramePacer pacer = t.Pacer(60);
    t.now += 0.002;  // a frame the renderer did not present: 2 ms of work
    pacer.Wait(false);
    ASSERT_EQ(t.sleeps.size(), 1u);
    EXPECT_NEAR(t.sleeps[0], 1.0 / 60 - 0.002, 1e-9);
    EXPECT_FALSE(t.wakeOnInput[0]);

    t.now += 1.0 / 60 - 0.0005;  // a present that blocked on vsync and came back a little early
    pacer.Wait(false);
    t.now += 0.05;  // a slow frame is not made slower
    pacer.Wait(false);
    EXPECT_EQ(t.sleeps.size(), 1u);

    // Sixty fast frames take one second, not less.
    const double start = t.now;
    for (int i = 0; i < 60; ++i) {
        t.now += 0.001;
        pacer.Wait(false);
    }
    EXPECT_NEAR(t.now - start, 1.0, 1e-6);
}

TEST(FramePacer, BackgroundDropsToAFewFramesASecondAndWakesForInput) {
    FakeTime t;
    eng::FramePacer pacer = t.Pacer(0);  // unknown refresh rate
    EXPECT_DOUBLE_EQ(pacer.hz(), eng::FramePacer::kDefaultHz);
    const double start = t.now;
    for (int i = 0; i < 10; ++i) {
        t.now += 0.001;
        pacer.Wait(true);
    }
    const double fps = 10 / (t.now - start);
    EXPECT_NEAR(fps, eng::FramePacer::kBackgroundHz, 1e-6);
    EXPECT_LE(fps, 10);
    EXPECT_TRUE(t.wakeOnInput.back());
    EXPECT_DOUBLE_EQ(t.Pacer(144).hz(), 144);
}

// An unfocused window that the player clicks runs at the full rate from the frame of the
// first event on, while a pointer is held and kAwakeAfterInput seconds after the last event;
// then it drops back. The input is the engine's own (the pacer's default).
TEST(FramePacer, InputWakesABackgroundWindowToTheFullRateUntilThePlayerLeavesIt) {
    eng::Input::Clear();
    FakeTime t;
    eng::FramePacer pacer = t.Pacer(60);
    const double fast = 1.0 / 60, slow = 1.0 / eng::FramePacer::kBackgroundHz;
    // One frame in the background: the step takes 1 ms, the pacer sleeps out the period.
    auto frame = [&](auto&& queue) {
        queue();
        eng::Input::BeginFrame();
        t.now += 0.001;
        const double before = t.now;
        pacer.Wait(true);
        return t.now - before + 0.001;
    };
    const auto nothing = [] {};
    EXPECT_NEAR(frame(nothing), slow, 1e-9);
    EXPECT_NEAR(frame([] { eng::Input::QueueMouseMove({10, 10}); }), fast, 1e-9);  // the first move
    EXPECT_NEAR(frame(nothing), fast, 1e-9);
    EXPECT_NEAR(frame([] { eng::Input::QueuePointerDown(-1, {10, 10}); }), fast, 1e-9);
    for (double held = 0; held < 2 * eng::FramePacer::kAwakeAfterInput; held += fast)
        ASSERT_NEAR(frame(nothing), fast, 1e-9) << "held for " << held << " s";
    EXPECT_NEAR(frame([] { eng::Input::QueuePointerUp(-1, {10, 10}); }), fast, 1e-9);
    const double released = t.now;
    double firstSlow = 0;
    while (firstSlow == 0 && t.now - released < 10) {
        const double start = t.now;
        if (frame(nothing) > slow / 2) firstSlow = start;
    }
    EXPECT_NEAR(firstSlow - released, eng::FramePacer::kAwakeAfterInput, fast);
    EXPECT_NEAR(frame(nothing), slow, 1e-9);
    eng::Input::Clear();
}

}  // namespace
