/*
 * Checks sequences, which place tweens, pauses and callbacks on a shared timeline and play it as
 * one unit. Each test builds a sequence, lets the fixture run the engine for some seconds and
 * compares the driven values with the position expected on that timeline. The cases cover delays,
 * the loop types, restarting, nesting, refused changes, and kills or destroyed targets in the
 * middle of a run. The times in successive Run calls add up, so an expected value depends on the
 * calls before it.
 */
#include "TweenFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace eng;

TEST_F(TweenTest, SequencePlacesTweensAndCallbacksOnItsTimeline) {
    float y = 0, z = 0;
    auto s = Tweens::NewSequence();
    // Append and AppendInterval extend the end, Join starts together with the last appended tween,
    // and Insert takes an absolute time. Here x runs from 0 to 1, the callback sits at 1.5, y runs
    // from 1.5 to 2.5, the joined z from 1.5 to 2, and the inserted z from 0 to 0.25.
    s.Append(TweenX(1, 1))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("cb@" + std::to_string(Time::time)); })
        .Append(TweenOf(y, 1, 1))
        .Join(TweenOf(z, 2, 0.5f))
        .Insert(0, TweenOf(z, 1, 0.25f))
        .OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    Run(0.5f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    EXPECT_EQ(z, 1);  // the inserted tween, done at 0.25
    Run(1);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(log, std::vector<std::string>{"cb@1.500000"});
    Run(0.25f);
    EXPECT_NEAR(y, 0.25f, 1e-5f);
    EXPECT_NEAR(z, 1.5f, 1e-5f);  // the joined tween starts from where the first left z
    Run(1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceDelaySitsInsideEveryRestartLoop) {
    auto s = Tweens::NewSequence();
    s.Append(TweenX(1, 1)).SetDelay(0.5f).SetLoops(2);
    // The delay counts in each loop: 2 * (0.5 + 1) = 3. That is why x is back at 0 at 1.5 and
    // still there at 1.75.
    EXPECT_FLOAT_EQ(s.Duration(), 3);
    const std::pair<float, float> samples[] = {
        {0.25f, 0}, {1, 0.5f}, {1.5f, 0}, {1.75f, 0}, {2.5f, 0.5f}, {3, 1},
    };
    float now = 0;
    for (auto [t, v] : samples) {
        // The samples are absolute times while Run takes a length, so only the difference is run.
        Run(t - now);
        now = t;
        EXPECT_NEAR(x, v, 1e-5f) << "at " << t;
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, LoopingPulseWithPrependedPauseRepeatsTheWholeCycle) {
    // Delay 1, a 1 s pulse up to 1.03 and back (a curve), a 1 s rest: 3 s a cycle.
    auto* go = GameObject::Create("button");
    // The curve ends at 0, so used as an ease it brings the scale back to 1 rather than leaving it
    // at the target.
    const AnimationCurve pulse({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    auto s = Tweens::NewSequence();
    s.Append(Tweens::Scale(&go->transform(), 1.03f, 1).SetEase(pulse)).AppendInterval(1).SetLoops(-1);
    s.PrependInterval(1);
    // The late samples show that no drift builds up: 30.5 is ten cycles of 3 s plus 0.5, inside
    // the leading pause, and 31.5 is at the peak.
    const std::pair<float, float> samples[] = {{0.5f, 1},     {1.5f, 1.03f}, {2.5f, 1},     {3.5f, 1},
                                               {4.5f, 1.03f}, {30.5f, 1},    {31.5f, 1.03f}};
    float now = 0;
    for (auto [t, v] : samples) {
        Run(t - now);
        now = t;
        EXPECT_NEAR(go->transform().localScale().x, v, 1e-5f) << "at " << t;
    }
}

TEST_F(TweenTest, RestartedSequenceRewindsSharedValuesAndReplaysTheDelay) {
    // Fade a hand in (after 0.4 s), move it, fade it out; endless; paused and restarted.
    auto* hand = GameObject::Create("hand");
    float alpha = 0;
    auto s = Tweens::NewSequence();
    // One cycle lasts 0.4 + 0.35 + 1 + 0.35 = 2.1 s. Two tweens share alpha, so a new cycle has to
    // rewind it to the value before the first of them.
    s.Append(TweenOf(alpha, 1, 0.35f).SetDelay(0.4f))
        .Append(Tweens::Move(&hand->transform(), Vec3(2, 0, 0), 1).SetEase(Ease::Linear))
        .Append(TweenOf(alpha, 0, 0.35f))
        .SetLoops(-1);
    Run(2);  // 0.4 + 0.35 + 1 + 0.25 of the fade out
    EXPECT_EQ(hand->transform().position().x, 2);
    EXPECT_GT(alpha, 0.2f);
    Run(0.25f);  // into the second run, inside the fade-in's delay
    // At 2.25 s the second cycle is 0.15 s old, which is within the 0.4 s delay.
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(hand->transform().position().x, 0);
    Run(1);
    s.Pause();
    Run(1);
    // The pause came at 3.25 s, 1.15 s into the cycle and 0.4 s into the move, so x is 0.4 * 2 =
    // 0.8. The second run, made while paused, adds nothing.
    EXPECT_NEAR(hand->transform().position().x, 0.8f, 1e-4f);
    // Restart rewinds at once, before any frame runs, and also ends the pause.
    s.Restart();
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(hand->transform().position().x, 0);
    Run(0.375f);
    EXPECT_EQ(alpha, 0);  // the delay again
    Run(0.25f);
    EXPECT_GT(alpha, 0);
}

TEST_F(TweenTest, YoyoSequencePlaysBackAndPassesCallbacksBothWays) {
    int passes = 0;
    bool done = false;
    auto s = Tweens::NewSequence();
    // One run lasts 1.5 s, so the way back starts at 1.5 and crosses the callback again at 3 - 0.5
    // = 2.5. The count is read at 3, away from that exact moment.
    s.Append(TweenX(1, 1)).InsertCallback(0.5f, [&] { ++passes; }).AppendInterval(0.5f).SetLoops(2, LoopType::Yoyo);
    s.OnComplete([&] { done = true; });
    Run(1.5f);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(passes, 1);
    Run(1);  // back through 1.0 .. 0.5 of content
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    Run(0.5f);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, IncrementalSequenceAndNestedLoops) {
    float y = 0;
    auto s = Tweens::NewSequence();
    s.Append(TweenX(1, 1)).Append(TweenOf(y, 1, 0.5f).SetLoops(2, LoopType::Yoyo)).SetLoops(3, LoopType::Incremental);
    // The inner yoyo pair takes 2 * 0.5 = 1 s, so a run lasts 2 s and three of them 6 s.
    EXPECT_FLOAT_EQ(s.Duration(), 6);
    Run(2.5f);
    EXPECT_NEAR(x, 1.5f, 1e-5f);  // the second run goes on from 1
    Run(3.5f);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);  // each yoyo pair ends where it began

    // An endless tween inside a sequence plays one run.
    LogCapture cap;
    auto t = Tweens::NewSequence();
    t.Append(TweenOf(y, 1, 1).SetLoops(-1));
    EXPECT_TRUE(cap.Contains("endless"));
    // An endless child would leave the sequence without an end, so it counts as one run of 1 s and
    // a message is logged.
    EXPECT_FLOAT_EQ(t.Duration(), 1);
}

TEST_F(TweenTest, SequenceRefusesStartedTweensAndLateChanges) {
    LogCapture cap;
    auto early = TweenX(1, 1);
    Run(0.125f);
    // The sequence has no length and would finish at once; without automatic removal it is still
    // there when the late changes are tried.
    auto s = Tweens::NewSequence().SetAutoKill(false);
    // The tween has already run for 0.125 s on its own, so it is refused and the sequence stays
    // empty.
    s.Append(early);
    EXPECT_FLOAT_EQ(s.Duration(), 0);
    EXPECT_TRUE(cap.Contains("fresh"));
    auto child = Tweens::NewSequence();
    s.Append(child);
    Run(0.125f);
    s.Append(TweenX(2, 1)).AppendInterval(3);
    EXPECT_TRUE(cap.Contains("once it has started"));
    EXPECT_FLOAT_EQ(s.Duration(), 0);
    // A nested handle steers nothing.
    child.Kill();
    // Once nested, the child belongs to the parent's timeline, so a kill through its own handle
    // has no effect.
    EXPECT_TRUE(child.IsActive());
}

TEST_F(TweenTest, KillingASequenceFromANestedCallbackStopsIt) {
    float y = 0;
    auto s = Tweens::NewSequence();
    bool completed = false;
    // The kill comes from inside the sequence's own update. It must stop there: the next tween
    // never starts and the sequence's completion callback isn't called.
    s.Append(TweenX(1, 0.25f).OnComplete([&] { s.Kill(); })).Append(TweenOf(y, 1, 1)).OnComplete([&] {
        completed = true;
    });
    Run(2);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTargetDeathSkipsOnlyThatTween) {
    auto* doomed = GameObject::Create("doomed");
    auto s = Tweens::NewSequence();
    s.Append(Tweens::Scale(&doomed->transform(), 2.0f, 1)).Append(TweenX(1, 1));
    Run(0.5f);
    // The target dies halfway through its tween. The timeline keeps its length, so x still runs
    // from 1 to 2 s and is finished at 2.5 s.
    Destroy(doomed);
    Run(2);
    EXPECT_EQ(x, 1);
}
