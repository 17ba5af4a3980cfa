/*
 * Tests small scene components one by one: check marks, position following, re-parenting,
 * spinning, queued skeleton animations and random animation starts. Most tests build their objects
 * in code, set the component's fields, step the engine by fixed frames and compare transforms,
 * colours or animation state with values worked out by hand. Fields are filled in before the first
 * frame or before the host is enabled, because that is when these components act.
 */
#include <nlohmann/json.hpp>

#include "SceneUtilityFixture.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/gfx/Renderer.h"
#include "screens/AnimationClipRandomRange.h"
#include "screens/CheckMark.h"
#include "screens/FollowPosition.h"
#include "screens/ParentAttaching.h"
#include "screens/Rotate.h"
#include "screens/SkeletonAnimationQueuing.h"

using namespace eng;
using namespace scr;

namespace {
// A quaternion and its negative stand for the same rotation, hence the absolute value. The limit
// lets through a difference of about half a degree.
bool SameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }
}  // namespace

TEST_F(SceneUtilityTest, CheckMarkStagePopsInHoldsThenFadesOutOnTime) {
    GameObject* go = GameObject::Create("Tick");
    auto* sr = go->AddComponent<SpriteRenderer>();
    go->AddComponent<CheckMarkStage>();
    // A plain CheckMark runs beside the staged one, to show that the fade belongs to
    // CheckMarkStage alone.
    GameObject* keep = GameObject::Create("Keep");
    auto* keepSr = keep->AddComponent<SpriteRenderer>();
    keep->AddComponent<CheckMark>()->spriteRenderer = keepSr;

    Engine::Get().Step(kDt);  // first frame: the pop starts now
    EXPECT_EQ(go->transform().localScale(), Vec3(1.5f));
    EXPECT_EQ(sr->color, Rgba(1, 1, 1, 0.25f));
    struct Sample {
        float at;  // seconds since the pop began
        float alphaMin, alphaMax;
        float scale = 0;  // 0: not checked
    };
    // Each time is a whole number of 1/64 s frames, such as 11 for 0.171875, where the scale is
    // about 1.254. A bound of 0.9999 or 0.0001 means not yet fully visible or not yet gone. The
    // fade out takes 0.4 s, from 0.6125 to 1.0125.
    const Sample samples[] = {
        {0.171875f, 0.5f, 0.9999f, 1.5f - 0.5f * (0.171875f / 0.35f)},  // the default curve is linear
        {0.25f, 0.9f, 0.9999f},                                         // still fading in
        {0.28125f, 1, 1},                                               // fully visible from 0.2625 s
        {0.59375f, 1, 1},                                               // held
        {0.640625f, 0.8f, 0.9999f},                                     // fading since 0.6125 s
        {1.0f, 0.0001f, 0.2f},
        {1.03125f, 0, 0},  // gone from 1.0125 s
    };
    float now = 0;
    for (const Sample& s : samples) {
        // Runs just the time since the previous sample, so the samples have to stay in rising
        // order.
        Run(s.at - now);
        now = s.at;
        EXPECT_GE(sr->color.a, s.alphaMin) << s.at;
        EXPECT_LE(sr->color.a, s.alphaMax) << s.at;
        // Only alpha may change; the colour stays white throughout.
        EXPECT_EQ(Vec3(sr->color), Vec3(1)) << s.at;
        if (s.scale > 0) {
            EXPECT_NEAR(go->transform().localScale().x, s.scale, 1e-4f) << s.at;
        }
    }
    EXPECT_EQ(go->transform().localScale(), Vec3(1));
    EXPECT_EQ(keepSr->color.a, 1.0f) << "a plain check mark stays";
}

TEST_F(SceneUtilityTest, FollowPositionReadsAndWritesInTheChosenSpaces) {
    struct Case {
        FollowSpace targetSpace, sourceSpace;
        Vec3 local, world;  // where the follower ends up
        float worldAngle;   // its world z angle
    };
    // Target: local (1, 2, 0), turned 30 degrees, under a parent at (10, 0, 0) turned 90
    // degrees, so it is at (8, 1, 0) turned 120 in the world. The follower's parent sits
    // at (0, 5, 0), not turned.
    const Case cases[] = {
        {FollowSpace::World, FollowSpace::World, {8, -4, 0}, {8, 1, 0}, 120},
        {FollowSpace::Self, FollowSpace::World, {1, -3, 0}, {1, 2, 0}, 30},
        {FollowSpace::World, FollowSpace::Self, {8, 1, 0}, {8, 6, 0}, 120},
        {FollowSpace::Self, FollowSpace::Self, {1, 2, 0}, {1, 7, 0}, 30},
    };
    for (const Case& c : cases) {
        // Clears the objects of the previous case, so each one starts with an empty scene.
        Engine::Get().Reset();
        GameObject* tp = GameObject::Create("TP");
        tp->transform().SetPosition({10, 0, 0});
        tp->transform().SetEulerAngles({0, 0, 90});
        GameObject* t = GameObject::Create("T");
        // With false the local values are kept as they are rather than adjusted to hold the world
        // position.
        t->transform().SetParent(&tp->transform(), false);
        t->transform().SetLocalPosition({1, 2, 0});
        t->transform().SetLocalEulerAngles({0, 0, 30});
        GameObject* fp = GameObject::Create("FP");
        fp->transform().SetPosition({0, 5, 0});
        GameObject* f = GameObject::Create("F");
        f->transform().SetParent(&fp->transform(), false);
        auto* follow = f->AddComponent<FollowPosition>();
        follow->target = &t->transform();
        follow->targetSpace = c.targetSpace;
        follow->sourceSpace = c.sourceSpace;
        follow->followRotation = true;
        Engine::Get().Step(kDt);
        // The index of the case, to name it in a failure message.
        const int at = static_cast<int>(&c - cases);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(f->transform().localPosition()[k], c.local[k], 1e-4f) << at;
            EXPECT_NEAR(f->transform().position()[k], c.world[k], 1e-4f) << at;
        }
        // The follower's parent is not turned, so its local and world angles are equal and one
        // expected value covers both spaces.
        EXPECT_TRUE(SameRotation(f->transform().rotation(), QuatFromEuler({0, 0, c.worldAngle}))) << at;
    }
}

TEST_F(SceneUtilityTest, ParentAttachingOnEnableKeepsWorldPlacementAndRefusesLoops) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({2, 0, 0});
    parent->transform().SetLocalScale(Vec3(2));
    GameObject* child = GameObject::Create("Child");
    child->transform().SetPosition({6, 0, 0});
    GameObject* host = GameObject::Create("Host");
    // The host is switched off before the component is added, so enabling it later is what
    // attaches the child, with both fields already set.
    host->SetActive(false);
    auto* pa = host->AddComponent<ParentAttaching>();
    pa->parent = &parent->transform();
    pa->child = &child->transform();
    host->SetActive(true);
    EXPECT_EQ(child->transform().parent(), &parent->transform());
    EXPECT_EQ(child->transform().position(), Vec3(6, 0, 0));
    // The parent's scale of 2 is cancelled by a local scale of 0.5, which keeps the child's size
    // in the world.
    EXPECT_EQ(child->transform().localScale(), Vec3(0.5f));

    pa->keepWorldTransformation = false;
    // Detaching leaves the child at world x 6, which is now its local x too. Attaching without
    // keeping the world placement takes that 6 as local: 2 + 2 * 6 = 14.
    child->transform().SetParent(nullptr);
    pa->Execute();
    EXPECT_EQ(child->transform().localPosition(), Vec3(6, 0, 0));
    EXPECT_EQ(child->transform().position(), Vec3(14, 0, 0));

    LogCapture cap;
    // The child still hangs under the parent from the step before, so swapping the two asks for a
    // cycle. It must be refused with a message, and the parent stays at the root.
    pa->parent = &child->transform();
    pa->child = &parent->transform();
    pa->Execute();  // the parent is the child's own parent: a loop
    EXPECT_EQ(parent->transform().parent(), nullptr);
    EXPECT_TRUE(cap.Contains("lies inside \"Parent\""));
}

TEST_F(SceneUtilityTest, RotateSpinsAHundredDegreesASecondFromItsStartAngles) {
    GameObject* go = GameObject::Create("Spinner");
    go->transform().SetEulerAngles({0, 0, 30});
    go->AddComponent<Rotate>();
    // 0.5 s at 100 degrees a second adds 50 about y, and the next 2 s bring it to 250, with the z
    // angle of 30 kept. One frame is about 1.6 degrees, more than SameRotation lets through, so a
    // frame too many or too few would fail.
    Run(0.5f);
    EXPECT_TRUE(SameRotation(go->transform().rotation(), QuatFromEuler({0, 50, 30})));
    Run(2);
    EXPECT_TRUE(SameRotation(go->transform().rotation(), QuatFromEuler({0, 250, 30})));
}

TEST_F(SceneUtilityTest, SkeletonQueueAddsEveryElementInOrderOnTheFirstFrame) {
    const char* data = R"({"bones": [{"name": "root"}], "animations": {
        "wave": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
        "idle": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": 5}]}}}}})";
    GameObject* go = GameObject::Create("Cat");
    auto* sa = go->AddComponent<SkeletonAnimation>();
    sa->skeletonDataAsset = SkeletonData::Parse(data, "cat.skeleton.json");
    ASSERT_TRUE(sa->Initialize());
    auto* q = go->AddComponent<SkeletonAnimationQueuing>();
    q->skeletonAnimation = sa;
    // Each entry gives track, animation name, loop and delay. The unknown name in second place
    // must be left out without ending the queue, so "idle" follows "wave" directly on track 0.
    q->queueData = {{0, "wave", false, 0}, {0, "missing", true, 0}, {0, "idle", true, 0.5f}, {2, "idle", false, 0.25f}};
    LogCapture cap;
    Engine::Get().Step(kDt);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "the unknown name is reported by the runtime";
    auto first = sa->state()->GetCurrent(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "wave");
    EXPECT_FALSE(first->loop);
    ASSERT_TRUE(first->next());
    EXPECT_EQ(first->next()->name(), "idle");
    EXPECT_TRUE(first->next()->loop);
    EXPECT_EQ(first->next()->delay, 0.5f);
    // Track 2 was empty, so its entry becomes current at once and still keeps its delay.
    auto other = sa->state()->GetCurrent(2);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->name(), "idle");
    EXPECT_EQ(other->delay, 0.25f);
}

TEST_F(SceneUtilityTest, RandomRangeRestartsTheCurrentStateAtARandomPoint) {
    std::string err;
    auto controller = AnimatorController::FromJson(nlohmann::json::parse(R"({"defaultState": "Sway",
        "states": [{"name": "Sway", "loop": true, "curves": [{"property": "Transform.localScale", "keys": [[0, 1], [1, 2]]}]}]})"),
                                                   err);
    ASSERT_TRUE(controller) << err;
    // A fixed seed makes the random starting points the same on each run.
    Random::Seed(7);
    std::vector<float> times;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = GameObject::Create("Flag");
        auto* anim = go->AddComponent<Animator>();
        anim->SetController(controller);
        // The first object goes without the component and serves as the reference; the other two
        // share its controller.
        if (i > 0) go->AddComponent<AnimationClipRandomRange>()->animator = anim;
        Engine::Get().Step(kDt);
        const AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(info.name, "Sway");
        times.push_back(info.normalizedTime);
    }
    // The plain one is at its first frame; the two shifted ones are elsewhere, and apart.
    EXPECT_LE(times[0], kDt + 1e-6f);
    EXPECT_GT(std::abs(times[1] - times[0]), 0.01f);
    EXPECT_GT(std::abs(times[2] - times[1]), 0.01f);
    // The clip's keys span one second, so a start inside it plus one frame cannot pass 1 + kDt.
    EXPECT_LE(times[1], 1 + kDt);
    EXPECT_LE(times[2], 1 + kDt);
}
