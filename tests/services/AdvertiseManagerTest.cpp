/*
 * Runs AdvertiseManager against a scripted ad service in stepped time. A notice sent by the test
 * waits for the next frame, where the manager runs the caller's callbacks, asks for further loads
 * and updates the counters in UserData. doneAdsInterval is the gate for interstitials: it opens 25
 * seconds after the start, shuts when an interstitial is shown or a reward earned, and opens again
 * 20 seconds after the close, display failure or reward. Tests walk up to such limits and just
 * past them, and log holds the callbacks in the order they ran.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "sdk/ads/ScriptedAds.h"
#include "services/AdvertiseManager.h"

using namespace scr;
using sdk::ads::Format;

namespace {
const std::string kKey(86, 'k');
const std::string kInter = "0123456789abcdef";
const std::string kReward = "fedcba9876543210";
const std::string kBanner = "00000000000000aa";

class AdvertiseManagerTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        sdk::settings::SetOverride("ad_sdk_key", kKey);
        sdk::settings::SetOverride("ad_interstitial_unit_id", kInter);
        sdk::settings::SetOverride("ad_rewarded_unit_id", kReward);
        sdk::settings::SetOverride("ad_banner_unit_id", kBanner);
        auto a = std::make_unique<sdk::ads::ScriptedAds>();
        ads = a.get();
        sdk::ads::SetService(std::move(a));
    }
    void TearDown() override {
        // Callbacks the manager may still hold capture the fixture, so the manager goes first,
        // while service and fixture are both alive.
        eng::Engine::Get().Reset();
        sdk::ads::SetService(nullptr);
        ServicesFixture::TearDown();
    }
    // The manager started, the service initialised, both placements asked to load.
    AdvertiseManager* Started() {
        AdvertiseManager* m = AdvertiseManager::Instance();
        Step();
        // Starting is what passes the key and initialises the service, so a Step must come before
        // this; the Step after it handles the answer by asking for the loads.
        ads->FinishInitialization();
        Step();
        return m;
    }
    // Past the start delay with both ads loaded.
    AdvertiseManager* Open() {
        AdvertiseManager* m = Started();
        ads->Loaded(Format::Interstitial, kInter);
        ads->Loaded(Format::Rewarded, kReward);
        Run(25.05f);
        EXPECT_TRUE(m->doneAdsInterval);
        return m;
    }
    // Keeps the pointer, not a copy of the text, so pass string literals.
    std::function<void()> Note(const char* what) {
        return [this, what] { log.push_back(what); };
    }
    sdk::ads::ScriptedAds* ads = nullptr;
    std::vector<std::string> log;
};
}  // namespace

TEST_F(AdvertiseManagerTest, StartsTheServiceInOrderAndLoadsBothPlacements) {
    Started();
    EXPECT_EQ(ads->sdkKey, kKey);
    ASSERT_GE(ads->calls.size(), 4u);
    EXPECT_EQ(ads->calls[0], "key");
    EXPECT_EQ(ads->calls[1], "initialize");
    EXPECT_EQ(ads->calls[2], "load interstitial " + kInter);
    EXPECT_EQ(ads->calls[3], "load rewarded " + kReward);
}

TEST_F(AdvertiseManagerTest, DuringTheStartDelayARequestOnlyCloses) {
    AdvertiseManager* m = Started();
    ads->Loaded(Format::Interstitial, kInter);
    // An ad is loaded, so the gate alone holds it back. At 24.9 seconds neither succeeded nor
    // failed runs, just closed; at 25.1 the same request shows the ad.
    Run(24.9f);
    m->ShowInterstitialAd(Note("closed"), Note("succeeded"), Note("failed"));
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
    EXPECT_EQ(ads->Count("show interstitial " + kInter), 0);
    Run(0.2f);
    m->ShowInterstitialAd(Note("closed"), Note("succeeded"), Note("failed"));
    EXPECT_EQ(ads->Count("show interstitial " + kInter), 1);
}

TEST_F(AdvertiseManagerTest, NoAdReadyRunsFailedThenClosedAtOnce) {
    AdvertiseManager* m = Started();
    // The gate is open but no Loaded was sent, so there is nothing to show. A caller that carries
    // on from closed still gets it, after failed.
    Run(25.05f);
    m->ShowInterstitialAd(Note("closed"), Note("succeeded"), Note("failed"));
    EXPECT_EQ(log, (std::vector<std::string>{"failed", "closed"}));
    m->ShowRewardedAd(Note("reward"), Note("reward failed"));
    EXPECT_EQ(log.back(), "reward failed");
}

TEST_F(AdvertiseManagerTest, AShownInterstitialSucceedsOnScreenClosesWhenHiddenAndHoldsTheGate) {
    AdvertiseManager* m = Open();
    m->ShowInterstitialAd(Note("closed"), Note("succeeded"), Note("failed"));
    // The gate shuts on the request itself, before the ad is reported on screen, so a second
    // request cannot get in between.
    EXPECT_FALSE(m->doneAdsInterval);
    ads->Displayed(Format::Interstitial, kInter);
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"succeeded"});
    ads->Hidden(Format::Interstitial, kInter);
    ads->Hidden(Format::Interstitial, kInter);  // a stray second notice runs nothing
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"succeeded", "closed"}));
    // One load at the start, then two more by the time both Hidden notices are handled.
    EXPECT_EQ(ads->Count("load interstitial " + kInter), 3);
    ads->Loaded(Format::Interstitial, kInter);
    // 19.8 seconds after the close a loaded ad is still held back; 0.3 more makes 20.1 and opens
    // the gate.
    Run(19.8f);
    log.clear();
    m->ShowInterstitialAd(Note("closed"), Note("succeeded"), Note("failed"));
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
    Run(0.3f);
    EXPECT_TRUE(m->doneAdsInterval);
}

TEST_F(AdvertiseManagerTest, ADisplayFailureRunsFailedThenClosedAndStartsTheInterval) {
    AdvertiseManager* m = Open();
    m->ShowInterstitialAd(Note("closed"), Note("succeeded"), Note("failed"));
    ads->DisplayFailed(Format::Interstitial, kInter);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"failed", "closed"}));
    EXPECT_FALSE(m->doneAdsInterval);
    // No Hidden comes after this display failure, so the failure itself has to start the 20 second
    // wait.
    Run(20.05f);
    EXPECT_TRUE(m->doneAdsInterval);
}

TEST_F(AdvertiseManagerTest, ARewardIsGrantedOnceAQuarterSecondLaterAndHoldsInterstitialsBack) {
    AdvertiseManager* m = Open();
    m->ShowRewardedAd(Note("reward"), Note("reward failed"));
    ads->Displayed(Format::Rewarded, kReward);
    ads->Rewarded(kReward);
    Step();
    EXPECT_FALSE(m->doneAdsInterval);  // a full interval even though the gate was open
    // 0.2 seconds is short of the 0.25 delay, and the next 0.1 takes it past.
    Run(0.2f);
    EXPECT_TRUE(log.empty()) << "not before a quarter second";
    Run(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"reward"});
    ads->Hidden(Format::Rewarded, kReward);
    ads->Rewarded(kReward);  // a stray later reward grants nothing again
    Run(0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"reward"});
    // Both Rewarded notices are counted, although the second granted nothing.
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, 2);
}

TEST_F(AdvertiseManagerTest, ARewardedAdClosedEarlyGrantsNothingAndOneThatFailsToShowWarns) {
    AdvertiseManager* m = Open();
    m->ShowRewardedAd(Note("reward"), Note("reward failed"));
    ads->Hidden(Format::Rewarded, kReward);
    Run(1);
    ads->Rewarded(kReward);  // a stray notice after the close grants nothing either
    Run(1);
    // Closing early runs neither callback: it is not reported as a failure.
    EXPECT_TRUE(log.empty());
    ads->Loaded(Format::Rewarded, kReward);
    Step();
    m->ShowRewardedAd(Note("reward"), Note("reward failed"));
    ads->DisplayFailed(Format::Rewarded, kReward);
    Run(1);
    EXPECT_EQ(log, std::vector<std::string>{"reward failed"});
}

TEST_F(AdvertiseManagerTest, OnlyTheLatestWaitOpensTheGate) {
    AdvertiseManager* m = Open();
    // Counting from here, this wait ends at 20. The reward at 15 starts one that ends at 35, so
    // the gate is shut at 20.1 and open at 35.1.
    m->SetAdsInterval();
    Run(15);
    ads->Rewarded(kReward);  // a newer 20 s wait
    Run(5.1f);
    EXPECT_FALSE(m->doneAdsInterval);  // the first wait has ended, but it is not the latest
    Run(15);
    EXPECT_TRUE(m->doneAdsInterval);
}

TEST_F(AdvertiseManagerTest, FailedLoadsAreRetriedAfterDoublingDelaysUpToAMinute) {
    struct Case {
        Format format;
        std::string unit, load;
        int AdvertiseManager::*attempts;
    };
    const Case cases[] = {
        {Format::Interstitial, kInter, "load interstitial " + kInter, &AdvertiseManager::interstitialRetryAttempt},
        {Format::Rewarded, kReward, "load rewarded " + kReward, &AdvertiseManager::rewardedRetryAttempt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        Restart();
        AdvertiseManager* m = Started();
        // The delay is 2 to the power of the failures so far, with the power held at 6: the first
        // failure waits 2 seconds, the sixth 64, and the seventh 64 again though the counter says
        // 7.
        const float expected[] = {2, 4, 8, 16, 32, 64, 64};
        for (float delay : expected) {
            const int before = ads->Count(c.load);
            ads->LoadFailed(c.format, c.unit);
            // Handles the failure notice while using up hardly any time, so the wait below is
            // measured from here.
            Step(0.01f);
            Run(delay - 0.1f);
            EXPECT_EQ(ads->Count(c.load), before) << delay;
            Run(0.2f);
            EXPECT_EQ(ads->Count(c.load), before + 1) << delay;
        }
        EXPECT_EQ(m->*c.attempts, 7);
        // A successful load puts the counter back to 0, so the delays start over.
        ads->Loaded(c.format, c.unit);
        Step();
        EXPECT_EQ(m->*c.attempts, 0);
    }
    EXPECT_EQ(AdvertiseManager::RetryDelay(0), 1.0f);
}

TEST_F(AdvertiseManagerTest, TheFirstTenInterstitialsOfTheFirstRunAndDaySendCounterEvents) {
    struct Case {
        int session, day, shown;
        std::vector<std::string> sent;
    };
    std::vector<std::string> both;
    for (int n = 1; n <= 10; ++n) {
        both.push_back("session1_fullads_" + std::to_string(n));
        both.push_back("day1_fullads_" + std::to_string(n));
    }
    // Eleven ads but ten pairs of events: the eleventh is counted and sends nothing. The other two
    // cases keep the session and day conditions apart.
    const Case cases[] = {{1, 1, 11, both},
                          {1, 2, 2, {"session1_fullads_1", "session1_fullads_2"}},
                          {2, 1, 2, {"day1_fullads_1", "day1_fullads_2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("session " + std::to_string(c.session) + ", day " + std::to_string(c.day));
        Restart();
        UserData::current()->tempData.session = c.session;
        UserData::current()->tempData.activeDay = c.day;
        ReadyTracker();
        AdvertiseManager* m = Open();
        for (int i = 0; i < c.shown; ++i) {
            ads->Loaded(Format::Interstitial, kInter);
            // Waits out the 20 seconds that began when the last ad was hidden; otherwise the
            // request would be refused.
            Run(20.1f);
            m->ShowInterstitialAd(nullptr, nullptr, nullptr);
            // The count goes up on this notice, not on the request.
            ads->Hidden(Format::Interstitial, kInter);
            Step();
        }
        EXPECT_EQ(UserData::current()->tempData.fullAdsCount, c.shown);
        EXPECT_EQ(Names(), c.sent);
    }
}

TEST_F(AdvertiseManagerTest, TheBannerComesASecondAfterInitialisationAndToggles) {
    AdvertiseManager* m = Started();
    Run(0.9f);
    EXPECT_EQ(ads->Count("create banner " + kBanner), 0);
    Run(0.15f);
    EXPECT_EQ(ads->Count("create banner " + kBanner), 1);
    EXPECT_EQ(ads->Count("banner colour " + kBanner + " black"), 1);
    EXPECT_EQ(ads->calls.back(), "show banner " + kBanner);
    // The show made by the manager itself does not count as a toggle, so the first toggle shows
    // again and the second hides.
    m->ToggleBannerVisibility();
    EXPECT_EQ(ads->calls.back(), "show banner " + kBanner);
    m->ToggleBannerVisibility();
    EXPECT_EQ(ads->calls.back(), "hide banner " + kBanner);
}

TEST_F(AdvertiseManagerTest, AWrongKeyKeepsTheServiceOffWithOneLineThatHidesTheValue) {
    // Set before Started, because the manager checks the key as it starts.
    sdk::settings::SetOverride("ad_sdk_key", "short-key-value");
    eng::LogCapture cap;
    AdvertiseManager* m = Started();
    EXPECT_EQ(ads->Count("initialize"), 0);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("ad_sdk_key"));
    EXPECT_FALSE(cap.Contains("short-key-value"));
    Run(25.1f);
    m->ShowRewardedAd(Note("reward"), Note("reward failed"));
    // With the service off, a request still ends in its failure callback.
    EXPECT_EQ(log, std::vector<std::string>{"reward failed"});
}

TEST_F(AdvertiseManagerTest, AnotherPlacementsNoticesAreNotCountedHere) {
    AdvertiseManager* m = Open();
    m->ShowInterstitialAd(Note("closed"), nullptr, nullptr);
    // Right format, other unit: the manager has to compare the id, or closed would run and the
    // count would become 1.
    ads->Hidden(Format::Interstitial, "1111111111111111");
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(UserData::current()->tempData.fullAdsCount, 0);
}

TEST_F(AdvertiseManagerTest, TheRewardThatMakesSevenSendsTheMilestoneAndTheFirstTenTheCounters) {
    UserData::current()->tempData.session = 1;
    UserData::current()->tempData.activeDay = 2;
    // Starting from 5, six rewards make 6 to 11. Day 2 keeps the day counters out; the seventh
    // sends the milestone before its own counter, and the eleventh sends nothing.
    UserData::current()->tempData.rewardedAdsCount = 5;
    ReadyTracker();
    AdvertiseManager* m = Open();
    for (int i = 0; i < 6; ++i) {
        ads->Loaded(Format::Rewarded, kReward);
        m->ShowRewardedAd(nullptr, nullptr);
        ads->Rewarded(kReward);
        ads->Hidden(Format::Rewarded, kReward);
        Run(0.3f);
    }
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"session1_rewardads_6", "Feature_7RewardedAds", "session1_rewardads_7",
                                        "session1_rewardads_8", "session1_rewardads_9", "session1_rewardads_10"}));
}

// A real service calls back on a thread of its own: nothing of the game runs there, each
// notice waits for the main loop's next pass.
TEST_F(AdvertiseManagerTest, NoticesFromTheServicesThreadAreHandledOnTheMainThreadsNextFrame) {
    AdvertiseManager* m = AdvertiseManager::Instance();
    Step();
    // join makes sure the notice has been given before the next check, so a count of 0 shows it is
    // waiting for a frame, not merely late.
    std::thread([this] { ads->FinishInitialization(); }).join();
    EXPECT_EQ(ads->Count("load interstitial " + kInter), 0);
    Step();
    EXPECT_EQ(ads->Count("load interstitial " + kInter), 1);

    ads->Loaded(Format::Interstitial, kInter);
    Run(25.05f);
    // A default id matches no running thread, so the last check also fails if the callback never
    // ran.
    std::thread::id ranOn;
    m->ShowInterstitialAd(
        nullptr,
        [&] {
            ranOn = std::this_thread::get_id();
            log.push_back("succeeded");
        },
        nullptr);
    std::thread([this] { ads->Displayed(Format::Interstitial, kInter); }).join();
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"succeeded"});
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
