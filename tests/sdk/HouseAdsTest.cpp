/*
 * Plays the house-ad backend and its overlay against two clocks moved by hand. At sets the backend
 * worker's time, on which initialisation and loads finish; Frames steps the engine, on which
 * countdowns, videos and the card advance, and then runs what the worker has due. The fixture's
 * callbacks append a word to log for the notices they hear, and tests compare that list to check
 * both what was reported and in which order.
 */
#include <gtest/gtest.h>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "sdk/ads/HouseAds.h"

using namespace sdk::ads;

namespace {
const std::string kUnit = "0123456789abcdef";

struct WorldProbe : eng::Component, eng::IPointerDownHandler {
    int downs = 0;
    void OnPointerDown(const eng::PointerEventData&) override { ++downs; }
};

// The game behind the card: answers the back key as the HUD does.
struct BackKeyProbe : eng::Component {
    int taken = 0;
    // The bool adds 0 or 1, so the count stays put in frames where the card has already taken the
    // key.
    void Update() override { taken += eng::Input::TakeKeyDown(eng::KeyCode::Back); }
};

class HouseAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        eng::gfx::Init();
        eng::ui::Init();
        eng::Engine::Get().Reset();
        // The pointer test relies on this size: (270, 480) is its centre, and (10, 10) and (530,
        // 950) lie just inside opposite corners.
        eng::Graphics::SetScreenSize(540, 960);
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        eng::ui::Shutdown();
        // The callbacks added in Make hold this, so the service has to go before the fixture does.
        SetService(nullptr);
    }
    // A house-ad backend in use, driven by hand, already initialised.
    HouseAds& Make(HouseAds::Options o) {
        o.manualWorker = true;
        o.seed = 7;
        auto a = std::make_unique<HouseAds>(o);
        // The reference is taken before the move and stays good until another SetService call
        // replaces the backend.
        HouseAds& ads = *a;
        SetService(std::move(a));
        // Load notices are logged for interstitials alone, which is why the rewarded test's lists
        // begin with "displayed".
        ads.interstitial.onLoaded.Add([this](const std::string&, const AdInfo&) { log.push_back("loaded"); });
        ads.interstitial.onLoadFailed.Add(
            [this](const std::string&, const ErrorInfo& e) { log.push_back("load failed " + std::to_string(e.code)); });
        for (auto* f : {&ads.interstitial, &ads.rewarded}) {
            f->onDisplayed.Add([this](const std::string&, const AdInfo&) { log.push_back("displayed"); });
            f->onDisplayFailed.Add(
                [this](const std::string&, const ErrorInfo&, const AdInfo&) { log.push_back("display failed"); });
            f->onHidden.Add([this](const std::string&, const AdInfo&) { log.push_back("hidden"); });
            f->onClicked.Add([this](const std::string&, const AdInfo&) { log.push_back("clicked"); });
        }
        ads.rewarded.onReceivedReward.Add(
            [this](const std::string&, const Reward&, const AdInfo&) { log.push_back("reward"); });
        ads.SetSdkKey(std::string(86, 'k'));
        ads.InitializeSdk();
        // Leaves the worker's clock at 1, so a load asked for straight after Make is due at 1 plus
        // the latency.
        At(ads, 1);
        EXPECT_TRUE(ads.IsInitialized());
        return ads;
    }
    void At(HouseAds& ads, double t) {
        ads.worker().SetManualNow(t);
        ads.worker().RunDue();
    }
    // Frames of real time for the overlay, then whatever its reports queued.
    void Frames(HouseAds& ads, float seconds) {
        // The small margin stops rounding in t from adding a frame: 0.1 seconds gives two steps of
        // 0.05, and 2.9 gives 58. The worker's clock stands still meanwhile, so Frames alone does
        // not complete a delayed load.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) eng::Engine::Get().Step(0.05f);
        ads.worker().RunDue();
    }
    std::vector<std::string> log;
};
}  // namespace

TEST_F(HouseAdsTest, LoadsFinishAfterTheLatencyAndFillAsSet) {
    HouseAds::Options o;
    o.latency = 2;
    HouseAds& ads = Make(o);
    ads.LoadInterstitial(kUnit);
    // Asked for at 1 with a latency of 2, the load is due at 3: not yet at 2.9, done at 3.1.
    At(ads, 2.9);
    EXPECT_FALSE(ads.IsInterstitialReady(kUnit));
    At(ads, 3.1);
    EXPECT_TRUE(ads.IsInterstitialReady(kUnit));
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    EXPECT_EQ(log, std::vector<std::string>{"loaded"});
}

TEST_F(HouseAdsTest, NoFillAndForcedFailuresReportTheirKind) {
    struct Case {
        double fill;
        HouseAds::Failure failure;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {0, HouseAds::Failure::None, {"load failed 204"}},
        {1, HouseAds::Failure::Load, {"load failed -1009"}},
        {1, HouseAds::Failure::Display, {"loaded", "display failed"}},
    };
    for (const auto& c : cases) {
        // Each case gets a new backend from Make but writes to the same log, so the last case's
        // words must go first.
        log.clear();
        HouseAds::Options o;
        o.fill = c.fill;
        o.failure = c.failure;
        o.latency = 0;
        HouseAds& ads = Make(o);
        ads.LoadInterstitial(kUnit);
        At(ads, 2);
        // The first two cases never become ready and skip the show; the third loads and then fails
        // on display.
        if (ads.IsInterstitialReady(kUnit)) ads.ShowInterstitial(kUnit);
        At(ads, 3);
        EXPECT_EQ(log, c.want);
        EXPECT_FALSE(HouseAdOverlay::Current() && HouseAdOverlay::Current()->cardShowing());
    }
}

TEST_F(HouseAdsTest, AnInterstitialCardClosesOnlyAfterItsCountdownAndTakesEveryPress) {
    HouseAds::Options o;
    o.latency = 0;
    o.countdown = 3;
    HouseAds& ads = Make(o);
    ads.LoadInterstitial(kUnit);
    At(ads, 2);
    ads.ShowInterstitial(kUnit);
    EXPECT_FALSE(ads.IsInterstitialReady(kUnit));  // one load, one show
    HouseAdOverlay* overlay = HouseAdOverlay::Current();
    ASSERT_TRUE(overlay && overlay->cardShowing());

    auto* world = eng::GameObject::Create("World")->AddComponent<WorldProbe>();
    auto& es = eng::EventSystem::Get();
    es.AddWorldReceiver(world);
    for (eng::Vec2 p : {eng::Vec2{10, 10}, eng::Vec2{270, 480}, eng::Vec2{530, 950}}) {
        es.Process(eng::PointerEvent{eng::PointerEventType::Down, -1, p, eng::Vec2(0)});
        es.Process(eng::PointerEvent{eng::PointerEventType::Up, -1, p, eng::Vec2(0)});
    }
    EXPECT_EQ(world->downs, 0);  // the middle tap landed on the picture: a click of the ad

    // Stops 0.1 short of the countdown of 3, so the press is ignored; another 0.2 takes it to 3.1,
    // where the same press works.
    Frames(ads, 2.9f);
    overlay->PressClose();
    EXPECT_TRUE(overlay->cardShowing());
    overlay->PressPicture();
    Frames(ads, 0.2f);
    overlay->PressClose();
    Frames(ads, 0.05f);
    EXPECT_FALSE(overlay->cardShowing());
    // Two clicks: the tap in the middle and PressPicture. The taps near the corners add none.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "displayed", "clicked", "clicked", "hidden"}));
    es.Process(eng::PointerEvent{eng::PointerEventType::Down, -1, {270, 480}, eng::Vec2(0)});
    EXPECT_EQ(world->downs, 1);  // with the card gone the game gets the pointer again
}

TEST_F(HouseAdsTest, TheBackKeyIsTheCardsWhileItShowsAndClosesItOnceItCan) {
    HouseAds::Options o;
    o.latency = 0;
    o.countdown = 3;
    HouseAds& ads = Make(o);
    ads.LoadInterstitial(kUnit);
    At(ads, 2);
    auto* game = eng::GameObject::Create("Game")->AddComponent<BackKeyProbe>();
    ads.ShowInterstitial(kUnit);
    HouseAdOverlay* overlay = HouseAdOverlay::Current();
    ASSERT_TRUE(overlay && overlay->cardShowing());

    eng::Input::QueueKeyDown(eng::KeyCode::Back);
    Frames(ads, 0.1f);
    EXPECT_TRUE(overlay->cardShowing());  // no close button yet: nothing happens
    // The card takes the key even while it cannot close, so the game does not act on it behind the
    // ad.
    EXPECT_EQ(game->taken, 0);

    Frames(ads, 3);
    // Now 3.1 seconds in, past the countdown. The key that closes the card is used up too, so
    // taken stays 0.
    eng::Input::QueueKeyDown(eng::KeyCode::Back);
    Frames(ads, 0.1f);
    EXPECT_FALSE(overlay->cardShowing());
    EXPECT_EQ(game->taken, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "displayed", "hidden"}));

    eng::Input::QueueKeyDown(eng::KeyCode::Back);
    Frames(ads, 0.1f);
    EXPECT_EQ(game->taken, 1);  // the card gone, the game hears the key again
    eng::Input::Clear();
}

TEST_F(HouseAdsTest, ARewardedVideoGrantsOnlyWhenWatchedToTheEnd) {
    HouseAds::Options o;
    o.latency = 0;
    o.countdown = 1;
    o.rewardedLength = 5;
    HouseAds& ads = Make(o);
    ads.LoadRewardedAd(kUnit);
    At(ads, 2);
    ads.ShowRewardedAd(kUnit);
    HouseAdOverlay* overlay = HouseAdOverlay::Current();
    Frames(ads, 2);
    overlay->PressClose();  // closed early
    // Runs past the video's length of 5 to show that no reward arrives late for a video closed
    // after 2.
    Frames(ads, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed", "hidden"}));

    log.clear();
    ads.LoadRewardedAd(kUnit);
    At(ads, 3);
    ads.ShowRewardedAd(kUnit);
    Frames(ads, 4.9f);
    // 4.9 of 5 seconds is 0.98; the tolerance of 0.02 is worth two frames of 0.05.
    EXPECT_NEAR(overlay->progress(), 0.98f, 0.02f);
    Frames(ads, 0.2f);
    overlay->PressClose();
    Frames(ads, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed", "reward", "hidden"}));
}

TEST_F(HouseAdsTest, TheBannerShowsOnceLoadedAndHides) {
    HouseAds::Options o;
    o.latency = 1;
    HouseAds& ads = Make(o);
    ads.CreateBanner(kUnit, BannerPosition::BottomCenter);
    ads.SetBannerBackgroundColor(kUnit, {0, 0, 0, 1});
    // Asked for before the load is done: the request is remembered, and the banner appears once
    // the load, due at 2, has finished.
    ads.ShowBanner(kUnit);
    Frames(ads, 0.1f);
    EXPECT_FALSE(HouseAdOverlay::Current()->bannerShowing());
    At(ads, 2.5);
    Frames(ads, 0.1f);
    EXPECT_TRUE(HouseAdOverlay::Current()->bannerShowing());
    ads.HideBanner(kUnit);
    Frames(ads, 0.1f);
    EXPECT_FALSE(HouseAdOverlay::Current()->bannerShowing());
}

TEST_F(HouseAdsTest, AMalformedCatalogueGivesOneLineAndAPlainCard) {
    eng::LogCapture cap;
    const auto creatives = LoadCreatives("ads/no_such_catalogue.json");
    // A catalogue that cannot be read still gives one creative, so a card has something to show.
    ASSERT_EQ(creatives.size(), 1u);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(LoadCreatives().size(), 2u);
}
