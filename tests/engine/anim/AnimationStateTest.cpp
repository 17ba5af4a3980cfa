// Tracks, queuing with delays, events and time scale.
#include <gtest/gtest.h>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// "one" lasts 1 s, "two" 2 s, "still" 0 s; each turns the bone by its own angle.
const char* kData = R"({
  "bones": [ { "name": "root" } ],
  "animations": {
    "one":   { "bones": { "root": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 10 } ] } } },
    "two":   { "bones": { "root": { "rotate": [ { "time": 0, "angle": 100 }, { "time": 2, "angle": 120 } ] } } },
    "still": { "bones": { "root": { "translate": [ { "x": 5 } ] } } }
  } })";

class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = SkeletonData::Parse(kData, "state.skeleton.json");
        ASSERT_TRUE(data);
        state = std::make_unique<AnimationState>(data);
        state->onStart = [this](TrackEntry& e) { log.push_back("start " + e.name()); };
        state->onComplete = [this](TrackEntry& e) { log.push_back("complete " + e.name()); };
        state->onEnd = [this](TrackEntry& e) { log.push_back("end " + e.name()); };
    }
    // Runs `seconds` in steps of 0.25 s.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.25f + 0.5f); ++i) state->Update(0.25f);
    }
    float Angle() {
        Skeleton sk(data);
        state->Apply(sk);
        return sk.bones()[0].rotation;
    }
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log;
};

TEST_F(AnimationStateTest, QueuedEntryStartsAfterPredecessorPlusDelay) {
    struct Case {
        bool firstLoops;
        float delay;
        float switchAt;
    };
    // Behind a looping entry the delay counts from the end of its first loop too.
    const Case cases[] = {{false, 0, 1}, {false, 0.5f, 1.5f}, {true, 0.5f, 1.5f}, {true, 2, 3}, {false, -0.5f, 0.5f}};
    for (const Case& c : cases) {
        SetUp();
        state->SetAnimation(0, "one", c.firstLoops);
        auto two = state->AddAnimation(0, "two", false, c.delay);
        ASSERT_TRUE(two);
        Run(c.switchAt - 0.25f);
        EXPECT_EQ(state->GetCurrent(0)->name(), "one") << c.switchAt;
        EXPECT_FALSE(two->started());
        Run(0.5f);  // 0.25 s past the switch
        EXPECT_EQ(state->GetCurrent(0), two) << c.switchAt;
        EXPECT_NEAR(two->trackTime, 0.25f, 1e-5f) << c.switchAt;
        EXPECT_NEAR(Angle(), 100 + 20 * 0.25f / 2, 1e-4f);
    }
}

TEST_F(AnimationStateTest, EventsArriveInOrderOncePerLoop) {
    auto one = state->SetAnimation(0, "one", true);
    int ownCompletes = 0;
    one->onComplete = [&](TrackEntry&) { ++ownCompletes; };
    state->AddAnimation(0, "two", false, 1.0f);  // after the first loop plus 1 s
    Run(2.5f);
    Run(2.0f);
    EXPECT_EQ(ownCompletes, 2);
    const std::vector<std::string> want = {"start one", "complete one", "complete one",
                                           "end one",   "start two",    "complete two"};
    EXPECT_EQ(log, want);
    EXPECT_TRUE(one->ended());
    EXPECT_NEAR(Angle(), 120, 1e-4f);  // a finished non-looping entry holds its last pose
}

TEST_F(AnimationStateTest, EmptyTrackWaitsForItsDelayAndLateQueueingStartsNow) {
    auto e = state->AddAnimation(1, "one", false, 0.5f);
    Run(0.25f);
    EXPECT_FALSE(e->started());
    Skeleton sk(data);
    EXPECT_FALSE(state->Apply(sk));
    Run(0.5f);
    EXPECT_TRUE(e->started());
    EXPECT_NEAR(e->trackTime, 0.25f, 1e-5f);

    // Queued long after "one" finished: it starts at the next update, not mid-way.
    Run(5);
    auto two = state->AddAnimation(1, "two", false, 0);
    Run(0.25f);
    EXPECT_EQ(state->GetCurrent(1), two);
    EXPECT_NEAR(two->trackTime, 0.25f, 1e-5f);
}

TEST_F(AnimationStateTest, CallbackMayReplaceTheAnimationAndTimeScalesMultiply) {
    auto one = state->SetAnimation(0, "one", false);
    one->onComplete = [this](TrackEntry&) { state->SetAnimation(0, "still", false); };
    state->timeScale = 2;
    one->timeScale = 2;
    state->Update(0.25f);  // 1 s of "one"
    ASSERT_TRUE(state->GetCurrent(0));
    EXPECT_EQ(state->GetCurrent(0)->name(), "still");
    EXPECT_TRUE(one->ended());
    const std::vector<std::string> want = {"start one", "complete one", "end one", "start still"};
    EXPECT_EQ(log, want);
    // A zero-length animation completes once, not every frame.
    log.clear();
    Run(1);
    EXPECT_EQ(log, std::vector<std::string>{"complete still"});
}

TEST_F(AnimationStateTest, HigherTrackOverridesAndClearingEnds) {
    state->SetAnimation(0, "one", true);
    state->SetAnimation(1, "two", true);
    Run(1);
    EXPECT_NEAR(Angle(), 110, 1e-4f);
    state->ClearTrack(1);
    EXPECT_NEAR(Angle(), 0, 1e-4f);  // "one" at 1 s wraps to its start
    EXPECT_EQ(log.back(), "end two");
}

TEST_F(AnimationStateTest, UnknownNameOrTrackIsOneError) {
    LogCapture cap;
    EXPECT_FALSE(state->SetAnimation(0, "wave", true));
    EXPECT_FALSE(state->AddAnimation(99, "one", true, 0));
    ASSERT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_TRUE(cap.Contains("state.skeleton.json: no animation \"wave\""));
    EXPECT_FALSE(state->GetCurrent(0));
}

}  // namespace
}  // namespace eng
