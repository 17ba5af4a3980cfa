// The shipped main scene played in-process by its own autoplayer: the same pointer path as
// --autoplay, with the rating dialog switched on so the player has to answer it.
#include <gtest/gtest.h>
#include <filesystem>

#include <cstring>
#include <tuple>

#include "audio/AudioManager.h"
#include "autoplay/GameAutoplayer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Renderer.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "erase/EraseRegistration.h"
#include "erase/PointDetectManager.h"
#include "erase/RenderTextureCache.h"
#include "erase/StrokePlanner.h"
#include "game/GameController.h"
#include "game/GameRegistration.h"
#include "localization/LocalizationRegistration.h"
#include "player/PlayerRecordRegistration.h"
#include "player/UserData.h"
#include "screens/CanvasController.h"
#include "screens/DialogRegistration.h"
#include "screens/SceneUtilityRegistration.h"
#include "screens/ScreenFittingRegistration.h"
#include "screens/SettingsManager.h"
#include "screens/StrokeFeedback.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/AdvertiseManager.h"
#include "services/RemoteConfig.h"
#include "services/ServicesRegistration.h"
#include "support/TempDir.h"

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
        for (int k = 0; std::filesystem::exists(Assets::Resolve("scenes/LevelSubscene_" + std::to_string(k) + ".json"));
             ++k)
            RegisterTemplateScene("LevelSubscene_" + std::to_string(k),
                                  "scenes/LevelSubscene_" + std::to_string(k) + ".json");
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
    // A store page to rate on (without one the prompt is not offered); nothing opens.
    RatingController::Links().googlePlayLink = "https://store.test/store/apps/details?id=org.scrubla.test";
    RatingController::Links().openLink = [](const std::string&) {};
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
    ASSERT_TRUE(AudioManager::Instance() && AudioManager::Instance()->musicSource);
    EXPECT_TRUE(AudioManager::Instance()->musicSource->isPlaying()) << "the music starts with the first level";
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
        const StrokeProblem points =
            StrokeProblem::FromRegistry(*PointDetectManager::Current(), radius, {-5, -5, 10, 10});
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
            for (Vec2 bad : points.invalidPoints)
                nearestInvalid = std::min(nearestInvalid, glm::length(Vec2(at) - bad));
        }
        for (float d : nearestValid) EXPECT_LT(d, radius);
        EXPECT_GT(nearestInvalid, 2 * radius);
    }
}

// A finger on the shipped main scene: strokes through the real pointer path.
class FailedStroke : public GamePlay {
protected:
    void SetUp() override {
        GamePlay::SetUp();
        ASSERT_TRUE(SceneManager::LoadScene("main"));
        game = GameController::Current();
        ASSERT_TRUE(game);
        for (int f = 0; f < 600 && !game->LevelReady(); ++f) Step();
        ASSERT_TRUE(game->LevelReady());
        feedback = FindObjectOfType<StrokeFeedback>();
        ASSERT_TRUE(feedback && feedback->line);
        GameContext::Active().Get<JudgementSounds>().observer = [this](bool completed) {
            judgements.push_back(completed);
        };
        picture = &game->level()->transform();
        rest = picture->localPosition();
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Step(1.0f / 60);
    }
    Vec2 Screen(Vec2 world) const { return game->erasingController->ScreenPositionFor(world); }
    // Presses at the first point, dwells on each next one until the eraser is there, lifts.
    void Stroke(const std::vector<Vec2>& path) {
        Input::QueuePointerDown(-1, Screen(path.front()));
        Step(2);
        for (size_t i = 1; i < path.size(); ++i) {
            Input::QueuePointerMove(-1, Screen(path[i]));
            Step(20);
        }
        Input::QueuePointerUp(-1, Screen(path.back()));
        Step();
    }
    bool LineShown() const { return feedback->line->gameObject()->activeInHierarchy() && feedback->line->alpha() > 0; }

    GameController* game = nullptr;
    StrokeFeedback* feedback = nullptr;
    Transform* picture = nullptr;
    Vec3 rest{0};
    std::vector<bool> judgements;
};

// Level 1: the cloud's valid points, two keep-points at the top corners of the sky.
const std::vector<Vec2> kCloud = {{-1.25f, 0.2f}, {-0.4f, 1.15f}, {0.6f, 0.95f}, {1.3f, 0.1f}};
const Vec2 kLeftBird{-2.0f, 2.42f}, kRightBird{1.55f, 2.42f};

TEST_F(FailedStroke, ShowsTheTouchedKeepPointsAndAMissedPartButNeverAValidPoint) {
    std::vector<Vec2> cloudThenBird = kCloud;
    cloudThenBird.push_back(kRightBird);
    const struct {
        const char* what;
        std::vector<Vec2> stroke;
        std::vector<Vec2> rings;
        bool missed;
    } cases[] = {
        {"all of the cloud, then a keep-point", cloudThenBird, {kRightBird}, false},
        {"a tap on one valid point", {kCloud[0]}, {}, true},
        {"along the sky over both keep-points", {kLeftBird, kRightBird}, {kLeftBird, kRightBird}, true},
    };
    for (const auto& c : cases) {
        judgements.clear();
        Stroke(c.stroke);
        // The judgement and its sound are as ever: one failure, nothing completed.
        EXPECT_EQ(judgements, std::vector<bool>{false}) << c.what;
        EXPECT_FALSE(game->erasingController->IsCompleted()) << c.what;
        EXPECT_EQ(game->stageIndex(), 0) << c.what;
        ASSERT_TRUE(feedback->showing()) << c.what;
        const std::vector<Vec2> rings = feedback->RingPositions();
        ASSERT_EQ(rings.size(), c.rings.size()) << c.what;
        const Vec2 shaken = Vec2(picture->localPosition() - rest);  // the rings shake with the picture
        for (size_t i = 0; i < rings.size(); ++i)
            EXPECT_LT(glm::length(rings[i] - shaken - c.rings[i]), 1e-3f) << c.what;
        EXPECT_EQ(LineShown(), c.missed) << c.what;
        float farthest = 0;
        for (int f = 0; f < 15; ++f) {
            Step();
            farthest = std::max(farthest, std::abs(picture->localPosition().x - rest.x));
        }
        EXPECT_EQ(farthest > 0.02f, c.missed) << c.what << ": the picture shakes only for a missed part";
        Step(60);  // past the feedback's 0.8 s
        EXPECT_FALSE(feedback->showing()) << c.what;
        EXPECT_TRUE(feedback->RingPositions().empty()) << c.what;
        EXPECT_FALSE(LineShown()) << c.what;
        EXPECT_EQ(picture->localPosition(), rest) << c.what;
    }
}

TEST_F(FailedStroke, TheMarksLastAboutEightTenthsOfASecondAndGoAtOnceForTheNextStroke) {
    const std::vector<Vec2> sky = {kLeftBird, kRightBird};
    Stroke(sky);
    Step(int(0.7f * 60) - 1);  // 0.7 s after the undo: still there
    EXPECT_TRUE(feedback->showing());
    EXPECT_EQ(feedback->RingPositions().size(), 2u);
    EXPECT_TRUE(LineShown());
    Step(int(0.15f * 60));  // 0.85 s: gone
    EXPECT_FALSE(feedback->showing());
    EXPECT_TRUE(feedback->RingPositions().empty());
    EXPECT_FALSE(LineShown());

    // A new stroke 0.2 s into the feedback, pressed right on the line and a ring: the press
    // reaches the eraser, and the frame it is drawn in shows none of the marks, the picture
    // back in its place.
    Stroke(sky);
    Step(12);
    ASSERT_TRUE(feedback->showing());
    ASSERT_NE(picture->localPosition(), rest);
    for (Vec2 at : {Vec2(0, feedback->lineWorldY), kLeftBird}) {
        Input::QueuePointerDown(-1, Screen(at));
        Step();
        EXPECT_EQ(game->erasingController->PointerDownCount(), 1);
        EXPECT_FALSE(feedback->showing());
        EXPECT_TRUE(feedback->RingPositions().empty());
        EXPECT_FALSE(LineShown());
        EXPECT_EQ(picture->localPosition(), rest);
        Input::QueuePointerUp(-1, Screen(at));
        Step(12);  // that tap failed too: its own feedback runs
    }
}

// Screen pixels, origin at the lower left.
struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const {
        const float slack = 0.5f;  // a shared edge is not an overlap
        return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
    }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

Box OnScreen(const RectTransform& rt) {
    Vec2 c[4];
    rt.GetCanvasCorners(c);
    const auto* root = rt.canvas() ? rt.canvas()->gameObject()->GetComponent<RectTransform>() : nullptr;
    const float k = root ? float(eng::Screen::height()) / root->size().y : 1;
    return {c[0].x * k, c[0].y * k, c[2].x * k, c[2].y * k};
}

class HudLayout : public GamePlay {
protected:
    // The main scene at this window shape, its first level up; with a banner when asked.
    void Start(Vec2i size, bool banner) {
        Graphics::SetScreenSize(size.x, size.y);
        if (banner) {
            sdk::settings::SetOverride("ad_sdk_key", std::string(86, 'k'));
            sdk::settings::SetOverride("ad_banner_unit_id", "00000000000000aa");
            sdk::ads::HouseAds::Options o;
            o.manualWorker = true;
            o.latency = 0;
            auto a = std::make_unique<sdk::ads::HouseAds>(o);
            ads = a.get();
            sdk::ads::SetService(std::move(a));
        }
        ASSERT_TRUE(SceneManager::LoadScene("main"));
        game = GameController::Current();
        hud = CanvasController::current();
        ASSERT_TRUE(game && hud);
        for (int f = 0; f < 900 && !(game->LevelReady() && (!ads || Banner())); ++f) {
            Engine::Get().Step(1.0f / 60);
            if (ads) {
                ads->worker().SetManualNow(f / 60.0);
                ads->worker().RunDue();
            }
        }
        ASSERT_TRUE(game->LevelReady());
        if (ads) {
            ASSERT_TRUE(Banner());
            // The picture takes the banner in at the next level change, under the cover.
            hud->PlayLoadLevelAnimation(nullptr, false);
            for (int f = 0; f < 120 && (hud->LoadSequenceRunning() || !game->LevelReady()); ++f)
                Engine::Get().Step(1.0f / 60);
            ASSERT_TRUE(game->LevelReady());
        }
    }
    void TearDown() override {
        sdk::ads::SetService(nullptr);
        sdk::settings::ClearOverrides();
        GamePlay::TearDown();
    }
    GameObject* Banner() const {
        auto* overlay = sdk::ads::HouseAdOverlay::Current();
        if (!overlay || !overlay->bannerShowing()) return nullptr;
        Transform* b = overlay->transform().Find("Banner");
        return b ? b->gameObject() : nullptr;
    }
    // The level's picture card: every renderer of the level, through the camera.
    Box Card() const {
        Bounds all;
        bool first = true;
        for (Renderer* r : game->level()->gameObject()->GetComponentsInChildren<Renderer>()) {
            const Bounds b = r->bounds();
            if (first) all = b;
            all.Encapsulate(b.min());
            all.Encapsulate(b.max());
            first = false;
        }
        Camera* cam = game->erasingController->camera.get();
        const Vec3 lo = cam->WorldToScreenPoint(all.min()), hi = cam->WorldToScreenPoint(all.max());
        return {lo.x, lo.y, hi.x, hi.y};
    }
    // Every control the HUD shows now, and its texts, by name.
    std::vector<std::tuple<std::string, Box, const Transform*>> Controls() const {
        std::vector<std::tuple<std::string, Box, const Transform*>> out;
        auto add = [&](GameObject* go) {
            if (!go->activeInHierarchy()) return;
            if (auto* rt = go->GetComponent<RectTransform>())
                out.emplace_back(go->transform().parent()->gameObject()->name() + "/" + go->name(), OnScreen(*rt),
                                 &go->transform());
        };
        for (Button* b : hud->gameObject()->GetComponentsInChildren<Button>()) add(b->gameObject());
        for (InputField* f : hud->gameObject()->GetComponentsInChildren<InputField>()) add(f->gameObject());
        for (GameObject* text :
             {hud->textLevel->gameObject(), hud->textDesc->gameObject(), hud->stageDots->gameObject()})
            add(text);
        return out;
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Step(1.0f / 60);
    }
    sdk::ads::HouseAds* ads = nullptr;
    GameController* game = nullptr;
    CanvasController* hud = nullptr;
};

struct Shape {
    const char* name;
    Vec2i size;
};
const Shape kShapes[] = {{"9:16", {540, 960}}, {"9:19.5", {540, 1170}}, {"3:4", {720, 960}}};

// No control of the HUD covers the picture card, at each window shape: while a level is
// played (hint button, three stage dots) and after the win (next button). The settings'
// fan-out is a menu the player opened: it may lie over the picture's edge, but over no
// other control, and on the screen.
TEST_F(HudLayout, NoControlCoversThePictureAtAnyWindowShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_NO_FATAL_FAILURE(Start(shape.size, false));
        hud->OnStageProgress(1, 3);
        Step(30);
        const Box card = Card();
        const Box screen{0, 0, float(shape.size.x), float(shape.size.y)};
        const auto onScreen = [&](const Box& b) {
            return b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= screen.x1 + 0.5f && b.y1 <= screen.y1 + 0.5f;
        };
        int checked = 0;
        for (bool won : {false, true}) {
            if (won) {
                hud->OnLevelWin();
                Step(90);
            }
            for (const auto& [name, box, t] : Controls()) {
                EXPECT_FALSE(box.Overlaps(card)) << name << " " << box << " covers the picture " << card;
                EXPECT_TRUE(onScreen(box)) << name << " " << box << " leaves the screen";
                ++checked;
            }
        }
        EXPECT_GE(checked, 2 * 10);  // gear, hint/next, grids, event, skins, gift, field, go, texts

        hud->ButtonPressedSetting();
        Step(30);
        const Transform* menus[] = {hud->sfxParent.get(), hud->bgmParent.get(), hud->languageParent.get()};
        int menuButtons = 0;
        const auto all = Controls();
        for (const auto& [name, box, t] : all) {
            bool menu = false;
            for (const Transform* m : menus) menu = menu || t->IsChildOf(m);
            if (!menu) continue;
            ++menuButtons;
            EXPECT_TRUE(onScreen(box)) << name << " " << box << " leaves the screen";
            for (const auto& [other, otherBox, ot] : all) {
                if (ot != t) {
                    EXPECT_FALSE(box.Overlaps(otherBox))
                        << name << " " << box << " covers " << other << " " << otherBox;
                }
            }
        }
        EXPECT_EQ(menuButtons, 3) << "sound, music, language";
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
        GamePlay::SetUp();
    }
}

// With a banner along the bottom, the HUD's bottom row and the next button sit above it,
// and the picture above them.
TEST_F(HudLayout, TheBannerCoversNoControlAndThePictureMakesRoomForThem) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_NO_FATAL_FAILURE(Start(shape.size, true));
        const Box banner = OnScreen(*Banner()->GetComponent<RectTransform>());
        EXPECT_GT(banner.y1, 0.05f * float(shape.size.y));
        hud->OnLevelWin();
        Step(90);
        const Box card = Card();
        for (const auto& [name, box, t] : Controls()) {
            EXPECT_FALSE(box.Overlaps(banner)) << name << " " << box << " is under the banner " << banner;
            EXPECT_FALSE(box.Overlaps(card)) << name << " " << box << " covers the picture " << card;
        }
        EXPECT_GT(card.y0, banner.y1);
        sdk::ads::SetService(nullptr);
        sdk::settings::ClearOverrides();
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
        GamePlay::SetUp();
        ads = nullptr;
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
