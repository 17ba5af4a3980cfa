// The hint path through the real game controller: the rewarded ad's answers, hint mode on
// the erasing engine, the pulse with the finger, and answers that come too late.
#include "engine/tween/Tween.h"
#include "game/GameFixture.h"
#include "support/RecordedEvents.h"

namespace gametest {
namespace {

// One stage over two layers: the cloud (hinted, a sprite) with a flower beside it (hinted,
// skeletal) and the grass (erasable, not hinted). The invalid point sits between the two
// valid ones, so the straight stroke fails unless a hint forgives it.
std::shared_ptr<Template> HintLevel() {
    // The two valid points and the invalid one all lie at y = 1, so a level stroke from x = -1 to
    // x = 1 crosses all three. The grass has no points, so erasing it does not decide the stage.
    // The cloud's green of 0.5 lets a test tell its own colour from plain white.
    nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "Level_H",
      "components": [ { "type": "LevelController", "designId": 7, "stages": [
          { "rendererMasks": ["Level_H/Cloud", "Level_H/Grass", "Level_H/Flower"],
            "hintMasks": ["Level_H/Cloud", "Level_H/Flower"] } ] } ],
      "children": [
        { "name": "Cloud", "transform": { "position": [0, 1, 0] }, "components": [
            { "type": "SpriteRenderer", "sprite": "art/erase/sandbox_cover.png", "color": [1, 0.5, 0.5, 1] },
            { "type": "SpriteRendererMask", "width": 64, "height": 64 } ] },
        { "name": "Grass", "transform": { "position": [0, -1.2, 0] }, "components": [
            { "type": "SpriteRenderer", "sprite": "art/erase/sandbox_cover.png" },
            { "type": "SpriteRendererMask", "width": 64, "height": 64 } ] },
        { "name": "Flower", "transform": { "position": [2, -3, 0] }, "components": [
            { "type": "MeshFilter" }, { "type": "MeshRenderer" },
            { "type": "SkeletonAnimation", "skeletonDataAsset": "anim/flower.skeleton.json", "animationName": "idle" },
            { "type": "SkeletonAnimationMask", "width": 64, "height": 64 } ] },
        { "name": "Erase", "components": [ { "type": "PointCollection", "valid": true, "points": [[-1, 1], [1, 1]] } ] },
        { "name": "Keep", "components": [ { "type": "PointCollection", "valid": false, "points": [[0, 1]] } ] } ] })");
    return Template::FromJson(doc, "test/level_h.json");
}

// Returns the largest byte in the mask's texture data: 0 means nothing is erased, anything above 0
// means some spot is. The mask must already have its texture.
int MaxMask(RendererMask* m) {
    const auto& t = *m->MaskTextureState()->texture;
    int mx = 0;
    for (size_t i = 0; i < t.byteSize(); ++i) mx = std::max<int>(mx, t.data()[i]);
    return mx;
}

// Runs the real game and eraser but holds back the ad's answer: the callbacks are stored, and a
// test calls them at the moment it wants to examine, even after the level has changed.
class HintPath : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        events.emplace();
        Build(Scenes22(), Positions22());
        // Level 1 is sub-scene 0, position 0. The swap comes after Build, which makes the pool,
        // and before StartGame, which leads to its loading. Level 2 keeps its ordinary template.
        pools[0]->levelPrefabs_1[0] = HintLevel();
        StartGame(1);
        // Each request overwrites the stored answers, so adOk belongs to the latest ad asked for.
        game->rewardedAdOverride = [this](std::function<void()> ok, std::function<void()> failed) {
            ++adRequests;
            adOk = std::move(ok);
            adFailed = std::move(failed);
        };
        FinishLoadingBar();
        ASSERT_GT(FramesUntilLoaded(), 0);
        Frames(2);
        cloud = Layer("Cloud");
        grass = Layer("Grass");
        flower = Layer("Flower");
        ASSERT_TRUE(cloud && grass && flower);
        // Drops the events sent while starting up, so the tests compare only what they cause
        // themselves.
        events->Clear();
    }
    void TearDown() override {
        events.reset();
        GameFixture::TearDown();
    }
    RendererMask* Layer(const std::string& name) {
        // The layers found belong to the level loaded now. After NextLevel or ReloadLevel the
        // stored pointers are out of date and have to be looked up again.
        for (RendererMask* m : game->level()->gameObject()->GetComponentsInChildren<RendererMask>())
            if (m->gameObject()->name() == name) return m;
        return nullptr;
    }
    Vec2 Screen(Vec2 world) const { return erasing->ScreenPositionFor(world); }
    void Press(Vec2 world) { erasing->OnPointerDown(Screen(world)); }
    // Sends a single drag event, then gives the eraser half a second of frames to work. Press and
    // Lift run no frames, so their effects are checked straight after the call.
    void DragTo(Vec2 world) {
        erasing->OnPointerDrag(Screen(world));
        Frames(30);
    }
    void Lift(Vec2 world) { erasing->OnPointerUp(Screen(world)); }
    // The answer is given at once, with no frames between request and reward. adOk stays set
    // afterwards, so it does not prove that a later press asked for an ad.
    void GrantHint() {
        game->HintButton();
        ASSERT_TRUE(adOk);
        adOk();
        ASSERT_TRUE(game->hintActive());
    }

    // The hint's "ad_status" events, as "position result".
    std::vector<std::string> HintEvents() const {
        return events->Of("ad_status", {"status_Ad_position", "status_result"});
    }

    int adRequests = 0;
    std::function<void()> adOk, adFailed;
    std::optional<RecordedEvents> events;
    RendererMask *cloud = nullptr, *grass = nullptr, *flower = nullptr;
};

// The same stroke is made twice, over the cloud's points and then down to the grass. The failed
// first try sets the grass mask back to 0, so the check after the second try measures that stroke
// alone.
TEST_F(HintPath, InvalidPointsCountUntilAHintThenOnlyTheHintLayersAreErased) {
    Press({-1, 1});
    DragTo({1, 1});
    DragTo({0, -1.2f});
    EXPECT_GT(MaxMask(grass), 0);  // before a hint every layer of the stage is erased
    Lift({0, -1.2f});
    EXPECT_EQ(game->stageIndex(), 0) << "the invalid point fails the stroke";
    EXPECT_EQ(MaxMask(grass), 0);

    GrantHint();
    EXPECT_TRUE(game->hintUsed());
    EXPECT_EQ(hint->targetCount(), 2u);  // the cloud's sprite and the flower's skeleton
    Press({-1, 1});
    DragTo({1, 1});
    DragTo({0, -1.2f});
    EXPECT_GT(MaxMask(cloud), 0);
    EXPECT_EQ(MaxMask(grass), 0) << "in hint mode the eraser works on the hint layers only";
    Lift({0, -1.2f});
    // With a single stage, index 1 equals the stage count, so the level is won.
    EXPECT_EQ(game->stageIndex(), 1) << "the invalid point is forgiven";
    EXPECT_FALSE(hint->pulsing()) << "the stroke that won the level does not start the pulse again";
    EXPECT_EQ(HintEvents(), std::vector<std::string>{"hint _succeed"});
    EXPECT_EQ(UserData::current()->tempData.useHintCount, 1);
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, 1)
        << "the hint counts its ad once, on top of the ad manager (not here: the ad is faked)";
}

// The detector lives in the main scene and outlasts the level, so its switch for invalid points
// has to be put back when the hint ends, or the next level would ignore them too.
TEST_F(HintPath, HintModeEndsWithTheStageAndTheNextLevelCountsInvalidPointsAgain) {
    GrantHint();
    Press({-1, 1});
    DragTo({1, 1});
    Lift({1, 1});
    ASSERT_EQ(game->stageIndex(), 1);
    game->NextLevel();  // level 2: a plain fixture level with no points
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_FALSE(game->hintActive());
    EXPECT_FALSE(game->hintUsed());
    EXPECT_FALSE(PointDetectManager::Current()->invalidPointsDisabled);
    EXPECT_EQ(hint->targetCount(), 0u);
}

TEST_F(HintPath, ThePulsePausesWhileFingersAreDownAndResumesWhenTheLastLifts) {
    GrantHint();
    auto* sprite = cloud->gameObject()->GetComponent<SpriteRenderer>();
    auto* skeleton = flower->gameObject()->GetComponent<SkeletonAnimation>()->skeleton();
    ASSERT_TRUE(skeleton);
    Frames(45);  // a quarter into the cycle: the layers are fading
    EXPECT_TRUE(hint->pulsing());
    EXPECT_LT(sprite->color.a, 0.9f);
    EXPECT_FLOAT_EQ(skeleton->color.a, sprite->color.a);
    // Taken while one pulse is running, as the figure to compare with after the repeated releases
    // below. A second pulse left running would raise it.
    const int tweensPulsing = Tweens::ActiveCount();

    // This spot is away from the stage's points, so lifting here cannot win the stage and end the
    // hint.
    Press({-2, 3});
    EXPECT_FALSE(hint->pulsing());
    EXPECT_FLOAT_EQ(sprite->color.g, 0.5f) << "the colour taken with the target comes back";
    erasing->OnPointerDown(Screen({-2, 3.2f}));  // a second finger
    // One second is longer than the fade back can take: at most half of the 1.5 s cycle, 0.75 s.
    Frames(60);
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
    Lift({-2, 3});  // fails: the stage's points are not erased
    EXPECT_FALSE(hint->pulsing()) << "one finger is still down";
    Lift({-2, 3.2f});
    EXPECT_TRUE(hint->pulsing());
    game->ErasePointerUp();  // stray releases restart the pulse, never add one
    game->ErasePointerUp();
    EXPECT_EQ(Tweens::ActiveCount(), tweensPulsing);
    Frames(45);
    EXPECT_LT(sprite->color.a, 0.9f);
}

// Each round asks for an ad, changes the level's situation, and only then delivers the reward. The
// reloaded case is the subtle one: level and stage index are the same as before, so comparing
// those numbers would not show that the answer is stale.
TEST_F(HintPath, ARewardThatArrivesTooLateGrantsNothing) {
    struct Case {
        const char* what;
        std::function<void(GameController&)> meanwhile;
    };
    const Case cases[] = {
        {"won", [](GameController& g) { g.OnStageCompleted(); }},
        {"next level", [](GameController& g) { g.NextLevel(); }},
        {"reloaded", [](GameController& g) { g.ReloadLevel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some rounds move the player on, so the level is set back before the reload to make every
        // round start from the hint level.
        UserData::current()->level = 1;
        game->ReloadLevel();
        ASSERT_GT(FramesUntilLoaded(), 0);
        game->HintButton();
        ASSERT_TRUE(adOk);
        c.meanwhile(*game);
        Frames(3);
        adOk();
        EXPECT_FALSE(game->hintActive());
        EXPECT_FALSE(game->hintUsed());
        EXPECT_FALSE(PointDetectManager::Current()->invalidPointsDisabled);
        EXPECT_EQ(hint->targetCount(), 0u);
        EXPECT_EQ(UserData::current()->tempData.useHintCount, 0);
        // Cleared so that the assertion in the next round can pass only if a new ad was requested.
        adOk = nullptr;
        // Lets a load that is still running finish before the next round reloads.
        Frames(30);
    }
}

TEST_F(HintPath, OneAdPerStageAndNoAdMeansTheWarning) {
    GrantHint();
    game->HintButton();
    EXPECT_EQ(adRequests, 1) << "a hint already on asks for no second ad";

    // Reloading ends the hint, so the button asks for an ad again instead of returning early.
    game->ReloadLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    game->rewardedAdOverride = nullptr;  // the ad manager, which has no ad ready here
    game->HintButton();
    EXPECT_EQ(hud->calls.back(), "warning");
    EXPECT_FALSE(game->hintActive());
    EXPECT_FALSE(PointDetectManager::Current()->invalidPointsDisabled);
    // The events cover the whole test: the first from the granted hint, the second from the press
    // with no ad ready. The press while a hint was on added none.
    EXPECT_EQ(HintEvents(), (std::vector<std::string>{"hint _succeed", "hint _fail"}));
}

}  // namespace
}  // namespace gametest
