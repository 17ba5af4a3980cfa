// The hint paid for through the real ad manager, its scripted ad service and the tracker:
// one watched hint ad counts twice in the record, and each milestone is sent once.
#include "engine/persist/DataDirectory.h"
#include "engine/system/Application.h"
#include "game/GameFixture.h"
#include "sdk/ads/ScriptedAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/core/Dependencies.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/CallBackMainThreadBack.h"
#include "services/TrackerController.h"
#include "support/ScriptedAds.h"

namespace gametest {
namespace {

using sdk::ads::Format;
// The same id goes into the settings override and into the scripted ad events, so that the events
// match the unit the manager was given.
const std::string kReward = "fedcba9876543210";

class HintAd : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        DataDirectory::Set(dir.path);
        ads = testsupport::UseScriptedAds("ad_rewarded_unit_id", kReward);
        sdk::PinDependencyStatus(sdk::DependencyStatus::Available);
        auto rec = std::make_unique<sdk::analytics::RecordingAnalytics>();
        analytics = rec.get();
        sdk::analytics::SetService(std::move(rec));
        sdk::attribution::SetService(std::make_unique<sdk::attribution::RecordingAttribution>());
        CallBackMainThreadBack::InstallFrameHook();
        GameObject::Create("Tracker")->AddComponent<TrackerController>();
        AdvertiseManager::Instance();
        Build(Scenes22(), Positions22(), 2);
        StartGame(1);
        FinishLoadingBar();
        ASSERT_GT(FramesUntilLoaded(), 0);
        ads->FinishInitialization();
        Frames(3);
    }
    void TearDown() override {
        Engine::Get().Reset();
        sdk::ads::SetService(nullptr);
        sdk::analytics::SetService(nullptr);
        sdk::attribution::SetService(nullptr);
        sdk::PinDependencyStatus(std::nullopt);
        sdk::settings::ClearOverrides();
        Application::SetInternetReachableOverride(std::nullopt);
        DataDirectory::Set("");
        GameFixture::TearDown();
    }
    // The player presses the hint button and watches the whole video.
    void WatchHintAd() {
        ads->Loaded(Format::Rewarded, kReward);
        Frames(2);
        game->HintButton();
        ads->Displayed(Format::Rewarded, kReward);
        ads->Rewarded(kReward);
        ads->Hidden(Format::Rewarded, kReward);
        Frames(30);  // the reward reaches the game 0.25 s later
    }
    int Sent(const std::string& name) const {
        int n = 0;
        for (const auto& r : analytics->records) n += r.name == name;
        return n;
    }

    sdk::ads::ScriptedAds* ads = nullptr;
    sdk::analytics::RecordingAnalytics* analytics = nullptr;
};

// The ad manager counts a watched ad and the granted hint counts it again: 2 per hint ad.
// The seven-ads event goes out from whichever increment makes the count 7: the hint's own
// (after its success event) or the manager's (before it, at the reward).
TEST_F(HintAd, AHintAdCountsTwiceAndTheSeventhIsSentByTheIncrementThatMakesIt) {
    TempData& t = UserData::current()->tempData;
    // The hint's success event and the seven-ads event, in the order they were sent.
    auto order = [this] {
        std::vector<std::string> out;
        for (const auto& r : analytics->records) {
            if (r.name == "Feature_7RewardedAds") out.push_back("7ads");
            if (r.name != "ad_status") continue;
            for (const auto& p : r.parameters)
                if (p.name == "status_Ad_position" && p.value == "hint") out.push_back("hint");
        }
        return out;
    };
    struct Case {
        int hintsBefore, adsBefore, adsAfter;
        std::vector<std::string> order;
        int fiveHints;
    };
    const Case cases[] = {
        {4, 5, 7, {"hint", "7ads"}, 1},                  // the hint's increment makes it 7
        {5, 6, 8, {"hint", "7ads", "7ads", "hint"}, 1},  // the manager's does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adsBefore);
        if (&c != cases) game->OnStageCompleted();  // the second stage, a second hint
        t.useHintCount = c.hintsBefore;
        t.rewardedAdsCount = c.adsBefore;
        WatchHintAd();
        ASSERT_TRUE(game->hintActive());
        EXPECT_EQ(t.useHintCount, c.hintsBefore + 1);
        EXPECT_EQ(t.rewardedAdsCount, c.adsAfter);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(Sent("Feature_RewardedHint5"), c.fiveHints);
    }
}

TEST_F(HintAd, AVideoClosedEarlyGrantsNothingAndNoAdShowsTheWarning) {
    ads->Loaded(Format::Rewarded, kReward);
    Frames(2);
    game->HintButton();
    ads->Displayed(Format::Rewarded, kReward);
    ads->Hidden(Format::Rewarded, kReward);
    Frames(30);
    EXPECT_FALSE(game->hintActive());
    EXPECT_EQ(UserData::current()->tempData.useHintCount, 0);
    EXPECT_NE(hud->calls.back(), "warning");
    game->HintButton();  // nothing loaded any more
    EXPECT_EQ(hud->calls.back(), "warning");
    EXPECT_FALSE(game->hintActive());
}

}  // namespace
}  // namespace gametest
