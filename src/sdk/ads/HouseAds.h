// HouseAds: the desktop ad backend. Its ads are the game's own cross-promotion cards
// (content/ads/house_ads.json), drawn in the game window by HouseAdOverlay.
//
// Loads finish after "ads_latency" seconds (default 1) on the backend's thread and fill
// with probability "ads_fill" (0..1, default 1); "ads_failure" = load makes every load
// fail, = display makes every show fail; "ads_countdown" is the wait before an ad can be
// closed (default 3 s) and "ads_rewarded_length" how long a rewarded video runs (default
// 5 s). "ads_seed" fixes the fill draws. The SDK key must be set before InitializeSdk,
// which finishes after a short delay. Notifications come from the backend's thread; the
// overlay's own reports (displayed, clicked, reward, closed) are handed to that thread too.
// Trap: with Options::manualWorker no thread runs; tests move its clock (worker()).
#pragma once

#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "sdk/ads/AdService.h"
#include "sdk/core/Worker.h"

namespace sdk::ads {

enum class AdFormat { Interstitial, Rewarded, Banner };

// One cross-promotion picture set of the catalogue.
struct Creative {
    std::string id;
    std::string title;
    std::string tagline;
    std::string card;    // content path of the full-screen picture
    std::string banner;  // content path of the strip picture
};
// The catalogue; a missing or malformed file gives one error line and one plain card.
std::vector<Creative> LoadCreatives(const std::string& contentPath = "ads/house_ads.json");

class HouseAds : public IAdService {
public:
    enum class Failure { None, Load, Display };
    struct Options {
        double fill = 1;
        double latency = 1;
        Failure failure = Failure::None;
        double countdown = 3;
        double rewardedLength = 5;
        uint64_t seed = 0;  // 0: a random seed
        bool manualWorker = false;
        double initDelay = 0.2;
    };
    static Options OptionsFromSettings();

    HouseAds();
    explicit HouseAds(Options options, std::vector<Creative> creatives = LoadCreatives());

    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override;
    void LoadInterstitial(const std::string& unit) override { Load(AdFormat::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const override { return Ready(AdFormat::Interstitial, unit); }
    void ShowInterstitial(const std::string& unit) override { Show(AdFormat::Interstitial, unit); }
    void LoadRewardedAd(const std::string& unit) override { Load(AdFormat::Rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) const override { return Ready(AdFormat::Rewarded, unit); }
    void ShowRewardedAd(const std::string& unit) override { Show(AdFormat::Rewarded, unit); }
    void CreateBanner(const std::string& unit, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& unit, eng::Rgba color) override;
    void SetBannerWidth(const std::string& unit, float pixels) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;

    // What the overlay draws for the banner (main loop).
    struct BannerState {
        bool loaded = false;
        bool visible = false;
        std::string unit;
        Creative creative;
        eng::Rgba background{0, 0, 0, 1};
        float widthPixels = 0;  // 0: the screen's width
    };
    BannerState Banner() const;
    const Options& options() const { return options_; }
    Worker& worker() { return worker_; }

    // Reports of the overlay (main loop), passed on from the backend's thread.
    void ReportDisplayed(AdFormat f, const std::string& unit, const Creative& c);
    void ReportClicked(AdFormat f, const std::string& unit, const Creative& c);
    void ReportReward(const std::string& unit, const Creative& c);
    void ReportClosed(AdFormat f, const std::string& unit, const Creative& c);

private:
    void Load(AdFormat f, const std::string& unit);
    bool Ready(AdFormat f, const std::string& unit) const;
    void Show(AdFormat f, const std::string& unit);
    FullScreenEvents& Events(AdFormat f) { return f == AdFormat::Interstitial ? interstitial : rewarded; }
    bool DrawFill();
    Creative PickCreative();

    Options options_;
    std::vector<Creative> creatives_;
    mutable std::mutex mutex_;
    std::string key_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::map<std::pair<AdFormat, std::string>, Creative> loaded_;
    BannerState banner_;
    std::mt19937_64 random_;
    size_t nextCreative_ = 0;
    Worker worker_;  // last: stopped before the state it uses goes
};

}  // namespace sdk::ads
