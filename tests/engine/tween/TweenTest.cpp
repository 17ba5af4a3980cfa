/*
 * Drives tweens frame by frame and checks the values they write, the callbacks they fire and the
 * number still active. Loop behaviour is a table run as a parameterized suite, while the other
 * scenarios are tests of their own. Time adds up over the Run calls within a test, so each
 * expected value depends on every step before it. Callbacks mostly write to locals captured by
 * reference, which makes the declaration order of handles and counters matter.
 */
#include "TweenFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

// One row of the loop table. Sample times must rise, because the test runs only the difference
// between neighbours, and they must be multiples of 1/8 s to fall on a frame.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float delay;
    float duration;
    std::vector<std::pair<float, float>> samples;  // time, value of x (0 -> 1)
    float completesAt;                             // -1: never
};

// Worked rows: incremental at 2.75 s has two finished loops worth 1 each plus 0.75 of the third.
// Yoyo at 1.25 s is a quarter into the way back, so 1 - 0.25 = 0.75. With the 0.5 s delay, 1.625 s
// is 0.125 into the second loop, which shows that the delay is not repeated.
const LoopCase kLoopCases[] = {
    {"restart twice", 2, LoopType::Restart, 0, 1, {{0.5f, 0.5f}, {1.25f, 0.25f}, {2, 1}}, 2},
    {"yoyo twice ends where it began", 2, LoopType::Yoyo, 0, 1, {{0.5f, 0.5f}, {1.25f, 0.75f}, {2, 0}}, 2},
    {"yoyo three times ends at the end", 3, LoopType::Yoyo, 0, 1, {{1.5f, 0.5f}, {2.25f, 0.25f}, {3, 1}}, 3},
    {"incremental goes on", 3, LoopType::Incremental, 0, 1, {{1.5f, 1.5f}, {2.75f, 2.75f}, {3, 3}}, 3},
    {"endless restart never completes", -1, LoopType::Restart, 0, 1, {{10.5f, 0.5f}, {19.75f, 0.75f}}, -1},
    {"endless yoyo", -1, LoopType::Yoyo, 0, 1, {{11.25f, 0.75f}, {12.25f, 0.25f}}, -1},
    {"delay waits once", 2, LoopType::Restart, 0.5f, 1, {{0.375f, 0}, {1, 0.5f}, {1.625f, 0.125f}, {2.5f, 1}}, 2.5f},
    {"zero duration completes on its first update", 1, LoopType::Restart, 0, 0, {{0.125f, 1}}, 0.125f},
    {"zero duration yoyo twice", 2, LoopType::Yoyo, 0, 0, {{0.125f, 0}}, 0.125f},
    {"zero loops count as one", 0, LoopType::Yoyo, 0, 1, {{1, 1}}, 1},
};

class LoopCases : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

}  // namespace

TEST_P(LoopCases, ValuesAndCompletion) {
    const LoopCase& c = GetParam();
    float completedAt = -1;
    int completions = 0;
    // The handle is dropped here, so the tween has to keep running without one. The callback
    // records absolute engine time, which matches completesAt only because SetUp's reset puts the
    // clock back to zero.
    TweenX(1, c.duration).SetLoops(c.loops, c.type).SetDelay(c.delay).OnComplete([&] {
        completedAt = static_cast<float>(Time::time);
        ++completions;
    });
    float now = 0;
    // Each step runs from the previous sample, not from zero: samples at 0.5 and 1.25 become runs
    // of 0.5 and 0.75.
    for (auto [t, v] : c.samples) {
        Run(t - now);
        now = t;
        EXPECT_NEAR(x, v, 1e-4f) << "at " << t;
    }
    // Running well past the last sample exposes a second completion or a finished tween that stays
    // in the active count. Endless rows must still count one active tween here.
    Run(4);
    EXPECT_FLOAT_EQ(completedAt, c.completesAt);
    EXPECT_EQ(completions, c.completesAt < 0 ? 0 : 1);
    EXPECT_EQ(Tweens::ActiveCount(), c.completesAt < 0 ? 1 : 0);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so spaces are
// replaced. Two rows whose names differ only in such characters would collide.
INSTANTIATE_TEST_SUITE_P(Tween, LoopCases, ::testing::ValuesIn(kLoopCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The second run uses up the last 0.25 s of delay and then 0.5 s of the tween. OutQuad at one half
// is 0.75, so x goes from 0.5 to 0.875. A start value read at creation would give 0.75 instead.
TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartIsReadAfterTheDelay) {
    Tweens::To([this] { return x; }, [this](float v) { x = v; }, 1.0f, 1).SetDelay(0.5f);
    Run(0.25f);
    x = 0.5f;  // changed during the delay: the tween starts from here
    Run(0.75f);
    EXPECT_NEAR(x, 0.5f + 0.5f * 0.75f, 1e-5f);
}

TEST_F(TweenTest, CallbackOrderAndKillWithoutCompleting) {
    auto t = TweenX(1, 0.5f)
                 .SetDelay(0.25f)
                 .OnStart([&] { log.push_back("start"); })
                 .OnPlay([&] { log.push_back("play"); })
                 .OnUpdate([&] { log.push_back("update"); })
                 .OnComplete([&] { log.push_back("complete"); })
                 .OnKill([&] { log.push_back("kill"); });
    Run(0.125f);
    EXPECT_TRUE(log.empty());  // still in its delay
    Run(0.25f);
    // The delay ends on the frame at 0.25 s, which already fires start, play and an update. The
    // frame at 0.375 s adds the second update.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "play", "update", "update"}));
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    const float held = x;
    Run(1);
    EXPECT_EQ(log.back(), "kill");
    EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 0);
    EXPECT_EQ(x, held);
    t.Restart();  // a dead handle ignores everything
    Run(1);
    EXPECT_EQ(x, held);

    log.clear();
    auto u = TweenX(5, 1).OnComplete([&] { log.push_back("complete"); }).OnKill([&] { log.push_back("kill"); });
    Run(0.25f);
    // Killing with completion needs no further frame: x jumps to its end value and complete is
    // logged before kill.
    u.Kill(true);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, EndlessTweenIgnoresCompleteAndKillCompleteOnlyKills) {
    bool completed = false;
    // An endless tween has no final value to jump to, so Complete leaves it playing and Kill(true)
    // removes it without firing OnComplete.
    auto t = TweenX(1, 1).SetLoops(-1).OnComplete([&] { completed = true; });
    Run(0.5f);
    t.Complete();
    EXPECT_TRUE(t.IsPlaying());
    t.Kill(true);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PauseHoldsPlayResumesRestartReplaysTheDelay) {
    int starts = 0, plays = 0;
    // With auto-kill off the finished tween stays active, and that is what lets Restart work on
    // the same handle further down.
    auto t = TweenX(1, 1).SetDelay(0.5f).SetAutoKill(false).OnStart([&] { ++starts; }).OnPlay([&] { ++plays; });
    Run(1);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    t.Pause();
    Run(2);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Run(0.25f);
    EXPECT_NEAR(x, 0.75f, 1e-5f);
    Run(1);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());  // auto-kill off
    EXPECT_EQ(x, 1);

    t.Restart();
    EXPECT_EQ(x, 0);  // back to the start at once
    Run(0.5f);
    EXPECT_EQ(x, 0);  // waits its delay again
    Run(0.5f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    // OnStart fires once in the tween's life, even across Restart, while OnPlay fires whenever
    // playing begins again.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(plays, 3);  // first play, resume, restart
}

namespace {
// Runs a callback once from inside the component update phase, so a test can create tweens in the
// middle of a frame. The callback is cleared after the call, otherwise each later frame would
// create another tween.
struct Maker : Component {
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
        onUpdate = nullptr;
    }
};
}  // namespace

TEST_F(TweenTest, TimeCountsFromCreationAndUnscaledIgnoresTimeScale) {
    auto* m = GameObject::Create("maker")->AddComponent<Maker>();
    Run(1);
    m->onUpdate = [&] { TweenX(1, 1); };
    Run(0.125f);
    EXPECT_EQ(x, 0);  // made during this frame's Update: no time has passed for it yet
    Run(0.5f);
    EXPECT_NEAR(x, 0.5f, 1e-5f);

    // Both tweens are the same apart from SetUpdate(true). With a time scale of 0 the plain one
    // stands still, while the unscaled one still covers 0.5 s of its 1 s.
    float y = 0, z = 0;
    TweenOf(y, 1, 1);
    TweenOf(z, 1, 1).SetUpdate(true);
    Time::timeScale = 0;
    Run(0.5f);
    EXPECT_EQ(y, 0);
    EXPECT_NEAR(z, 0.5f, 1e-5f);
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsOwner) {
    auto* go = GameObject::Create("target");
    Transform* tr = &go->transform();
    int calls = 0;
    // The scale tween is bound to the object through its transform. The float tween knows nothing
    // of the object, so SetLink ties its life to it.
    auto scale = Tweens::Scale(tr, 2.0f, 1).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    auto value = TweenX(1, 1).SetLink(go).OnUpdate([&] { ++calls; }).OnKill([&] { ++calls; });
    Run(0.5f);
    Destroy(go);
    Run(kDt);  // still alive through this frame's tweens; gone at its end
    EXPECT_FALSE(scale.IsActive());
    // Taken after the frame that destroys the object, since callbacks may still run during that
    // frame. Only calls made later count as a failure.
    const int before = calls;
    Run(2);  // the transform's memory is gone: the scale tween must not touch it
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByOwnerAndResetDropEverything) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    Tweens::Move(&a->transform(), Vec3(1), 1);
    Tweens::Scale(&a->transform(), 2.0f, 1);
    auto keep = Tweens::Scale(&b->transform(), 2.0f, 1);
    // The transform pointer identifies the owner: both of a's tweens go and are counted, while b's
    // stays.
    EXPECT_EQ(Tweens::Kill(&a->transform()), 2);
    EXPECT_TRUE(keep.IsActive());
    bool called = false;
    TweenX(1, 1).OnKill([&] { called = true; });
    // Unlike Kill, an engine reset drops the tweens without running their OnKill callbacks.
    Engine::Get().Reset();
    EXPECT_FALSE(keep.IsActive());
    EXPECT_FALSE(called);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    float y = 0;
    Tween second;
    auto first = TweenX(1, 0.25f).OnComplete([&] { second = TweenOf(y, 1, 0); });
    // Declared before it is assigned because the callback captures the handle by reference and
    // kills the tween through it while the engine is updating that same tween.
    Tween self;
    self = TweenOf(y, 9, 1).OnUpdate([&] { self.Kill(); });
    Run(0.125f);
    EXPECT_FALSE(self.IsActive());
    Run(0.125f);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);  // made by a callback, a 0 s tween completes in the same pass
    EXPECT_FALSE(second.IsActive());
}

namespace {
struct Quad : Component {
    float a = 1;
    float alpha() const { return a; }
    void SetAlpha(float v) { a = v; }
};
// Has colour accessors but no alpha ones, and is not a Component. Fade therefore has to work
// through the colour's alpha here, whereas Quad offers alpha() and SetAlpha directly.
struct Painted {
    Rgba c{1, 0, 0, 1};
    float fill = 0;
    Rgba color() const { return c; }
    void SetColor(Rgba v) { c = v; }
    float fillAmount() const { return fill; }
    void SetFillAmount(float f) { fill = f; }
};
}  // namespace

TEST_F(TweenTest, ShortcutsOnAlphaColourAndFill) {
    auto* q = GameObject::Create("q")->AddComponent<Quad>();
    Painted p;
    Tweens::Fade(q, 0, 1).SetEase(Ease::Linear);
    Tweens::Fade(&p, 0, 1).SetEase(Ease::Linear);
    Tweens::Color(&p, Rgba(0, 0, 1, 1), 0.5f).SetEase(Ease::Linear);
    Tweens::Fill(&p, 1, 1).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(q->a, 0.5f, 1e-5f);
    EXPECT_NEAR(p.fill, 0.5f, 1e-5f);
    // The colour tween owns r, g, b; the fade keeps its hold on alpha.
    EXPECT_NEAR(p.c.b, 1, 1e-5f);
    // At 1 s the fade has brought alpha to 0, although the colour tween's target had an alpha of
    // 1. Red stays at the 0 it reached at half time.
    Run(0.5f);
    EXPECT_NEAR(p.c.a, 0, 1e-5f);
    EXPECT_NEAR(p.c.r, 0, 1e-5f);
}

namespace {
struct RotCase {
    float fromZ, toZ;
    RotateMode mode;
    float atHalfZ;
};
}  // namespace

TEST_F(TweenTest, RotationTakesTheShortWayUnlessAskedOtherwise) {
    // Shortest takes the smaller turn: 170 to -170 is 20 degrees through 180, 0 to 270 is the same
    // as -90, and 0 to 720 is no turn at all. Euler interpolates the angles themselves, so 10 to
    // 100 is at 55 halfway.
    const RotCase cases[] = {
        {0, -90, RotateMode::Shortest, -45}, {170, -170, RotateMode::Shortest, 180},
        {0, 270, RotateMode::Shortest, -45}, {0, 720, RotateMode::Shortest, 0},
        {0, 720, RotateMode::Euler, 360},    {10, 100, RotateMode::Euler, 55},
    };
    for (const auto& c : cases) {
        Engine::Get().Reset();
        auto* go = GameObject::Create("r");
        go->transform().SetEulerAngles(Vec3(0, 0, c.fromZ));
        Tweens::Rotate(&go->transform(), Vec3(0, 0, c.toZ), 1, c.mode).SetEase(Ease::Linear);
        Run(0.5f);
        const Quat want = QuatFromEuler(Vec3(0, 0, c.atHalfZ));
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(go->transform().rotation(), want)), 1, 1e-5f)
            << c.fromZ << " -> " << c.toZ << " at half: " << go->transform().eulerAngles().z;
        // Halfway through two turns is 360 degrees, which looks like no movement at all. The
        // sample at three quarters tells the two apart.
        if (c.mode == RotateMode::Euler && c.toZ == 720) {
            Run(0.25f);  // three quarters of two turns: 540 = 180
            EXPECT_NEAR(std::abs(glm::dot(go->transform().rotation(), QuatFromEuler(Vec3(0, 0, 180)))), 1, 1e-5f);
        }
        Run(0.5f);
        EXPECT_NEAR(std::abs(glm::dot(go->transform().rotation(), QuatFromEuler(Vec3(0, 0, c.toZ)))), 1, 1e-5f);
    }
}

TEST_F(TweenTest, PathsRunAtEvenSpeedThroughEveryPoint) {
    auto* go = GameObject::Create("p");
    // The path begins at the object's position, the origin, so its legs are 1 and 3 units long.
    // Giving each leg equal time would put the object at (0.5, 0, 0) after 0.5 s instead of on the
    // first corner.
    Tweens::Path(&go->transform(), {Vec3(1, 0, 0), Vec3(1, 3, 0)}, 2).SetEase(Ease::Linear);
    Run(0.5f);  // a quarter of 4 units
    EXPECT_NEAR(glm::length(go->transform().position() - Vec3(1, 0, 0)), 0, 1e-5f);
    Run(1);
    EXPECT_NEAR(glm::length(go->transform().position() - Vec3(1, 2, 0)), 0, 1e-5f);
    Run(0.5f);
    EXPECT_NEAR(glm::length(go->transform().position() - Vec3(1, 3, 0)), 0, 1e-5f);

    auto* c = GameObject::Create("c");
    Tweens::Path(&c->transform(), {Vec3(2, 2, 0), Vec3(0, 4, 0)}, 1, PathType::CatmullRom).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(glm::length(c->transform().position() - Vec3(2, 2, 0)), 0, 0.05f);  // symmetric: midway
    Run(0.5f);
    EXPECT_NEAR(glm::length(c->transform().position() - Vec3(0, 4, 0)), 0, 1e-5f);
}

TEST_F(TweenTest, DelayedCallFiresOnceAfterItsTime) {
    int n = 0;
    Tweens::DelayedCall(0.5f, [&] { ++n; });
    // Three frames end one frame short of the delay. The extra second afterwards would reveal a
    // repeated call.
    Run(0.375f);
    EXPECT_EQ(n, 0);
    Run(1);
    EXPECT_EQ(n, 1);
}
