#include "screens/HudFixture.h"

#include "audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "localization/TextLocalize.h"
#include "shared/GameContext.h"

namespace hudtest {
namespace {

TEST_F(HudFixture, StartUpSequenceRunsTheGameAfterTheBarAndFadesOnceTheLevelIsThere) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    // The bar's spans are drawn at random: the same seed gives the test the same draws.
    Random::Seed(7);
    Random::Range(0.7f, 0.8f);
    const float d1 = Random::Range(1.0f, 1.25f);
    const float d2 = Random::Range(0.35f, 0.5f);
    const float full = d1 + 0.25f + d2 + 0.25f;
    ASSERT_GE(full, 1.85f);
    ASSERT_LE(full, 2.25f);
    Random::Seed(7);
    bool started = false;
    hud->PlayLoadStartAnimation([&] { started = true; });
    EXPECT_TRUE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
    Run(full - 3 * kDt);
    EXPECT_FALSE(started) << "the bar is not full yet";
    Run(6 * kDt);
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(hud->imageLoadingBar->fillAmount(), 1.0f);
    Run(2);  // no level yet: the screen stays
    EXPECT_TRUE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
    state->levelLoadingFinished = true;
    Run(0.8f);
    EXPECT_FALSE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
}

TEST_F(HudFixture, NextButtonTakesPressesFrom095SecondsAfterTheWinUntilTheNextStage) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    state->levelLoadingFinished = true;
    hud->OnLevelStart(3, 987654, "A riddle of its own");
    EXPECT_EQ(hud->textDesc->text(), "A riddle of its own");  // no translation for that key
    EXPECT_EQ(hud->textLevel->text(), "Level 3");
    EXPECT_TRUE(hud->buttonHint->gameObject()->activeSelf());
    EXPECT_FALSE(hud->buttonNext->gameObject()->activeSelf());
    hud->ButtonPressNext();  // before any win
    hud->OnLevelWin();
    EXPECT_TRUE(hud->buttonNext->gameObject()->activeSelf());
    Run(0.9375f);  // just before 0.95 s
    EXPECT_FALSE(hud->canPressNextNow());
    hud->ButtonPressNext();
    Run(0.03125f);  // just after
    EXPECT_TRUE(hud->canPressNextNow());
    Run(0.25f);
    EXPECT_EQ(nextLevelCalls, 0);
    EXPECT_FALSE(hud->buttonHint->gameObject()->activeSelf());
    hud->ButtonPressNext();
    hud->ButtonPressNext();  // a second press while the cover is up changes nothing more
    Run(0.2f);
    EXPECT_EQ(nextLevelCalls, 1);
    EXPECT_EQ(scr::GameContext::Active().Get<scr::AppTempData>().loadlevel_position_forced_ads, "win");
    state->levelLoadingFinished = true;
    Run(0.2f);
    // The next level's first stage shuts the gate again.
    hud->OnLevelStart(4, 987654, "");
    EXPECT_FALSE(hud->canPressNextNow());
    hud->ButtonPressNext();
    Run(0.3f);
    EXPECT_EQ(nextLevelCalls, 1);
}

TEST_F(HudFixture, HintButtonRunsItsActionFromTheStageStartUntilTheWin) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    int hints = 0;
    hud->HintAction = [&] { ++hints; };
    hud->ButtonPressedHint();  // no stage yet
    hud->OnLevelStart(3, 987654, "");
    hud->ButtonPressedHint();
    EXPECT_EQ(hints, 1);
    hud->OnLevelWin();
    hud->ButtonPressedHint();
    EXPECT_EQ(hints, 1);
    Run(1.2f);
    EXPECT_FALSE(hud->buttonHint->gameObject()->activeSelf());
}

TEST_F(HudFixture, TheLevelChangesBehindTheRaisedCoverRightAfterThePreload) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    state->levelLoadingFinished = true;
    std::vector<std::string> calls;
    float coverWhenChanged = -1;
    hud->LoadNextLevelAction = [&] {
        calls.push_back("next");
        coverWhenChanged = hud->imageLoading->color().a;
        state->levelLoadingFinished = false;
    };
    hud->PlayLoadLevelAnimation([&] { calls.push_back("preload"); }, false);
    Run(kDt);
    EXPECT_TRUE(calls.empty()) << "the cover is still rising";
    Run(0.125f);
    EXPECT_EQ(calls, (std::vector<std::string>{"preload", "next"}));
    EXPECT_FLOAT_EQ(coverWhenChanged, 1.0f);
    Run(0.5f);
    EXPECT_TRUE(hud->imageLoading->gameObject()->activeSelf()) << "up until the level has loaded";
    state->levelLoadingFinished = true;
    Run(0.2f);
    EXPECT_FALSE(hud->imageLoading->gameObject()->activeSelf());
    EXPECT_FALSE(hud->levelLoadRunning());
}

TEST_F(HudFixture, TheDescriptionIsTheTranslationOfTheDesignIdInTheCurrentLanguage) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    LocalizeManager* lm = LocalizeManager::Instance();
    ASSERT_TRUE(lm);
    lm->SetCurrentLanguage(LanguageType::ENGLISH);
    const std::string english = lm->GetText("1").value_or("");
    ASSERT_FALSE(english.empty());
    hud->OnLevelStart(3, 1, "the template's own text");
    EXPECT_EQ(hud->textDesc->text(), english);
    lm->SetCurrentLanguage(LanguageType::FRENCH);
    const std::string french = lm->GetText("1").value_or("");
    ASSERT_NE(french, english);
    EXPECT_EQ(hud->textDesc->text(), french);
}

TEST_F(HudFixture, LevelChangeWaitsForTheRatingDialogAfterARateLevel) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    Application::SetInternetReachableOverride(true);
    RemoteConfig::values().rateLevels = {5};
    UserData::current()->level = 6;  // level 5 was just won
    state->levelLoadingFinished = true;
    hud->OnLevelWin();
    Run(1.0f);
    hud->ButtonPressNext();
    Run(0.1f);
    EXPECT_TRUE(Open(hud->ratingController.get()));
    Run(5);
    EXPECT_EQ(nextLevelCalls, 0);
    EXPECT_FALSE(hud->imageLoading->gameObject()->activeSelf());
    hud->ratingController->No();
    Run(0.4f);
    EXPECT_FALSE(Open(hud->ratingController.get()));
    EXPECT_EQ(nextLevelCalls, 1);
    state->levelLoadingFinished = true;
    Run(0.3f);

    struct Case {
        const char* what;
        bool showRating, rated, online;
    };
    for (const Case& c : {Case{"from a level button", false, false, true}, Case{"already rated", true, true, true},
                          Case{"offline", true, false, false}}) {
        UserData::current()->rated = c.rated;
        Application::SetInternetReachableOverride(c.online);
        const int before = nextLevelCalls;
        hud->PlayLoadLevelAnimation(nullptr, c.showRating);
        Run(0.2f);
        EXPECT_FALSE(Open(hud->ratingController.get())) << c.what;
        EXPECT_EQ(nextLevelCalls, before + 1) << c.what;
        state->levelLoadingFinished = true;
        Run(0.3f);
    }
}

TEST_F(HudFixture, GearIgnoresASecondPressUntilItsAnimationEnds) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    hud->ButtonPressedSetting();
    hud->ButtonPressedSetting();
    EXPECT_TRUE(hud->settingOpen());
    Run(0.2f);
    EXPECT_FALSE(hud->canPressSettingNow());
    Run(0.1f);
    EXPECT_TRUE(hud->canPressSettingNow());
    for (Transform* g : {hud->sfxParent.get(), hud->bgmParent.get(), hud->languageParent.get()})
        EXPECT_TRUE(g->gameObject()->activeSelf());
    hud->ButtonPressedSetting();
    hud->ButtonPressedSetting();
    EXPECT_FALSE(hud->settingOpen());
    Run(0.2f);
    EXPECT_FALSE(hud->canPressSettingNow()) << "the sound group closes last, at 0.25 s";
    Run(0.1f);
    EXPECT_TRUE(hud->canPressSettingNow());
    for (Transform* g : {hud->sfxParent.get(), hud->bgmParent.get(), hud->languageParent.get()})
        EXPECT_FALSE(g->gameObject()->activeSelf());
}

TEST_F(HudFixture, BackKeyOpensTheQuitDialogOnlyWhenNoDialogIsOpen) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    // As in the game, where a press nobody answers quits: the HUD answers every one.
    Input::SetBackQuits(true);
    struct Restore {
        ~Restore() { Input::SetBackQuits(false); }
    } restore;
    GameObject* quit = hud->quitGameController->gameObject();
    for (GameObject* open : {hud->ratingController->gameObject(), hud->warningController->gameObject(),
                             hud->languageController->gameObject()}) {
        open->SetActive(true);
        Input::QueueKeyDown(KeyCode::Back);
        Run(kDt);
        EXPECT_FALSE(quit->activeSelf()) << open->name();
        open->SetActive(false);
    }
    Input::QueueKeyDown(KeyCode::Back);
    Run(kDt);
    EXPECT_TRUE(quit->activeSelf());
    // With the quit dialog itself open the key does nothing: no second show, no close.
    Run(0.5f);
    Input::QueueKeyDown(KeyCode::Back);
    Run(0.5f);
    EXPECT_TRUE(quit->activeSelf());
    EXPECT_FALSE(Engine::Get().quitRequested());
}

TEST_F(HudFixture, StoredSwitchesShowTheirFacesReachTheAudioAndTogglesStoreThem) {
    struct Case {
        const char* what;
        int sfx, bgm;  // -1: not stored
    };
    for (const Case& c : {Case{"nothing stored", -1, -1}, Case{"sound off", 0, -1}, Case{"music off", -1, 0}}) {
        SCOPED_TRACE(c.what);
        Engine::Get().Reset();
        PlayerPrefs::DeleteAll();
        if (c.sfx >= 0) PlayerPrefs::SetInt("sfx", c.sfx);
        if (c.bgm >= 0) PlayerPrefs::SetInt("bgm", c.bgm);
        auto* audio = GameObject::Create("Audio")->AddComponent<AudioManager>();
        ASSERT_NO_FATAL_FAILURE(MakeHud());
        const bool sfx = c.sfx != 0, bgm = c.bgm != 0;
        EXPECT_EQ(hud->sfxOn(), sfx);
        EXPECT_EQ(hud->bgmOn(), bgm);
        EXPECT_EQ(hud->sfxEnabledButton->activeSelf(), sfx);
        EXPECT_EQ(hud->sfxDisabledButton->activeSelf(), !sfx);
        EXPECT_EQ(hud->bgmEnabledButton->activeSelf(), bgm);
        EXPECT_EQ(hud->bgmDisabledButton->activeSelf(), !bgm);
        EXPECT_EQ(audio->IsSoundEnabled(), sfx);
        EXPECT_EQ(audio->IsMusicEnabled(), bgm);
        hud->ButtonPressSFX();
        hud->ButtonPressMusic();
        EXPECT_EQ(PlayerPrefs::GetInt("sfx", -1), sfx ? 0 : 1);
        EXPECT_EQ(PlayerPrefs::GetInt("bgm", -1), bgm ? 0 : 1);
        EXPECT_EQ(hud->sfxEnabledButton->activeSelf(), !sfx);
        EXPECT_EQ(hud->bgmDisabledButton->activeSelf(), bgm);
        EXPECT_EQ(audio->IsSoundEnabled(), !sfx);
        EXPECT_EQ(audio->IsMusicEnabled(), !bgm);
    }
}

TEST_F(HudFixture, LevelEntryClampsNumbersAndIgnoresEverythingElse) {
    struct Case {
        const char* text;
        int level;  // 0: ignored
    };
    for (const Case& c : {Case{"12", 12}, Case{" 7 ", 7}, Case{"0", 1}, Case{"-3", 1}, Case{"500", 280},
                          Case{"99999999999999999999", 280}, Case{"abc", 0}, Case{"", 0}, Case{"12a", 0},
                          Case{"1.5", 0}}) {
        const auto got = CanvasController::ParseLevelEntry(c.text);
        if (c.level == 0)
            EXPECT_FALSE(got) << c.text;
        else
            EXPECT_EQ(got.value_or(-1), c.level) << c.text;
    }
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    state->levelLoadingFinished = true;
    int reloads = 0;
    hud->ReloadLevelAction = [&] {
        ++reloads;
        state->levelLoadingFinished = false;
    };
    hud->inputField->SetText("500");
    hud->GoToLevel();
    EXPECT_EQ(UserData::current()->level, 280);
    hud->inputField->SetText("x");
    hud->GoToLevel();
    EXPECT_EQ(reloads, 1);
    // While that level loads, or while the cover is up for the next button, the field waits.
    hud->inputField->SetText("9");
    hud->GoToLevel();
    state->levelLoadingFinished = true;
    hud->PlayLoadLevelAnimation(nullptr, false);
    hud->GoToLevel();
    EXPECT_EQ(UserData::current()->level, 280);
    EXPECT_EQ(reloads, 1);
}

TEST(PromotionLink, MarketSchemeWithTheCampaign) {
    EXPECT_EQ(CanvasController::PromotionLink("com.example.game"),
              "market://details?id=com.example.game&referrer=utm_source%3DScrubla%26utm_campaign%3Dmoregame");
}

}  // namespace
}  // namespace hudtest

namespace hudtest {
namespace {

TEST_F(HudFixture, EraserPopupFadesIgnoreTheOppositeRequestUntilTheyEnd) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    auto* popup = GameObject::Create("Popup");
    popup->transform().SetParent(&hud->gameObject()->transform(), false);
    popup->AddComponent<RectTransform>();
    auto* group = popup->AddComponent<CanvasGroup>();
    auto* skins = popup->AddComponent<EraserPopup>();
    skins->canvasGroup = group;
    popup->SetActive(false);
    hud->eraserPopup = skins;
    hud->SetEraserPopupVisible(true);
    hud->SetEraserPopupVisible(false);  // still fading in
    Run(0.5f);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    hud->SetEraserPopupVisible(false);
    hud->SetEraserPopupVisible(true);  // still fading out
    Run(0.5f);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f) << "the ignored show started no fade";
    hud->SetEraserPopupVisible(true);
    Run(0.5f);
    EXPECT_TRUE(popup->activeSelf());
}

}  // namespace
}  // namespace hudtest
