/*
 * Steps an autoplay run frame by frame, one Check() per frame, and compares the verdicts. A run
 * goes Begin, Claim, then Progress as it advances, and Finish settles the result. Autoplay and the
 * engine are shared by the whole process, so teardown ends the run with Begin(0) and resets the
 * engine.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Autoplay.h"

namespace {

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Engine::Get().Reset(); }
    void TearDown() override {
        eng::Autoplay::Begin(0);
        eng::Engine::Get().Reset();
    }
};

TEST_F(AutoplayTest, ARunNobodyClaimsIsRefusedAfterTheFirstFrames) {
    using V = eng::Autoplay::Verdict;
    eng::Autoplay::Begin(0);
    EXPECT_EQ(eng::Autoplay::Check(), V::Off);
    eng::Autoplay::Begin(3);
    EXPECT_TRUE(eng::Autoplay::Requested());
    // Starts at 1, so ClaimFrames() - 1 checks still pass and the next one refuses the run.
    for (int f = 1; f < eng::Autoplay::ClaimFrames(); ++f) EXPECT_EQ(eng::Autoplay::Check(), V::Running);
    EXPECT_EQ(eng::Autoplay::Check(), V::Unclaimed);

    eng::Autoplay::Begin(3);
    eng::Autoplay::Claim("probe");
    for (int f = 0; f < 10; ++f) EXPECT_EQ(eng::Autoplay::Check(), V::Running);
    eng::Autoplay::Finish(true);
    EXPECT_EQ(eng::Autoplay::Check(), V::Succeeded);
    EXPECT_TRUE(eng::Engine::Get().quitRequested());
}

TEST_F(AutoplayTest, NoProgressForTheBoundStopsTheRunAndProgressKeepsItGoing) {
    using V = eng::Autoplay::Verdict;
    eng::Autoplay::SetStallFrames(5);
    eng::Autoplay::Begin(1);
    eng::Autoplay::Claim("probe");
    for (int f = 0; f < 12; ++f) {
        // Progress at f = 0, 4 and 8 leaves four checks between calls, under the bound of 5.
        if (f % 4 == 0) eng::Autoplay::Progress();
        ASSERT_EQ(eng::Autoplay::Check(), V::Running) << f;
    }
    eng::Autoplay::Progress();
    for (int f = 0; f < 5; ++f) ASSERT_EQ(eng::Autoplay::Check(), V::Running) << f;
    EXPECT_EQ(eng::Autoplay::Check(), V::Stalled);
    eng::Autoplay::Begin(1);
    eng::Autoplay::Claim("probe");
    eng::Autoplay::Finish(false);
    EXPECT_EQ(eng::Autoplay::Check(), V::Failed);
    // The bound outlives Begin and this test, so later tests need it put back.
    eng::Autoplay::SetStallFrames(1800);
}

}  // namespace
