/*
 * Plays the game's level flow on small test catalogues and checks what it leaves behind. After the
 * checks of the level wrap and the interstitial rule, the tests build a catalogue, start the game
 * at a player level, finish the loading bar, which lets the first load go ahead, and step frames
 * until that load ends. They then win, reload or move on, and read the results from the HUD's
 * recorded calls, the captured log, the user data and the recorded events. Level numbers are the
 * player's, counted from 1, while designId tells which designed level was built.
 */
#include "engine/gfx/ParticleSystem.h"
#include "engine/system/Toast.h"
#include "game/GameFixture.h"
#include "shared/GameContext.h"
#include "support/RecordedEvents.h"

namespace gametest {
namespace {

// Up to max a level is itself; past it the expected values follow 20 + (level - max) % (max - 20).
// For 150 of 100 that is 20 + 50 % 80 = 70, and for 180 of 100 it is 20 + 80 % 80 = 20, so the
// cycle also touches 20 and does not come back to max. With max 21 the span is 1 and each later
// level gives 20.
TEST(EffectiveLevel, WrapsOverTheDesignedLevelsFrom21) {
    struct Case {
        int level, max, expected;
    };
    for (const Case& c :
         {Case{1, 100, 1}, Case{100, 100, 100}, Case{101, 100, 21}, Case{150, 100, 70}, Case{179, 100, 99},
          Case{180, 100, 20}, Case{181, 100, 21}, Case{24, 24, 24}, Case{25, 24, 21}, Case{28, 24, 20},
          Case{29, 24, 21}, Case{21, 21, 21}, Case{22, 21, 20}, Case{40, 21, 20}})
        EXPECT_EQ(GameController::EffectiveLevel(c.level, c.max), c.expected) << c.level << " of " << c.max;
}

// With 5 as the rate level and 3 as the start, 2 is too early, 5 and 6 are held back, and 3 and 7
// are wanted.
TEST(Interstitial, NoneFromARateLevelNorTheOneAfterNorBelowTheStart) {
    RemoteConfig::values().rateLevels = {5};
    RemoteConfig::values().lockAdsAtRateLevel = true;
    RemoteConfig::values().forceAds_LevelStart = 3;
    struct Case {
        int level;
        bool wanted;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}, Case{5, false}, Case{6, false}, Case{7, true}})
        EXPECT_EQ(GameController::WantsInterstitial(c.level), c.wanted) << c.level;
    // Without the lock the rate level and the one after it follow the start rule alone, and both
    // are past 3.
    RemoteConfig::values().lockAdsAtRateLevel = false;
    EXPECT_TRUE(GameController::WantsInterstitial(5));
    EXPECT_TRUE(GameController::WantsInterstitial(6));
}

TEST_F(GameFixture, FirstLoadOnlyLoadsThenASubsceneChangeUnloadsFirst) {
    Build(Scenes22(), Positions22());
    LogCapture cap;
    StartGame(1);
    // Starting announces the load to the HUD, but no level is reported before the loading bar has
    // finished.
    EXPECT_EQ(hud->calls, std::vector<std::string>{"load-start"});
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(SceneLines(cap), std::vector<std::string>{"Load LevelSubscene_0"});
    ASSERT_TRUE(game->level());
    EXPECT_EQ(game->level()->designId, 0);
    EXPECT_EQ(hud->lastLevel, 1);
    EXPECT_TRUE(game->tutorialLevel());

    // Dropping the first load's lines leaves just those of the change, so the comparison also
    // proves the order: unload, then load.
    cap.clear();
    // Level 11 is the first of sub-scene 1, whose design ids start at 100.
    UserData::current()->level = 11;
    game->ReloadLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(SceneLines(cap), (std::vector<std::string>{"Unload LevelSubscene_0", "Load LevelSubscene_1"}));
    EXPECT_EQ(game->level()->designId, 100);
    EXPECT_EQ(Engine::Get().FindObjectsOfType<LevelController>(true).size(), 1u);
    // The unloaded scene may still be found by name right after the load, so its absence is
    // checked two frames later.
    Frames(2);
    EXPECT_FALSE(SceneManager::GetSceneByName("LevelSubscene_0"));
}

// Levels 1 and 2 share LevelSubscene_0, whose list has already been handed over, so the second
// needs no scene work and is there after a single frame.
TEST_F(GameFixture, TwoLevelsInOneSubsceneLoadNoSceneAndTakeOneFrame) {
    Build(Scenes22(), Positions22());
    StartGame(1);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    WinLevel();
    EXPECT_EQ(UserData::current()->level, 2);
    // Capturing starts after the first load and the win, so a scene line in it could come from
    // NextLevel alone.
    LogCapture cap;
    game->NextLevel();
    EXPECT_FALSE(game->level());  // cleared at once
    EXPECT_EQ(FramesUntilLoaded(), 1);
    EXPECT_TRUE(SceneLines(cap).empty());
    EXPECT_EQ(game->level()->designId, 1);
    EXPECT_EQ(hud->lastLevel, 2);
}

TEST_F(GameFixture, TheNextLevelsArtIsDecodedOnceALevelIsShownAndHeldUntilItLoads) {
    Build(Scenes22(), Positions22());
    // Level 2 draws art that level 1 does not use.
    nlohmann::json doc = pools[0]->levelPrefabs_1[1]->document();
    // The document is a copy, so the changed sprite takes effect once a template made from it
    // replaces the pool's second entry.
    doc["children"][1]["components"][0]["sprite"] = "art/erase/sandbox_bg.png";
    pools[0]->levelPrefabs_1[1] = Template::FromJson(doc, "test/Level_1.json");
    // The shared pointer that Load returns dies at the end of its statement, so the weak one stays
    // valid only if something else owns the sprite. Asking does not keep the art alive, and the
    // lambda can be called again and again.
    const auto heldElsewhere = [] {
        std::weak_ptr<Sprite> seen = Assets::Load<Sprite>("art/erase/sandbox_bg.png");
        return !seen.expired();
    };
    StartGame(1);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    // In the frame that finishes level 1 the next art is not held yet; it is two frames later, so
    // the decoding does not add to the load itself.
    EXPECT_FALSE(heldElsewhere());
    Frames(2);
    EXPECT_TRUE(heldElsewhere());
    WinLevel();
    game->NextLevel();
    ASSERT_EQ(FramesUntilLoaded(), 1);
    EXPECT_EQ(game->level()->designId, 1);
    // Level 2 now shows this sprite, so it must have stayed owned across the change.
    EXPECT_TRUE(heldElsewhere());
}

TEST_F(GameFixture, PastTheLastLevelTheWrappedPictureCarriesThePlayersNumber) {
    Build(Scenes22(), Positions22());
    // The wrap gives 20 + (23 - 22) % (22 - 20) = 21. The HUD and the tutorial check go by 23, not
    // by the designed level.
    StartGame(23);  // N = 22: designed level 21, the first of sub-scene 2
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(game->level()->designId, 200);
    EXPECT_EQ(hud->lastLevel, 23);
    EXPECT_FALSE(game->tutorialLevel());
}

// Calls OnStageCompleted directly in place of erasing, so the test follows the stage order alone.
// Before each call the stage index, the single mask being erased and the still hidden next picture
// must agree; after it that picture is shown.
TEST_F(GameFixture, ThreeStagesWinOnlyAfterTheThirdAndEachStageMovesThePictureOn) {
    Build(Scenes22(), Positions22(), 3);
    StartGame(4);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    Transform& root = game->level()->gameObject()->transform();
    // Searches the direct children whether active or not, since the next State_ object is still
    // inactive when first asked for.
    auto child = [&root](const std::string& name) {
        for (Transform* t : root.children())
            if (t->gameObject()->name() == name) return t->gameObject();
        return static_cast<GameObject*>(nullptr);
    };
    for (int stage = 0; stage < 3; ++stage) {
        EXPECT_EQ(game->stageIndex(), stage);
        EXPECT_EQ(erasing->rendererMasks.size(), 1u);
        EXPECT_EQ(erasing->rendererMasks[0]->gameObject()->name(), "Cover_" + std::to_string(stage));
        // Checked before each completion, so a win after the first or second stage would be caught
        // on the next round.
        EXPECT_EQ(std::count(hud->calls.begin(), hud->calls.end(), "win"), 0);
        EXPECT_FALSE(child("State_" + std::to_string(stage + 1))->activeSelf());
        game->OnStageCompleted();
        EXPECT_TRUE(child("State_" + std::to_string(stage + 1))->activeSelf());
    }
    // The number in "stage 4" is the player's level, so the three stages give the same entry three
    // times.
    EXPECT_EQ(std::count(hud->calls.begin(), hud->calls.end(), "stage 4"), 3);
    EXPECT_EQ(hud->calls.back(), "win");
    // The HUD heard how far the level is at every stage start, and all done at the win.
    EXPECT_EQ(hud->progress, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
    EXPECT_EQ(UserData::current()->level, 5);
    EXPECT_GE(UserData::current()->maxLevel, 5);
}

// Each track has its own level and its own maximum. With the event flag on, a win takes 50 to 51
// in both event fields and leaves 7 and 60 alone.
TEST_F(GameFixture, AWinAdvancesOnlyTheTrackBeingPlayed) {
    Build(Scenes22(), Positions22());
    UserData::Load();
    UserData::current()->levelEvent = 50;
    UserData::current()->maxLevelEvent = 50;
    UserData::current()->maxLevel = 60;
    scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer = true;
    StartGame(7);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    WinLevel();
    EXPECT_EQ(UserData::current()->levelEvent, 51);
    EXPECT_EQ(UserData::current()->maxLevelEvent, 51);
    EXPECT_EQ(UserData::current()->level, 7);
    EXPECT_EQ(UserData::current()->maxLevel, 60);

    // The flag is cleared before NextLevel, so the next load and win belong to the normal track.
    // Level goes from 7 to 8, but maxLevel stays at 60, since a win below the maximum does not
    // lower it.
    scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer = false;
    game->NextLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(hud->lastLevel, 7);  // the event track plays the normal track's picture
    WinLevel();
    EXPECT_EQ(UserData::current()->level, 8);
    EXPECT_EQ(UserData::current()->maxLevel, 60);
    EXPECT_EQ(UserData::current()->levelEvent, 51);
}

// NextLevel and ReloadLevel during a load have no effect: they are neither run at once nor kept
// for later.
TEST_F(GameFixture, OnlyOneLoadRunsAtATime) {
    Build(Scenes22(), Positions22());
    StartGame(1);
    LogCapture cap;
    FinishLoadingBar();
    ASSERT_TRUE(game->loading());
    game->NextLevel();
    game->ReloadLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    // Three more frames give a request that was wrongly kept time to show as a second scene line,
    // level or stage start.
    Frames(3);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    EXPECT_EQ(SceneLines(cap), std::vector<std::string>{"Load LevelSubscene_0"});
    EXPECT_EQ(Engine::Get().FindObjectsOfType<LevelController>(true).size(), 1u);
    EXPECT_EQ(std::count(hud->calls.begin(), hud->calls.end(), "stage 1"), 1);
}

TEST_F(GameFixture, AHandOverFromAnotherSubsceneIsIgnored) {
    Build(Scenes22(), Positions22());
    StartGame(1);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    LogCapture cap;
    // The game is in sub-scene 0, so a list under another scene's name must not replace the one in
    // use. Level 2 then still has id 1, where sub-scene 1's ids start at 100.
    game->SetCurrentLevelPrefabs(pools[1]->levelPrefabs_1, "LevelSubscene_1");
    EXPECT_TRUE(cap.Contains("levels handed over by LevelSubscene_1 ignored"));
    WinLevel();
    game->NextLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(game->level()->designId, 1);  // still sub-scene 0's list
}

TEST_F(GameFixture, ASubsceneThatNeverHandsOverGivesOneErrorAndLowersTheCover) {
    Build(Scenes22(), Positions22());
    // Registered after Build, so it takes the place of the scene Build set up: it loads normally
    // but hands over no levels.
    SceneManager::Register("LevelSubscene_0", [](Scene&) {});
    StartGame(1);
    LogCapture cap;
    FinishLoadingBar();
    // The game gives up by itself after waiting. Large steps make that quick, and the bound of 40
    // ends the test if the cover stays up.
    for (int i = 0; i < 40 && !game->state()->levelLoadingFinished; ++i) Engine::Get().Step(0.5f);
    EXPECT_TRUE(game->state()->levelLoadingFinished);
    EXPECT_FALSE(game->loading());
    EXPECT_FALSE(game->level());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("LevelSubscene_0 did not hand over its levels"));
}

// Twenty levels leave nothing to wrap over: no level ever starts, and the cover still goes.
TEST_F(GameFixture, ACatalogueThatCannotWrapStartsNoLevelWithoutACrash) {
    // With 20 levels the wrap's span, max - 20, is zero, so there is no remainder to take even
    // though level 1 itself is within the list.
    Build(std::vector<int>(20, 0), std::vector<int>(20, 0));
    LogCapture cap;
    StartGame(1);
    // The problem is known as soon as the game has started, before the loading bar ends.
    EXPECT_NE(game->catalogueProblem(), "");
    FinishLoadingBar();
    Frames(3);
    // The load must count as finished even with no level, or the loading cover would stay up.
    EXPECT_TRUE(game->state()->levelLoadingFinished);
    EXPECT_FALSE(game->level());
    EXPECT_GE(cap.Count(LogLevel::Error), 1);
}

// Each refused level gives one line naming it and its file. Until a level has been shown
// the first such line is the run's start problem (the app shows it and stops); after that a
// refused level is told on screen as a toast and the run goes on.
TEST_F(GameFixture, BadIndicesAndBadTemplatesRefuseTheirLevelAndTheNextStillPlays) {
    auto positions = Positions22();
    positions[1] = 30;  // level 2 points past its sub-scene's list
    Build(Scenes22(), Positions22());
    // Build gets good positions and just the index is changed afterwards, so the pools are filled
    // as usual and level 2 alone points to a missing place.
    index->subIndices = positions;
    // Slot 2 is level 3: a valid level component with an empty list of stages.
    pools[0]->levelPrefabs_1[2] = Template::FromJson(
        {{"name", "Empty"}, {"components", {{{"type", "LevelController"}, {"stages", nlohmann::json::array()}}}}},
        "test/empty.json");
    nlohmann::json pointless = pools[0]->levelPrefabs_1[5]->document();
    pointless["children"].erase(0);  // stage 0's detection points
    pools[0]->levelPrefabs_1[5] = Template::FromJson(pointless, "test/pointless.json");
    std::vector<std::string> toasts;
    Toast::SetHandler([&toasts](const std::string& m) { toasts.push_back(m); });
    struct Step {
        int level;
        const char* line;  // empty: the level plays
        bool startProblem;
    };
    LogCapture cap;
    StartGame(2);
    FinishLoadingBar();
    const std::string first =
        "level 2: subIndices[1] is 30 in the level catalogue, but LevelSubscene_0 holds 10 levels; the level is not "
        "started";
    for (const Step& s :
         {Step{2, first.c_str(), true},
          Step{3, "level 3 (test/empty.json): it has no stage; the level is not started", true}, Step{4, "", false},
          Step{6,
               "level 6 (test/pointless.json): stages[0]: no valid point wakes with it, so any "
               "stroke would win it; the level is not started",
               false}}) {
        SCOPED_TRACE(s.level);
        // StartGame has already asked for level 2, so its step waits for that load instead of
        // starting another.
        if (s.level != 2) {
            UserData::current()->level = s.level;
            game->ReloadLevel();
        }
        // The count is above zero for refused levels too, so it tells that the load has ended, not
        // that a level is shown.
        ASSERT_GT(FramesUntilLoaded(), 0);
        // Level 3's refusal does not replace the first problem. Once level 4 plays the text is
        // empty, and it stays empty when level 6 is refused.
        EXPECT_EQ(game->startProblem(), s.startProblem ? first : "");
        if (*s.line == 0) {
            ASSERT_TRUE(game->level());
            EXPECT_EQ(game->level()->designId, s.level - 1);
            continue;
        }
        EXPECT_FALSE(game->level());
        EXPECT_TRUE(cap.Contains(s.line)) << s.line;
        // Levels 2 and 3 are start problems and give no toast; level 6 gives the single one.
        EXPECT_EQ(toasts.size(), s.startProblem ? 0u : 1u);
        // Objects made for the refused level are gone a frame later, inactive ones included.
        Frames(1);
        EXPECT_TRUE(Engine::Get().FindObjectsOfType<LevelController>(true).empty());
    }
    EXPECT_EQ(toasts, std::vector<std::string>{std::string("level 6 (test/pointless.json): stages[0]: no valid point "
                                                           "wakes with it, so any stroke would win it; the level is "
                                                           "not started")});
    // The handler holds a reference to the local toasts, so it has to go before the test returns.
    Toast::SetHandler({});
}

TEST_F(GameFixture, AStoredEraserOutsideTheCatalogueFallsBackToTheFirstSkin) {
    Build(Scenes22(), Positions22());
    UserData::Load();
    // An id that is not in the pool, as when a stored skin has since been removed, must still give
    // the brush a property.
    UserData::current()->eraserId = "eraser_gone";
    auto pool = Assets::Load<EraserPropertyPool>("erase/eraser_pool.json");
    ASSERT_TRUE(pool && !pool->eraserProperties.empty());
    StartGame(1, pool);
    ASSERT_TRUE(erasing->brushController->eraserProperty);
    EXPECT_EQ(erasing->brushController->eraserProperty->id, pool->eraserProperties.front()->id);
}

// Level 1 with two point groups, so what the registry still holds afterwards shows.
std::shared_ptr<Template> PointedLevel() {
    nlohmann::json doc = LevelTemplate(0, 1)->document();
    // One group to be erased and one to be kept, so a registry that clears just one kind would
    // show.
    doc["children"].push_back(
        {{"name", "Erase"},
         {"components", {{{"type", "PointCollection"}, {"valid", true}, {"points", {{-1, 1}, {1, 1}}}}}}});
    doc["children"].push_back(
        {{"name", "Keep"}, {"components", {{{"type", "PointCollection"}, {"valid", false}, {"points", {{0, -1}}}}}}});
    return Template::FromJson(doc, "test/pointed.json");
}

// The next button after a win, a grid choice in the middle of a level (the HUD runs
// NextLevel) and the level field (ReloadLevel): each leaves nothing of the old level.
TEST_F(GameFixture, EveryWayToAnotherLevelClearsTheOldOne) {
    Build(Scenes22(), Positions22());
    // Level 1 starts with three groups and the levels moved to have one, so a group left over
    // changes the count checked at the end.
    pools[0]->levelPrefabs_1[0] = PointedLevel();
    StartGame(1);
    auto* confetti = GameObject::Create("Confetti")->AddComponent<ParticleSystem>();
    game->particleConfetti = confetti;
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    struct Case {
        const char* what;
        bool win, reload;
    };
    for (const Case& c : {Case{"next after a win", true, false}, Case{"grid choice mid-level", false, false},
                          Case{"level field mid-level", false, true}}) {
        SCOPED_TRACE(c.what);
        // Each case starts again from level 1, whatever level the one before ended on.
        UserData::current()->level = 1;
        game->ReloadLevel();
        ASSERT_GT(FramesUntilLoaded(), 0);
        // Its stage's own point, and the two collections added here.
        ASSERT_EQ(PointDetectManager::Current()->pointGroups.size(), 3u);
        // Gives the hint a target and a running animation, so the zero target count below shows
        // that it was reset.
        hint->SetTargets(game->level()->GetStage(0).hintMasks);
        hint->PlayAnimation();
        // A threshold of 1 makes the level change empty the pool at once; the end of the loop puts
        // 1000 back. The check that follows makes sure there is something to empty.
        RenderTextureCache::Instance()->clearThreshold = 1;
        ASSERT_FALSE(RenderTextureCache::Instance()->States().empty());
        if (c.win) {
            WinLevel();
            EXPECT_TRUE(confetti->isPlaying());
        } else {
            // Sets the number first, as choosing a level does; the win case has its number moved
            // on by the win itself.
            UserData::current()->level = 5;
        }
        if (c.reload)
            game->ReloadLevel();
        else
            game->NextLevel();
        // These four checks come before another frame is stepped, so the old level, confetti, hint
        // and mask textures must be gone when the call returns, not when the new level arrives.
        EXPECT_FALSE(game->level());
        EXPECT_FALSE(confetti->isAlive());
        EXPECT_EQ(hint->targetCount(), 0u);
        EXPECT_TRUE(RenderTextureCache::Instance()->States().empty());
        ASSERT_GT(FramesUntilLoaded(), 0);
        EXPECT_EQ(PointDetectManager::Current()->pointGroups.size(), 1u) << "only the new level's own point";
        EXPECT_EQ(Engine::Get().FindObjectsOfType<LevelController>(true).size(), 1u);
        RenderTextureCache::Instance()->clearThreshold = 1000;
    }
}

// The start event carries the player's number (23 shows designed level 21), the finish
// event the number won, the seconds from the level's start and whether a hint was granted
// in any of its stages.
TEST_F(GameFixture, LevelEventsCarryThePlayersNumberTheTimeAndTheHint) {
    Build(Scenes22(), Positions22(), 2);
    RecordedEvents events;
    StartGame(23);
    // Grants the reward at once, so HintButton gives its hint without an ad being shown.
    game->rewardedAdOverride = [](std::function<void()> ok, std::function<void()>) { ok(); };
    Frames(2);
    events.Clear();  // what the tracker sent on becoming ready
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    // At the start there is no hint to report yet and no time has passed, hence "-" and 0.
    EXPECT_EQ(events.Of("level_status", {"action_name", "level", "use_help", "duration"}),
              std::vector<std::string>{"_start 23 - 0"});
    Frames(60);
    // Asked for in stage 0, while the finish event comes after stage 1: the flag has to outlast
    // the change of stage.
    game->HintButton();  // in the first stage only
    ASSERT_TRUE(game->hintUsed());
    game->OnStageCompleted();
    Frames(90);
    game->OnStageCompleted();
    const auto finish = events.Of("level_status", {"action_name", "level", "use_help"});
    // One start and one finish: completing the first of two stages sends no level_status of its
    // own.
    ASSERT_EQ(finish.size(), 2u);
    EXPECT_EQ(finish[1], "_finish 23 _yes");
    const auto took = events.Of("level_status", {"duration"});
    // 60 frames in the first stage and 90 in the second, so the time runs on across stages instead
    // of starting again.
    EXPECT_NEAR(std::stof(took.at(1)), 2.5f, 1e-3f) << "150 frames of 1/60 s";
    EXPECT_EQ(events.Of("unlock_level", {"value"}), std::vector<std::string>{"23"});

    // The next level, without a hint: use_help says so.
    game->NextLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    WinLevel();
    // The hint flag belongs to one level, so the next level's finish no longer carries it.
    EXPECT_EQ(events.Of("level_status", {"action_name", "level", "use_help"}).back(), "_finish 24 _no");
}

// The neighbours 49, 51, 99 and 149 send nothing, so a milestone goes with winning exactly that
// level, not with having passed it.
TEST_F(GameFixture, MilestonesComeWithTheWinOfTheirLevelOnEitherTrack) {
    Build(Scenes22(), Positions22());
    RecordedEvents events;
    StartGame(1);
    Frames(2);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    struct Case {
        int won;
        bool eventTrack;
        const char* sent;  // the milestones sent, as "50 100 150" counts
    };
    const Case cases[] = {{49, false, "0 0 0"},  {50, false, "1 0 0"},  {51, false, "0 0 0"},
                          {99, false, "0 0 0"},  {100, false, "0 1 0"}, {149, false, "0 0 0"},
                          {150, false, "0 0 1"}, {50, true, "1 0 0"},   {100, true, "0 1 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.won) + (c.eventTrack ? " on the event track" : ""));
        GameContext::Active().Get<AppTempData>().level_event_summer = c.eventTrack;
        // On the event track the normal level is 3, which has no milestone, so one that is sent
        // can only have come from the event level.
        UserData::current()->level = c.eventTrack ? 3 : c.won;
        UserData::current()->levelEvent = c.won;
        game->ReloadLevel();
        ASSERT_GT(FramesUntilLoaded(), 0);
        // Cleared after the load, so the counts hold what the win sent and nothing from the
        // level's start.
        events.Clear();
        WinLevel();
        const std::string sent = std::to_string(events.Count("Feature_PassedLevel50")) + " " +
                                 std::to_string(events.Count("Feature_PassedLevel100")) + " " +
                                 std::to_string(events.Count("Feature_PassedLevel150"));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(events.Of("unlock_level", {"value"}), std::vector<std::string>{std::to_string(c.won)});
    }
}

// Day 2 is too early and day 4 too late: a player who was not active on day 3 does not get the
// event afterwards. The stored flag stops a second one on day 3 itself.
TEST_F(GameFixture, TheThirdActiveDaySendsItsMilestoneOnceAtTheFirstLevel) {
    struct Case {
        int day;
        bool sentBefore;
        int sends;
    };
    Build(Scenes22(), Positions22());
    for (const Case& c : {Case{2, false, 0}, Case{3, false, 1}, Case{3, true, 0}, Case{4, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.day) + (c.sentBefore ? ", sent before" : ""));
        // A run of its own for each case.
        Engine::Get().Reset();
        GameContext::Reset();
        SceneManager::LoadScene("Main");
        RecordedEvents events;
        StartGame(1);
        // Set after StartGame, which readies the user data, and before the loading bar ends, since
        // the event goes out with the first level.
        TempData& t = UserData::current()->tempData;
        t.activeDay = c.day;
        t.logEventActive3rdDay = c.sentBefore;
        Frames(2);
        FinishLoadingBar();
        ASSERT_GT(FramesUntilLoaded(), 0);
        EXPECT_EQ(events.Count("Feature_RRD3"), c.sends);
        // The flag ends up true if it was set before or if the event has just been sent; on days 2
        // and 4 it stays false.
        EXPECT_EQ(t.logEventActive3rdDay, c.sentBefore || c.sends == 1);
        game->ReloadLevel();  // later levels of the run send nothing more
        ASSERT_GT(FramesUntilLoaded(), 0);
        EXPECT_EQ(events.Count("Feature_RRD3"), c.sends);
    }
}

}  // namespace
}  // namespace gametest
