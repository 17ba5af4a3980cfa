// The shipped main scene with house ads: the built-in player moves from level to level,
// an interstitial card comes up on a level change, the banner sits at the bottom, and the
// player closes the card as a person would; a hint paid for by a rewarded video.
#include <gtest/gtest.h>
#include <filesystem>

#include "ServicesFixture.h"
#include "audio/AudioManager.h"
#include "autoplay/GameAutoplayer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/ui/Ui.h"
#include "erase/EraseRegistration.h"
#include "erase/RenderTextureCache.h"
#include "game/GameRegistration.h"
#include "localization/LocalizationRegistration.h"
#include "player/PlayerRecordRegistration.h"
#include "screens/CanvasController.h"
#include "screens/DialogRegistration.h"
#include "screens/SceneUtilityRegistration.h"
#include "screens/ScreenFittingRegistration.h"
#include "screens/SettingsManager.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "sdk/ads/HouseAds.h"
#include "services/AdvertiseManager.h"
#include "services/ServicesRegistration.h"

using namespace scr;

namespace {
// Drives the real main scene with an ad service whose worker has no clock of its own. The tests
// move that clock with the game's frames, so loading delays and card countdowns pass in step with
// the scene. A test calls UseHouseAds before Frame, Frames or Tap, because these go through the
// ads pointer.
class GameAdsTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        eng::SceneManager::ClearRegistry();
        // The content directory has to be set before the scenes are registered below, since the
        // loop asks Assets::Resolve whether a file exists. The loop counts up from 0 and stops at
        // the first number without a file, so a gap in the numbering would hide the scenes after
        // it.
        eng::Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        eng::gfx::Init();
        eng::ui::Init();
        eng::RegisterAnimModule();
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
        eng::Input::Install();
        eng::Graphics::SetScreenSize(540, 960);
        eng::RegisterTemplateScene("main", "scenes/main.json");
        // Every sub-scene the catalogue names, as the game registers them.
        for (int k = 0;
             std::filesystem::exists(eng::Assets::Resolve("scenes/LevelSubscene_" + std::to_string(k) + ".json")); ++k)
            eng::RegisterTemplateScene("LevelSubscene_" + std::to_string(k),
                                       "scenes/LevelSubscene_" + std::to_string(k) + ".json");
    }
    void TearDown() override {
        eng::Input::Clear();
        eng::Input::SetBackQuits(false);
        // The engine is reset while the UI is still up, and the ad service goes after both. The
        // ads pointer dangles from the moment the service is replaced, so nothing in the teardown
        // may use it later.
        eng::Engine::Get().Reset();
        eng::ui::Shutdown();
        eng::SceneManager::ClearRegistry();
        sdk::ads::SetService(nullptr);
        ServicesFixture::TearDown();
    }
    // House ads with every account value set, their thread driven by the frames.
    sdk::ads::HouseAds* UseHouseAds(double countdown, double rewardedLength = 5) {
        sdk::settings::SetOverride("ad_sdk_key", std::string(86, 'k'));
        sdk::settings::SetOverride("ad_interstitial_unit_id", "0123456789abcdef");
        sdk::settings::SetOverride("ad_rewarded_unit_id", kRewardedUnit);
        sdk::settings::SetOverride("ad_banner_unit_id", "00000000000000aa");
        sdk::ads::HouseAds::Options o;
        // With a manual worker, due jobs run when Frame calls RunDue, so a load with the latency
        // of 0.5 comes in after about half a second of frames and the result does not hang on how
        // fast the machine is.
        o.manualWorker = true;
        o.latency = 0.5;
        o.countdown = countdown;
        o.rewardedLength = rewardedLength;
        auto house = std::make_unique<sdk::ads::HouseAds>(o);
        // The raw pointer is taken before the move. The service registry owns the object from then
        // on, and the fixture just borrows it.
        ads = house.get();
        sdk::ads::SetService(std::move(house));
        return ads;
    }
    // Runs one game frame first and then brings the worker up to the time that frame reached, so
    // ad work due by now is done before the caller looks at the overlay.
    void Frame() {
        Step();
        ads->worker().SetManualNow(eng::Time::realtimeSinceStartup);
        ads->worker().RunDue();
    }
    void Frames(float seconds) {
        // The small slack absorbs the rounding of the added sixtieths. Frames(1) is meant to be 60
        // frames, and a sum that lands just under 1 would otherwise give a 61st.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) Frame();
    }
    // A finger's tap on a UI element, through the pointer path.
    void Tap(const eng::GameObject* go) {
        const eng::Vec2 p = GameAutoplayer::ScreenCentre(*go->GetComponent<eng::RectTransform>());
        // Press and release use the same pointer id, so they make one tap, and each gets its own
        // frame so that the UI handles the press before the release arrives.
        eng::Input::QueuePointerDown(3, p);
        Frame();
        eng::Input::QueuePointerUp(3, p);
        Frame();
    }

    static constexpr const char* kRewardedUnit = "fedcba9876543210";
    // Null until UseHouseAds runs. Not owned.
    sdk::ads::HouseAds* ads = nullptr;
};
}  // namespace

TEST_F(GameAdsTest, AnInterstitialCardComesBetweenLevelsOverTheBanner) {
    UseHouseAds(3);
    RemoteConfig::values().interstitialAds_StartDelay = 0;  // nothing cached: these stay for the run
    RemoteConfig::values().forceAds_LevelStart = 1;

    ASSERT_TRUE(eng::SceneManager::LoadScene("main"));
    auto* bot = eng::FindObjectOfType<GameAutoplayer>();
    ASSERT_TRUE(bot);
    bot->levels = 3;
    bot->quitWhenDone = false;
    bool bannerSeen = false, cardSeen = false;
    int cards = 0;
    // The frame limit keeps a stuck player from hanging the test. The assertion after the loop
    // then fails and prints the player's summary line.
    for (int frame = 0; frame < 8000 && !bot->summary().finished; ++frame) {
        Frame();
        auto* overlay = sdk::ads::HouseAdOverlay::Current();
        if (!overlay) continue;
        bannerSeen = bannerSeen || overlay->bannerShowing();
        if (overlay->cardShowing()) {
            // A card stays up for many frames, so it is counted on the frame it appears. The flag
            // falls back once the card is gone, which lets the next one count: up, up, gone, up
            // gives 2.
            if (!cardSeen) ++cards;
            cardSeen = true;
        } else {
            cardSeen = false;
        }
    }
    ASSERT_TRUE(bot->summary().finished) << bot->SummaryLine();
    EXPECT_EQ(bot->summary().levelsWon, 3);
    EXPECT_TRUE(bannerSeen);
    EXPECT_GE(cards, 1);
    EXPECT_EQ(bot->summary().adsClosed, cards);  // by its close button, after the countdown
    EXPECT_GE(UserData::current()->tempData.fullAdsCount, 1);
}

TEST_F(GameAdsTest, TheAutoplayerWatchesARewardedCardForEachHintAndSolvesInHintMode) {
    // Sets just the key and the rewarded unit, unlike UseHouseAds. An interstitial card would be
    // counted by the loop below as well and break the match between hints and cards.
    sdk::settings::SetOverride("ad_sdk_key", std::string(86, 'k'));
    sdk::settings::SetOverride("ad_rewarded_unit_id", "fedcba9876543210");
    sdk::ads::HouseAds::Options o;
    o.manualWorker = true;
    o.latency = 0.1;
    // The countdown is shorter than the video, so a card can be closed before it has paid out. A
    // player that closed at 0.2 seconds would leave more cards than hints.
    o.countdown = 0.2;
    o.rewardedLength = 1;
    auto house = std::make_unique<sdk::ads::HouseAds>(o);
    // This local hides the fixture's member, which stays null in this test. Frame() would go
    // through that null pointer, so the loop repeats its three steps by hand.
    sdk::ads::HouseAds* ads = house.get();
    sdk::ads::SetService(std::move(house));

    ASSERT_TRUE(eng::SceneManager::LoadScene("main"));
    auto* bot = eng::FindObjectOfType<GameAutoplayer>();
    ASSERT_TRUE(bot);
    bot->levels = 3;
    bot->quitWhenDone = false;
    bot->hints = GameAutoplayer::Hints::Ads;
    int cards = 0;
    bool cardSeen = false;
    for (int frame = 0; frame < 12000 && !bot->summary().finished; ++frame) {
        Step();
        ads->worker().SetManualNow(eng::Time::realtimeSinceStartup);
        ads->worker().RunDue();
        auto* overlay = sdk::ads::HouseAdOverlay::Current();
        const bool card = overlay && overlay->cardShowing();
        if (card && !cardSeen) ++cards;
        cardSeen = card;
    }
    ASSERT_TRUE(bot->summary().finished) << bot->SummaryLine();
    EXPECT_EQ(bot->summary().stopReason, "");
    EXPECT_EQ(bot->summary().levelsWon, 3);
    EXPECT_GE(bot->summary().hints, 2) << "the first ask may come before the first ad has loaded";
    EXPECT_EQ(bot->summary().hints, cards) << "every card watched to its reward, none closed early";
    EXPECT_EQ(UserData::current()->tempData.useHintCount, bot->summary().hints);
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, 2 * bot->summary().hints) << "2 per hint ad";
}

TEST_F(GameAdsTest, AHintIsGrantedOnlyWhenItsRewardedVideoIsWatchedToTheEnd) {
    // A countdown of 3 and a length of 5 leave a stretch of about two seconds in which the card
    // can be closed without the reward, which the first half of the test needs.
    UseHouseAds(3, 5);
    eng::Input::SetBackQuits(true);  // as in the game: an unanswered back key quits
    ASSERT_TRUE(eng::SceneManager::LoadScene("main"));
    GameController* game = nullptr;
    CanvasController* hud = nullptr;
    // Waits up to 600 frames for the level, the hint button and the loaded ad to be ready
    // together. Both objects are fetched anew on each pass because they come into being while the
    // scene loads.
    for (int f = 0; f < 600; ++f) {
        Frame();
        game = GameController::Current();
        hud = CanvasController::current();
        if (game && hud && game->level() && !hud->startLoadRunning() && hud->canPressHintNow() &&
            ads->IsRewardedAdReady(kRewardedUnit))
            break;
    }
    // The loop can also end by running out of frames, so the conditions are checked again before
    // the pointers are used.
    ASSERT_TRUE(game && hud && hud->canPressHintNow() && ads->IsRewardedAdReady(kRewardedUnit));
    const int rewardedBefore = UserData::current()->tempData.rewardedAdsCount;
    auto* overlay = sdk::ads::HouseAdOverlay::Current();
    ASSERT_TRUE(overlay);

    // Closed as soon as it can be, a second before the video ends: no hint, no warning.
    Tap(hud->buttonHint->gameObject());
    ASSERT_TRUE(overlay->cardShowing());
    EXPECT_EQ(overlay->format(), sdk::ads::AdFormat::Rewarded);
    eng::Input::QueueKeyDown(eng::KeyCode::Back);  // the card's, not the game's
    // Just past the countdown of 3 and well short of the 5 seconds of video: the close button is
    // there while progress is still below 1.
    Frames(3.1f);
    EXPECT_FALSE(hud->quitGameController->gameObject()->activeSelf());
    EXPECT_FALSE(eng::Engine::Get().quitRequested());
    ASSERT_TRUE(overlay->closeAvailable());
    EXPECT_LT(overlay->progress(), 1);
    Tap(overlay->closeButton());
    // Besides letting the card go away, this second covers the 0.5 latency of loading the next ad,
    // which the second half needs ready.
    Frames(1);
    EXPECT_FALSE(overlay->cardShowing());
    EXPECT_FALSE(game->hintActive());
    EXPECT_FALSE(hud->warningController->gameObject()->activeSelf());
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, rewardedBefore);

    // Watched to the end: the hint starts once the card has granted it.
    ASSERT_TRUE(ads->IsRewardedAdReady(kRewardedUnit));  // reloaded after it was hidden
    Tap(hud->buttonHint->gameObject());
    ASSERT_TRUE(overlay->cardShowing());
    // A little over the full 5 seconds, so progress has reached 1 before the card is closed.
    Frames(5.1f);
    EXPECT_FLOAT_EQ(overlay->progress(), 1);
    Tap(overlay->closeButton());
    Frames(0.5f);
    EXPECT_FALSE(overlay->cardShowing());
    EXPECT_TRUE(game->hintActive());
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, rewardedBefore + 2)
        << "the manager's count and the hint's";
}
