#include "screens/HudFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "localization/TextLocalize.h"
#include "screens/StoreConfig.h"
#include "shared/GameContext.h"

namespace hudtest {
namespace {

TEST_F(HudFixture, StartUpSequenceRunsTheGameAfterTheBarAndFadesOnceTheLevelIsThere) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    bool started = false;
    hud->PlayLoadStartAnimation([&] { started = true; });
    EXPECT_TRUE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
    Run(1.8f);  // the bar takes at least 1.85 s
    EXPECT_FALSE(started);
    Run(0.5f);  // and at most 2.25 s
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(hud->imageLoadingBar->fillAmount(), 1.0f);
    Run(2);  // no level yet: the screen stays
    EXPECT_TRUE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
    state->levelLoadingFinished = true;
    Run(0.8f);
    EXPECT_FALSE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
}

TEST_F(HudFixture, NextButtonTakesPressesOnly095SecondsAfterTheWin) {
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
    Run(0.9f);
    hud->ButtonPressNext();
    Run(0.3f);
    EXPECT_EQ(nextLevelCalls, 0);
    EXPECT_FALSE(hud->buttonHint->gameObject()->activeSelf());
    EXPECT_TRUE(hud->canPressNextNow());
    hud->ButtonPressNext();
    hud->ButtonPressNext();  // a second press while the cover is up changes nothing more
    Run(0.2f);
    EXPECT_EQ(nextLevelCalls, 1);
    EXPECT_EQ(scr::GameContext::Active().Get<scr::AppTempData>().loadlevel_position_forced_ads, "win");
    EXPECT_TRUE(hud->imageLoading->gameObject()->activeSelf());
    state->levelLoadingFinished = true;
    Run(0.2f);
    EXPECT_FALSE(hud->imageLoading->gameObject()->activeSelf());
}

TEST_F(HudFixture, LevelChangeWaitsForTheRatingDialogAfterARateLevel) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    RatingController::Links().googlePlayLink = "https://store.test/store/apps/details?id=org.scrubla.test";
    Application::SetInternetReachableOverride(true);
    RemoteConfig::values().rateLevels = {5};
    UserData::current()->level = 6;  // level 5 was just won
    state->levelLoadingFinished = true;
    hud->PlayLoadLevelAnimation(nullptr, true);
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

// A button that could only fail is not shown: the promotions without their package, the
// rating prompt's store answer (and with it the two-answer prompt) without a store page.
TEST_F(HudFixture, PromotionsAndTheStoreAnswerShowOnlyWhenConfigured) {
    struct Env {
        const char* name;
        ~Env() { unsetenv(name); }
    };
    const Env vars[] = {{"SCRUBLA_PROMOTED_LUMORA"}, {"SCRUBLA_PROMOTED_VANTIQ"}, {"SCRUBLA_STORE_HOST"},
                        {"SCRUBLA_STORE_PACKAGE_ID"}};
    struct Reload {
        ~Reload() { StoreConfig::Reload(); }
    } reload;
    const struct {
        const char *lumora, *vantiq, *host;
    } cases[] = {{nullptr, nullptr, nullptr}, {"org.lumora.app", nullptr, nullptr},
                 {nullptr, "org.vantiq.app", "store.test"}, {"org.lumora.app", "org.vantiq.app", "store.test"}};
    Application::SetInternetReachableOverride(true);
    for (const auto& c : cases) {
        const std::string what = std::string(c.lumora ? "lumora " : "") + (c.vantiq ? "vantiq " : "") +
                                 (c.host ? "store page" : "");
        const std::pair<const Env&, const char*> set[] = {
            {vars[0], c.lumora}, {vars[1], c.vantiq}, {vars[2], c.host}, {vars[3], c.host ? "org.scrubla.game" : nullptr}};
        for (const auto& [var, value] : set) value ? setenv(var.name, value, 1) : unsetenv(var.name);
        StoreConfig::Reload();
        RatingController::Links().googlePlayLink.clear();
        Engine::Get().Reset();
        ASSERT_NO_FATAL_FAILURE(MakeHud());
        EXPECT_EQ(hud->lumoraButton->activeSelf(), c.lumora != nullptr) << what;
        EXPECT_EQ(hud->vantiqButton->activeSelf(), c.vantiq != nullptr) << what;

        RemoteConfig::values().rateLevels = {5};
        UserData::current()->level = 6;
        UserData::current()->rated = false;
        state->levelLoadingFinished = true;
        hud->PlayLoadLevelAnimation(nullptr, true);
        Run(0.1f);
        EXPECT_EQ(Open(hud->ratingController.get()), c.host != nullptr) << what;
        if (Open(hud->ratingController.get())) {
            ASSERT_TRUE(hud->ratingController->storeButton) << what;
            EXPECT_TRUE(hud->ratingController->storeButton->activeSelf()) << what;
        }
    }
}

// A multi-stage level shows one dot a stage under the description: done, being played,
// ahead; a level of one stage shows none.
TEST_F(HudFixture, StageDotsShowHowFarTheLevelIs) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    StageDots* dots = hud->stageDots.get();
    ASSERT_TRUE(dots);
    const auto looks = [dots] {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i) out.push_back(dots->Look(i));
        return out;
    };
    const struct {
        int done, count;
        std::vector<int> looks;  // 0 done, 1 current, 2 ahead, -1 not shown
    } cases[] = {{0, 3, {1, 2, 2, -1}}, {1, 3, {0, 1, 2, -1}}, {3, 3, {0, 0, 0, -1}}, {0, 1, {-1, -1, -1, -1}},
                 {1, 4, {0, 1, 2, 2}},  {0, 2, {1, 2, -1, -1}}};
    for (const auto& c : cases) {
        hud->OnStageProgress(c.done, c.count);
        EXPECT_EQ(looks(), c.looks) << c.done << "/" << c.count;
        int active = 0;
        for (Transform* t : dots->transform().children()) active += t->gameObject()->activeSelf();
        EXPECT_EQ(active, c.count >= 2 ? c.count : 0) << c.done << "/" << c.count;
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
    Run(0.3f);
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

TEST_F(HudFixture, StoredSwitchesShowTheirFacesAndTogglesStoreThem) {
    PlayerPrefs::SetInt("sfx", 0);
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    EXPECT_FALSE(hud->sfxOn());
    EXPECT_TRUE(hud->bgmOn());
    EXPECT_FALSE(hud->sfxEnabledButton->activeSelf());
    EXPECT_TRUE(hud->sfxDisabledButton->activeSelf());
    hud->ButtonPressSFX();
    hud->ButtonPressMusic();
    EXPECT_EQ(PlayerPrefs::GetInt("sfx", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("bgm", -1), 0);
    EXPECT_TRUE(hud->sfxEnabledButton->activeSelf());
    EXPECT_TRUE(hud->bgmDisabledButton->activeSelf());
    EXPECT_FALSE(hud->bgmEnabledButton->activeSelf());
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
    int reloads = 0;
    hud->ReloadLevelAction = [&] { ++reloads; };
    auto* rect = hud->inputField->gameObject()->GetComponent<RectTransform>();
    const float restX = rect->anchoredPosition.x;
    // What the player types into the shipped field, and what Go then does.
    const struct {
        const char* typed;
        const char* shown;
        int level;  // 0: no level, the field shakes
    } typed[] = {{"12ab", "12", 12}, {"7x", "7", 7}, {"1234", "123", 123}, {"999", "999", 280}, {"0", "0", 1},
                 {"abc", "", 0},     {"-3", "3", 3},  {"", "", 0}};
    for (const auto& c : typed) {
        hud->inputField->SetText("");
        hud->inputField->ActivateInputField();
        InputField::SendText(c.typed);
        EXPECT_EQ(hud->inputField->text(), c.shown) << c.typed;
        UserData::current()->level = 50;
        const int before = reloads;
        hud->GoToLevel();
        EXPECT_EQ(reloads, before + (c.level ? 1 : 0)) << c.typed;
        EXPECT_EQ(UserData::current()->level, c.level ? c.level : 50) << c.typed;
        EXPECT_EQ(hud->levelEntryShaking(), c.level == 0) << c.typed;
        if (c.level == 0) {
            Run(CanvasController::kEntryShakeSeconds / 4);
            EXPECT_NE(rect->anchoredPosition.x, restX) << c.typed;
            hud->GoToLevel();  // again mid-shake: the field still comes back to its place
        }
        Run(CanvasController::kEntryShakeSeconds + 0.1f);
        EXPECT_FALSE(hud->levelEntryShaking()) << c.typed;
        EXPECT_EQ(rect->anchoredPosition.x, restX) << c.typed;
    }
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
    hud->SetEraserPopupVisible(true);
    Run(0.5f);
    EXPECT_TRUE(popup->activeSelf());
}

}  // namespace
}  // namespace hudtest
