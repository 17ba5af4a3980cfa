// The interstitial asked for when the game moves to another level, through the real ad
// manager on a scripted ad service with no start delay or interval to wait for: which level
// changes ask, and what the forced-ad event says about each.
#include "engine/persist/DataDirectory.h"
#include "engine/system/Application.h"
#include "game/GameFixture.h"
#include "sdk/ads/ScriptedAds.h"
#include "sdk/settings/ServiceSettings.h"
#include "shared/GameContext.h"
#include "support/RecordedEvents.h"
#include "support/ScriptedAds.h"

namespace gametest {
namespace {

using sdk::ads::Format;
const std::string kInter = "0123456789abcdef";

class LevelChangeAds : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        DataDirectory::Set(dir.path);
        ads = testsupport::UseScriptedAds("ad_interstitial_unit_id", kInter);
        events.emplace();
        RemoteConfig::values().interstitialAds_StartDelay = 0;
        RemoteConfig::values().interstitialAds_Interval = 0;
        RemoteConfig::values().forceAds_LevelStart = 3;
        // The tracker parses the string again when it starts.
        RemoteConfig::values().levelRateData = "5";
        AdvertiseManager::Instance();
        Build(Scenes22(), Positions22());
        StartGame(1);
        FinishLoadingBar();
        ASSERT_GT(FramesUntilLoaded(), 0);
        ads->FinishInitialization();
        Frames(3);
        events->Clear();
    }
    void TearDown() override {
        events.reset();
        Engine::Get().Reset();
        sdk::ads::SetService(nullptr);
        sdk::settings::ClearOverrides();
        Application::SetInternetReachableOverride(std::nullopt);
        DataDirectory::Set("");
        GameFixture::TearDown();
    }
    // Plays `level` to its win and presses on: whether an interstitial was shown.
    bool WinAndMoveOn(int level) {
        UserData::current()->level = level;
        game->ReloadLevel();
        if (FramesUntilLoaded() < 0) return false;
        WinLevel();
        ads->Loaded(Format::Interstitial, kInter);
        Frames(2);
        const int before = ads->Count("show interstitial " + kInter);
        game->NextLevel();
        const bool shown = ads->Count("show interstitial " + kInter) > before;
        if (shown) {
            ads->Displayed(Format::Interstitial, kInter);
            ads->Hidden(Format::Interstitial, kInter);
        }
        Frames(3);
        return shown;
    }
    std::vector<std::string> ForcedAds() const {
        return events->Of("ad_status", {"action_name", "status_Ad_position", "status_result", "level_playing"});
    }

    sdk::ads::ScriptedAds* ads = nullptr;
    std::optional<RecordedEvents> events;
};

TEST_F(LevelChangeAds, NoneBelowTheStartNorAtARateLevelNorRightAfterOne) {
    struct Case {
        int won;
        bool shown;
    };
    // The rule reads the level moved to: 5 is a rate level, so neither 5 nor 6 asks.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{4, false}, Case{5, false}, Case{6, true}})
        EXPECT_EQ(WinAndMoveOn(c.won), c.shown) << "after winning " << c.won;
    EXPECT_EQ(ForcedAds(), (std::vector<std::string>{"_force_ads win _succeed 3", "_force_ads win _succeed 7"}));
}

TEST_F(LevelChangeAds, TheEventTellsAGridChoiceFromTheNextButtonAndAMissingAd) {
    // A level chosen in a grid mid-level.
    GameContext::Active().Get<AppTempData>().loadlevel_position_forced_ads = "select";
    UserData::current()->level = 9;
    ads->Loaded(Format::Interstitial, kInter);
    Frames(2);
    game->NextLevel();
    ads->Displayed(Format::Interstitial, kInter);
    ads->Hidden(Format::Interstitial, kInter);
    ASSERT_GT(FramesUntilLoaded(), 0);
    Frames(3);  // the interval (none here) has passed
    // The next button, with no interstitial loaded.
    GameContext::Active().Get<AppTempData>().loadlevel_position_forced_ads = "win";
    WinLevel();
    game->NextLevel();
    Frames(3);
    EXPECT_EQ(ForcedAds(), (std::vector<std::string>{"_force_ads select _succeed 9", "_force_ads win _fail 10"}));
}

}  // namespace
}  // namespace gametest
