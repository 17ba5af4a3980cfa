#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FramePacer.h"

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

}  // namespace
