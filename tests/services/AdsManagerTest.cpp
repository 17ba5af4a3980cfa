/*
 * Runs AdsManager against a scripted ad service: the test itself plays the service by sending
 * Loaded, Hidden or Rewarded, and reads back the calls the manager made. The manager follows up on
 * notices in the main loop, so a Step or Run usually comes after them. Time is stepped as well,
 * which lets the tests look just before and just after a delay ends.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/gfx/Gfx.h"
#include "sdk/ads/ScriptedAds.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigControl.h"
#include "services/ServicesRegistration.h"

using namespace scr;
using sdk::ads::Format;

namespace {
const std::string kInter = "1111111111111111";
const std::string kStart = "2222222222222222";
const std::string kReward = "3333333333333333";

class AdsManagerTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        eng::Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        eng::gfx::Init();
        RegisterServiceComponents();
        sdk::settings::SetOverride("ad_sdk_key", std::string(86, 'k'));
        sdk::settings::SetOverride("ads2_interstitial_unit_id", kInter);
        sdk::settings::SetOverride("ads2_start_unit_id", kStart);
        sdk::settings::SetOverride("ads2_rewarded_unit_id", kReward);
        auto a = std::make_unique<sdk::ads::ScriptedAds>();
        // SetService takes ownership, so this pointer is good until TearDown removes the service.
        ads = a.get();
        sdk::ads::SetService(std::move(a));
    }
    void TearDown() override {
        // The manager goes while the service it uses still exists.
        eng::Engine::Get().Reset();
        sdk::ads::SetService(nullptr);
        ServicesFixture::TearDown();
    }
    AdsManager* Started() {
        auto* m = eng::GameObject::Create("Ads")->AddComponent<AdsManager>();
        Step();
        // The Step before this lets the component start and ask for initialisation; the one after
        // handles the answer.
        ads->FinishInitialization();
        Step();
        return m;
    }
    sdk::ads::ScriptedAds* ads = nullptr;
};
}  // namespace

TEST_F(AdsManagerTest, TheSplashSceneShowsTheStartAdThenMovesToTheNextScene) {
    // Scene registration lasts for the process, so a repeated run must not do it twice. The order
    // counts as well: the splash scene is number 0 and the empty one number 1, where the manager
    // goes next.
    if (!eng::SceneManager::IsRegistered("SplashScene")) {
        eng::RegisterTemplateScene("SplashScene", "scenes/SplashScene.json");
        eng::SceneManager::Register("AfterSplash", [](eng::Scene&) {});
    }
    ASSERT_EQ(eng::SceneManager::NameOf(0), "SplashScene");
    eng::SceneManager::LoadScene("SplashScene");
    Step();
    Step();
    ASSERT_TRUE(AdsManager::Instance());
    ads->FinishInitialization();
    Run(1.1f);
    EXPECT_EQ(ads->Count("load interstitial " + kStart), 1);
    EXPECT_EQ(ads->Count("load interstitial " + kInter), 0);  // only the start ad until one closes
    ads->Loaded(Format::Interstitial, kStart);
    Step();
    EXPECT_EQ(ads->Count("show interstitial " + kStart), 1);
    ads->Hidden(Format::Interstitial, kStart);
    Step();
    Step();
    EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), eng::SceneManager::NameOf(1));
    ASSERT_TRUE(AdsManager::Instance());  // it lives on across the scene change
    Run(1.1f);
    EXPECT_EQ(ads->Count("load interstitial " + kInter), 1);
}

TEST_F(AdsManagerTest, AnInterstitialRequestRespectsTheGateUnlessToldNotTo) {
    AdsManager* m = Started();
    ads->Loaded(Format::Interstitial, kInter);
    m->SetAdsInterval();
    eng::LogCapture cap;
    int done = 0;
    m->ShowAdUnit([&] { ++done; }, "level_end");
    // A refused request still runs its callback at once, so the game carries on.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(cap.Contains("miss time"));
    // The last argument skips the gate. The ad is on screen now, so done stays at 1 until Hidden.
    m->ShowAdUnit([&] { ++done; }, "level_end", true);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ads->Count("show interstitial " + kInter), 1);
    ads->Hidden(Format::Interstitial, kInter);
    Step();
    EXPECT_EQ(done, 2);
    // Closing the ad starts a new interval: still shut after 19.9 seconds, open after 20.1.
    EXPECT_FALSE(m->doneAdsInterval);
    Run(19.9f);  // no configuration component: the default 20 s interval
    EXPECT_FALSE(m->doneAdsInterval);
    Run(0.2f);
    EXPECT_TRUE(m->doneAdsInterval);
}

TEST_F(AdsManagerTest, ARewardedRequestWithNoAdShowsTheToastAndDoesNotCarryOn) {
    AdsManager* m = Started();
    eng::LogCapture cap;
    int done = 0;
    m->ShowRewardVideo([&] { ++done; }, "bonus");
    // Unlike a refused interstitial, this does not run the callback: it would hand out a bonus
    // nobody earned.
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(cap.Contains("No internet connection!"));
    // These go straight to the analytics service, ready or not.
    EXPECT_EQ(Names(), (std::vector<std::string>{"RewardedVideoAdNotReady_InternetReady", "RewardedVideoAdNotReady"}));

    ads->Loaded(Format::Rewarded, kReward);
    m->ShowRewardVideo([&] { ++done; }, "bonus");
    ads->Rewarded(kReward);
    // Two notices for one show must grant a single reward.
    ads->Rewarded(kReward);
    Run(0.4f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(m->doneAdsInterval);
}

TEST_F(AdsManagerTest, PlayTimeAddsOnlyWhatPassedSinceTheLastSave) {
    ReadyTracker();
    AdsManager* m = Started();
    Run(10);
    eng::Engine::Get().NotifyPause(true);
    eng::Engine::Get().NotifyPause(false);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("time"), 10);
    Run(15);
    eng::Engine::Get().NotifyPause(true);
    // The second pause adds the 15 seconds since the first, 10 + 15 = 25; adding the whole session
    // again would give 35.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("time"), 25);
    EXPECT_EQ(m->timePlay, 25);
    EXPECT_EQ(Names(), (std::vector<std::string>{"property:time_play=10", "property:time_play=25"}));
}
