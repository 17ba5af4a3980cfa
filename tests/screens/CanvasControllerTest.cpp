/*
 * Drives the HUD through its public methods and steps the engine by fixed amounts of time to check
 * what is shown, what is ignored and when. The fixture builds the HUD with MakeHud and supplies a
 * shared state whose levelLoadingFinished flag stands for the level loader: while it is false the
 * loading screens stay up, and setting it lets them go. The HUD reports back through callbacks
 * that the tests replace or count. Many cases press something twice or at a bad moment, because
 * the HUD's gates are what is being tested.
 */
#include "screens/HudFixture.h"

#include "audio/AudioManager.h"
#include "engine/core/Random.h"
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
    // The bar's spans are drawn at random: the same seed gives the test the same draws.
    Random::Seed(7);
    // The result is dropped, but the draw still moves the generator on. Without it d1 and d2 would
    // take the first and second values of the seed and no longer match the spans that the bar
    // uses.
    Random::Range(0.7f, 0.8f);
    const float d1 = Random::Range(1.0f, 1.25f);
    const float d2 = Random::Range(0.35f, 0.5f);
    // The two drawn spans plus two fixed quarters of a second. The least is 1.0 + 0.25 + 0.35 +
    // 0.25 = 1.85 and the greatest 1.25 + 0.25 + 0.5 + 0.25 = 2.25, which the two checks below
    // confirm.
    const float full = d1 + 0.25f + d2 + 0.25f;
    ASSERT_GE(full, 1.85f);
    ASSERT_LE(full, 2.25f);
    // Winds the generator back after the test's own draws, so that the animation gets the same
    // sequence.
    Random::Seed(7);
    bool started = false;
    hud->PlayLoadStartAnimation([&] { started = true; });
    EXPECT_TRUE(hud->canvasGroupLoadingStart->gameObject()->activeSelf());
    // Stops three frames short of the full time; the next run goes to three frames past it. The
    // margin absorbs the rounding to whole frames on either side.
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
    // This press must leave no trace: the call count is still expected to be zero after the win.
    hud->ButtonPressNext();  // before any win
    hud->OnLevelWin();
    EXPECT_TRUE(hud->buttonNext->gameObject()->activeSelf());
    // 0.9375 and 0.03125 are exact in binary, so the two runs add up to 0.96875 with no rounding
    // and fall on either side of 0.95.
    Run(0.9375f);  // just before 0.95 s
    EXPECT_FALSE(hud->canPressNextNow());
    hud->ButtonPressNext();
    Run(0.03125f);  // just after
    EXPECT_TRUE(hud->canPressNextNow());
    // Gives the press made at 0.9375 s time to act late. The count stays at zero, so an early
    // press is dropped and not kept until the gate opens.
    Run(0.25f);
    EXPECT_EQ(nextLevelCalls, 0);
    EXPECT_FALSE(hud->buttonHint->gameObject()->activeSelf());
    hud->ButtonPressNext();
    hud->ButtonPressNext();  // a second press while the cover is up changes nothing more
    Run(0.2f);
    EXPECT_EQ(nextLevelCalls, 1);
    EXPECT_EQ(scr::GameContext::Active().Get<scr::AppTempData>().loadlevel_position_forced_ads, "win");
    // Reports the next level as loaded, which lets the cover go down before the new stage starts.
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
    // The action is already set here, so it is the missing stage that stops the call; the count is
    // 1 after the next press, not 2.
    hud->ButtonPressedHint();  // no stage yet
    hud->OnLevelStart(3, 987654, "");
    hud->ButtonPressedHint();
    EXPECT_EQ(hints, 1);
    hud->OnLevelWin();
    // Pressed straight after the win, before the button has been hidden, so the HUD itself has to
    // refuse it.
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
    // Records the cover's alpha at the very moment of the change: anything below 1 would let the
    // player see the level being swapped. Clearing the flag then plays the part of a load that has
    // begun, which keeps the cover up.
    hud->LoadNextLevelAction = [&] {
        calls.push_back("next");
        coverWhenChanged = hud->imageLoading->color().a;
        state->levelLoadingFinished = false;
    };
    // The second argument is false, so the rating dialog cannot come in before the cover.
    hud->PlayLoadLevelAnimation([&] { calls.push_back("preload"); }, false);
    Run(kDt);
    EXPECT_TRUE(calls.empty()) << "the cover is still rising";
    Run(0.125f);
    EXPECT_EQ(calls, (std::vector<std::string>{"preload", "next"}));
    EXPECT_FLOAT_EQ(coverWhenChanged, 1.0f);
    // Far longer than the cover took to rise, so it is the flag and not a timer that holds it.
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
    // An empty text would make the comparison below pass without showing that a translation was
    // found.
    ASSERT_FALSE(english.empty());
    hud->OnLevelStart(3, 1, "the template's own text");
    EXPECT_EQ(hud->textDesc->text(), english);
    lm->SetCurrentLanguage(LanguageType::FRENCH);
    const std::string french = lm->GetText("1").value_or("");
    // If both languages had the same text, the last check could not tell whether the label had
    // changed. There is no second OnLevelStart, so the label has to follow the language switch on
    // its own.
    ASSERT_NE(french, english);
    EXPECT_EQ(hud->textDesc->text(), french);
}

TEST_F(HudFixture, LevelChangeWaitsForTheRatingDialogAfterARateLevel) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    RatingController::Links().googlePlayLink = "https://store.test/store/apps/details?id=org.scrubla.test";
    Application::SetInternetReachableOverride(true);
    RemoteConfig::values().rateLevels = {5};
    // The player's level has already moved on by the time the dialog is considered, so a rate
    // level of 5 matches a stored level of 6.
    UserData::current()->level = 6;  // level 5 was just won
    state->levelLoadingFinished = true;
    hud->OnLevelWin();
    Run(1.0f);
    hud->ButtonPressNext();
    Run(0.1f);
    EXPECT_TRUE(Open(hud->ratingController.get()));
    // A long wait with no answer: the change of level has no time limit, and the cover does not go
    // up behind the dialog.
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
    // Each case takes away one condition for the dialog: the caller's request, a player who has
    // not rated yet, or the network. The level must then change at once, without waiting for an
    // answer.
    for (const Case& c : {Case{"from a level button", false, false, true}, Case{"already rated", true, true, true},
                          Case{"offline", true, false, false}}) {
        UserData::current()->rated = c.rated;
        Application::SetInternetReachableOverride(c.online);
        // The counter runs on over the whole test, so each case measures its own increase.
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
    const Env vars[] = {
        {"SCRUBLA_PROMOTED_LUMORA"}, {"SCRUBLA_PROMOTED_VANTIQ"}, {"SCRUBLA_STORE_HOST"}, {"SCRUBLA_STORE_PACKAGE_ID"}};
    struct Reload {
        ~Reload() { StoreConfig::Reload(); }
    } reload;
    const struct {
        const char *lumora, *vantiq, *host;
    } cases[] = {{nullptr, nullptr, nullptr},
                 {"org.lumora.app", nullptr, nullptr},
                 {nullptr, "org.vantiq.app", "store.test"},
                 {"org.lumora.app", "org.vantiq.app", "store.test"}};
    Application::SetInternetReachableOverride(true);
    for (const auto& c : cases) {
        const std::string what =
            std::string(c.lumora ? "lumora " : "") + (c.vantiq ? "vantiq " : "") + (c.host ? "store page" : "");
        // The host and the package id are set or cleared together, as a store page is expected
        // only when both are there.
        const std::pair<const Env&, const char*> set[] = {{vars[0], c.lumora},
                                                          {vars[1], c.vantiq},
                                                          {vars[2], c.host},
                                                          {vars[3], c.host ? "org.scrubla.game" : nullptr}};
        // A null value removes the variable instead of skipping it; otherwise the value set by an
        // earlier case would still be in force.
        for (const auto& [var, value] : set) value ? setenv(var.name, value, 1) : unsetenv(var.name);
        // Has to come after the environment is changed and before MakeHud, so that the new HUD is
        // built from this case's settings. The link is cleared as well, or one left by an earlier
        // case could open the dialog in a case without a store.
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
        // All other conditions for the prompt are met in every case, so the store page alone
        // decides whether it opens.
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
    // Reads four dots whatever the stage count, so that a dot left over from a longer level shows
    // up as something other than -1.
    const auto looks = [dots] {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i) out.push_back(dots->Look(i));
        return out;
    };
    // With 1 of 3 done, dot 0 is done, dot 1 is current, dot 2 is ahead and slot 3 is hidden. With
    // 3 of 3 done there is no current dot. The cases run on one HUD, so going from 3 stages to 1
    // also checks that old dots are hidden.
    const struct {
        int done, count;
        std::vector<int> looks;  // 0 done, 1 current, 2 ahead, -1 not shown
    } cases[] = {{0, 3, {1, 2, 2, -1}},    {1, 3, {0, 1, 2, -1}}, {3, 3, {0, 0, 0, -1}},
                 {0, 1, {-1, -1, -1, -1}}, {1, 4, {0, 1, 2, 2}},  {0, 2, {1, 2, -1, -1}}};
    for (const auto& c : cases) {
        hud->OnStageProgress(c.done, c.count);
        EXPECT_EQ(looks(), c.looks) << c.done << "/" << c.count;
        // Counts the active children themselves, which also catches dots outside the four slots
        // read above.
        int active = 0;
        for (Transform* t : dots->transform().children()) active += t->gameObject()->activeSelf();
        EXPECT_EQ(active, c.count >= 2 ? c.count : 0) << c.done << "/" << c.count;
    }
}

TEST_F(HudFixture, GearIgnoresASecondPressUntilItsAnimationEnds) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    // Two presses with no frame between them: if the second one counted, the menu would be closed
    // again and settingOpen would be false.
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
    // The setting is static, so it would outlast this test; the destructor puts it back on
    // whichever path the test ends.
    struct Restore {
        ~Restore() { Input::SetBackQuits(false); }
    } restore;
    GameObject* quit = hud->quitGameController->gameObject();
    // Each of the other dialogs is switched on directly, without its fade. The key must be used up
    // while one is open, and the quit dialog must stay hidden.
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
        // Created before the HUD, so that there is an audio manager to receive the stored switches
        // when the HUD starts. The checks before the first press depend on this.
        auto* audio = GameObject::Create("Audio")->AddComponent<AudioManager>();
        ASSERT_NO_FATAL_FAILURE(MakeHud());
        // A switch that was not stored is -1, which is not 0 and so counts as on. Just a stored 0
        // means off.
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
        // The default of -1 tells a missing entry from a stored one. With nothing stored the
        // switch is on, so one press must write 0; with "sound off" it must write 1.
        EXPECT_EQ(PlayerPrefs::GetInt("sfx", -1), sfx ? 0 : 1);
        EXPECT_EQ(PlayerPrefs::GetInt("bgm", -1), bgm ? 0 : 1);
        EXPECT_EQ(hud->sfxEnabledButton->activeSelf(), !sfx);
        // The old value is the expected one here: after the toggle, the disabled face shows
        // exactly when music used to be on.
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
    // Numbers are held within 1 to 280, and spaces around them are accepted. The twenty-digit
    // entry does not fit in 64 bits, but it is still a number and has to give 280, not be ignored.
    for (const Case& c :
         {Case{"12", 12}, Case{" 7 ", 7}, Case{"0", 1}, Case{"-3", 1}, Case{"500", 280},
          Case{"99999999999999999999", 280}, Case{"abc", 0}, Case{"", 0}, Case{"12a", 0}, Case{"1.5", 0}}) {
        const auto got = CanvasController::ParseLevelEntry(c.text);
        if (c.level == 0)
            EXPECT_FALSE(got) << c.text;
        else
            EXPECT_EQ(got.value_or(-1), c.level) << c.text;
    }
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    state->levelLoadingFinished = true;
    int reloads = 0;
    hud->ReloadLevelAction = [&] { ++reloads; };
    auto* rect = hud->inputField->gameObject()->GetComponent<RectTransform>();
    const float restX = rect->anchoredPosition.x;
    // What the player types into the shipped field, and what Go then does.
    const struct {
        const char* typed;
        const char* shown;
        int level;  // 0: no level, the field shakes
    } typed[] = {{"12ab", "12", 12}, {"7x", "7", 7}, {"1234", "123", 123}, {"999", "999", 280},
                 {"0", "0", 1},      {"abc", "", 0}, {"-3", "3", 3},       {"", "", 0}};
    for (const auto& c : typed) {
        hud->inputField->SetText("");
        hud->inputField->ActivateInputField();
        InputField::SendText(c.typed);
        EXPECT_EQ(hud->inputField->text(), c.shown) << c.typed;
        // 50 is not the result of any entry, so a level left untouched can be told from one that
        // was set.
        UserData::current()->level = 50;
        const int before = reloads;
        hud->GoToLevel();
        EXPECT_EQ(reloads, before + (c.level ? 1 : 0)) << c.typed;
        EXPECT_EQ(UserData::current()->level, c.level ? c.level : 50) << c.typed;
        EXPECT_EQ(hud->levelEntryShaking(), c.level == 0) << c.typed;
        if (c.level == 0) {
            // A quarter of the way through, the field must be away from its resting place, which
            // proves that the shake moves it.
            Run(CanvasController::kEntryShakeSeconds / 4);
            EXPECT_NE(rect->anchoredPosition.x, restX) << c.typed;
            // The second shake starts from a displaced field. If it took that position as its
            // rest, the field would end up shifted for good.
            hud->GoToLevel();  // again mid-shake: the field still comes back to its place
        }
        Run(CanvasController::kEntryShakeSeconds + 0.1f);
        EXPECT_FALSE(hud->levelEntryShaking()) << c.typed;
        // Compared exactly, not nearly: a small error left by each shake would add up over
        // repeated entries.
        EXPECT_EQ(rect->anchoredPosition.x, restX) << c.typed;
    }
    // While a level loads, or while the cover is up for the next button, the field waits.
    hud->ReloadLevelAction = [&] {
        ++reloads;
        state->levelLoadingFinished = false;
    };
    hud->inputField->SetText("12");
    // This entry is accepted, and its reload action clears the loading flag, which sets up the
    // refusal of the 9 below.
    hud->GoToLevel();
    const int afterLoad = reloads;
    EXPECT_EQ(UserData::current()->level, 12);
    hud->inputField->SetText("9");
    hud->GoToLevel();
    state->levelLoadingFinished = true;
    // The level now counts as loaded, so the raised cover is the one thing left to refuse the
    // entry. The level stays at 12 and the reload count does not move.
    hud->PlayLoadLevelAnimation(nullptr, false);
    hud->GoToLevel();
    EXPECT_EQ(UserData::current()->level, 12);
    EXPECT_EQ(reloads, afterLoad);
}

// The referrer value is percent-encoded, %3D for "=" and %26 for "&", so that the whole campaign
// text stays one parameter of the outer link. A bare "&" would cut it off after utm_source.
TEST(PromotionLink, MarketSchemeWithTheCampaign) {
    EXPECT_EQ(CanvasController::PromotionLink("com.example.game"),
              "market://details?id=com.example.game&referrer=utm_source%3DScrubla%26utm_campaign%3Dmoregame");
}

}  // namespace
}  // namespace hudtest

namespace hudtest {
namespace {

// A request against a running fade is dropped, not queued: show then hide ends up shown, and hide
// then show ends up hidden. The last show, made with no fade running, proves that the popup is not
// left stuck.
TEST_F(HudFixture, EraserPopupFadesIgnoreTheOppositeRequestUntilTheyEnd) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    auto* popup = GameObject::Create("Popup");
    popup->transform().SetParent(&hud->gameObject()->transform(), false);
    popup->AddComponent<RectTransform>();
    auto* group = popup->AddComponent<CanvasGroup>();
    auto* skins = popup->AddComponent<EraserPopup>();
    skins->canvasGroup = group;
    // The popup starts hidden, so the first request is a real change of state.
    popup->SetActive(false);
    hud->eraserPopup = skins;
    hud->SetEraserPopupVisible(true);
    hud->SetEraserPopupVisible(false);  // still fading in
    // Long enough for the fade in to end; the hide that follows is accepted because of this.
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
