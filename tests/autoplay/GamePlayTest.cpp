// The shipped main scene played in-process by its own autoplayer: the same pointer path as
// --autoplay, with the rating dialog switched on so the player has to answer it.
#include <filesystem>
#include <gtest/gtest.h>

#include <cstring>

#include "audio/AudioManager.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"
#include "engine/ui/Ui.h"
#include "erase/EraseRegistration.h"
#include "erase/PointDetectManager.h"
#include "erase/StrokePlanner.h"
#include "erase/RenderTextureCache.h"
#include "game/GameController.h"
#include "game/GameRegistration.h"
#include "player/PlayerRecordRegistration.h"
#include "player/UserData.h"
#include "localization/LocalizationRegistration.h"
#include "services/AdvertiseManager.h"
#include "services/RemoteConfig.h"
#include "services/ServicesRegistration.h"
#include "support/TempDir.h"
#include "screens/CanvasController.h"
#include "screens/DialogRegistration.h"
#include "autoplay/GameAutoplayer.h"
#include "screens/SceneUtilityRegistration.h"
#include "screens/ScreenFittingRegistration.h"
#include "screens/SettingsManager.h"

using namespace eng;
using namespace scr;

namespace {

class GamePlay : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
        PlayerPrefs::SetDataDirectory(dir.path);
        Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
        gfx::Init();
        ui::Init();
        RegisterAnimModule();
        RegisterPlayerRecordComponents();
        RegisterLocalizationComponents();
        RegisterAudioComponents();
        RegisterEraseComponents();
        RegisterGameComponents();
        RegisterScreenFittingComponents();
        RegisterSettingsComponents();
        RegisterSceneUtilityComponents();
        RegisterDialogComponents();
        RegisterCanvasController();
        RegisterAutoplayComponents();
        RegisterServiceComponents();
        Input::Install();
        Graphics::SetScreenSize(540, 960);
        RegisterTemplateScene("main", "scenes/main.json");
        // Every sub-scene the catalogue names, as the game registers them.
        for (int k = 0; std::filesystem::exists(Assets::Resolve("scenes/LevelSubscene_" + std::to_string(k) + ".json")); ++k)
            RegisterTemplateScene("LevelSubscene_" + std::to_string(k), "scenes/LevelSubscene_" + std::to_string(k) + ".json");
    }
    void TearDown() override {
        Input::Clear();
        Engine::Get().Reset();
        ui::Shutdown();
        SceneManager::ClearRegistry();
        Application::SetInternetReachableOverride(std::nullopt);
        PlayerPrefs::SetDataDirectory("");
    }
    TempDir dir;
};

TEST_F(GamePlay, TheMainScenePlaysItselfLevelAfterLevelAndAnswersTheRatingDialog) {
    // The scene's tracker loads the configuration (and parses the string) when it starts.
    RemoteConfig::values().levelRateData = "2";
    RemoteConfig::values().rateLevels = {2};
    Application::SetInternetReachableOverride(true);
    ASSERT_TRUE(SceneManager::LoadScene("main"));
    auto* bot = FindObjectOfType<GameAutoplayer>();
    ASSERT_TRUE(bot);
    bot->levels = 4;
    bot->quitWhenDone = false;
    auto* hud = CanvasController::current();
    ASSERT_TRUE(hud && hud->ratingController);
    bool ratingSeen = false;
    for (int frame = 0; frame < 6000 && !bot->summary().finished; ++frame) {
        Engine::Get().Step(1.0f / 60);
        ratingSeen = ratingSeen || hud->ratingController->gameObject()->activeSelf();
    }
    ASSERT_TRUE(bot->summary().finished);
    EXPECT_EQ(bot->summary().stopReason, "");
    EXPECT_EQ(bot->summary().levelsWon, 4);
    EXPECT_GE(bot->summary().strokes, 4);
    EXPECT_TRUE(ratingSeen);
    EXPECT_EQ(UserData::current()->level, 5);
    EXPECT_EQ(bot->SummaryLine().rfind("autoplay: 4 levels won of 4, ", 0), 0u) << bot->SummaryLine();
}

struct HintCase {
    GameAutoplayer::Hints hints;
    int granted, refused;
};

class GamePlayHints : public GamePlay, public ::testing::WithParamInterface<HintCase> {};

TEST_P(GamePlayHints, TheAutoplayerTakesAHintAtEveryStageAndSolvesItInHintMode) {
    const HintCase c = GetParam();
    ASSERT_TRUE(SceneManager::LoadScene("main"));
    auto* bot = FindObjectOfType<GameAutoplayer>();
    ASSERT_TRUE(bot);
    bot->levels = 2;
    bot->quitWhenDone = false;
    bot->hints = c.hints;
    int framesInHintMode = 0;
    for (int frame = 0; frame < 4000 && !bot->summary().finished; ++frame) {
        Engine::Get().Step(1.0f / 60);
        if (auto* game = GameController::Current(); game && game->hintActive()) ++framesInHintMode;
    }
    ASSERT_TRUE(bot->summary().finished);
    EXPECT_EQ(bot->summary().stopReason, "");
    EXPECT_EQ(bot->summary().levelsWon, 2);
    EXPECT_EQ(bot->summary().hints, c.granted);
    EXPECT_EQ(bot->summary().hintsRefused, c.refused);
    EXPECT_EQ(UserData::current()->tempData.useHintCount, c.granted);
    EXPECT_EQ(framesInHintMode > 0, c.granted > 0);
}

// Scripted ads grant every hint; the ad manager has no ad here, so each ask meets the warning.
INSTANTIATE_TEST_SUITE_P(Hints, GamePlayHints,
                         ::testing::Values(HintCase{GameAutoplayer::Hints::Scripted, 2, 0},
                                           HintCase{GameAutoplayer::Hints::Ads, 0, 2}),
                         [](const ::testing::TestParamInfo<HintCase>& i) {
                             return i.param.hints == GameAutoplayer::Hints::Scripted ? std::string("Scripted")
                                                                                     : std::string("Ads");
                         });

// The designers' hands must show the stroke that solves their level: over every valid
// point, clear of every invalid one, inside the picture.
TEST_F(GamePlay, TheShippedHandsTraceTheStrokeOfLevelsOneAndTwo) {
    ASSERT_TRUE(SceneManager::LoadScene("main"));
    GameController* game = GameController::Current();
    ASSERT_TRUE(game && game->tutorialController);
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        UserData::current()->level = level;
        if (level == 2) game->ReloadLevel();
        int frames = 0;
        while (!(game->level() && !game->loading()) && frames++ < 600) Engine::Get().Step(1.0f / 60);
        ASSERT_TRUE(game->level());
        Engine::Get().Step(1.0f / 60);
        TutorialLevel* hand = game->tutorialController->current();
        ASSERT_TRUE(hand && hand->handObject);
        const float radius = game->erasingController->brushController->detectPointRadius;
        const StrokeProblem points = StrokeProblem::FromRegistry(*PointDetectManager::Current(), radius, {-5, -5, 10, 10});
        ASSERT_FALSE(points.validPoints.empty());
        std::vector<float> nearestValid(points.validPoints.size(), 1e9f);
        float nearestInvalid = 1e9f;
        for (int f = 0; f < 4 * 60; ++f) {  // more than one loop
            Engine::Get().Step(1.0f / 60);
            const Vec3 at = hand->handObject->transform().position();
            if (hand->handRenderer->color.a < 0.5f) continue;  // only where the player sees it
            EXPECT_TRUE(at.x >= -2.6f && at.x <= 2.6f && at.y >= -3.2f && at.y <= 2.8f) << at.x << ", " << at.y;
            for (size_t i = 0; i < points.validPoints.size(); ++i)
                nearestValid[i] = std::min(nearestValid[i], glm::length(Vec2(at) - points.validPoints[i]));
            for (Vec2 bad : points.invalidPoints) nearestInvalid = std::min(nearestInvalid, glm::length(Vec2(at) - bad));
        }
        for (float d : nearestValid) EXPECT_LT(d, radius);
        EXPECT_GT(nearestInvalid, 2 * radius);
    }
}

}  // namespace

// Redrawing only what changed gives, frame after frame, the bytes of a full redraw of the
// real main scene while it plays: level loads, strokes erasing masks, the hand, the HUD.
TEST_F(GamePlay, EveryFrameOfTheMainSceneEqualsAFullRedraw) {
    Graphics::SetScreenSize(270, 480);
    ASSERT_TRUE(SceneManager::LoadScene("main"));
    auto* bot = FindObjectOfType<GameAutoplayer>();
    ASSERT_TRUE(bot);
    bot->levels = 2;
    bot->quitWhenDone = false;
    auto& fr = FrameRenderer::Get();
    RenderTexture& t = fr.target();
    int partial = 0, frame = 0;
    for (; frame < 3000 && !bot->summary().finished && !HasFailure(); ++frame) {
        Engine::Get().Step(1.0f / 60);
        fr.Render();
        if (fr.lastRedrawArea() < 270 * 480 / 2) ++partial;
        const std::vector<uint8_t> drawn(t.data(), t.data() + t.byteSize());
        fr.RedrawAll();
        fr.Render();
        ASSERT_EQ(std::memcmp(drawn.data(), t.data(), drawn.size()), 0) << "frame " << frame;
    }
    EXPECT_TRUE(bot->summary().finished);
    EXPECT_GT(partial, frame / 2);
}
