// The ad mediation service: an SDK key, interstitial and rewarded placements (load,
// is-ready, show and their notifications) and a banner.
//
//     auto& ads = sdk::ads::Service();
//     ads.onSdkInitialized.Add([] { ... });
//     ads.interstitial.onLoaded.Add([](const std::string& unit, const sdk::ads::AdInfo&) { ... });
//     ads.SetSdkKey(key);  ads.InitializeSdk();
//     if (ads.IsInterstitialReady(unit)) ads.ShowInterstitial(unit);
//
// As with a phone SDK, notifications arrive on the service's own thread: handlers must
// move their work to the main loop. After every Show exactly one of hidden or display
// failed follows. Is-ready answers false while nothing is loaded or before the service
// is initialised. Calls other than the events' Add and Remove are for the main loop.
// Service() is the house-ad backend (HouseAds.h) until SetService puts another in, such
// as ScriptedAds in tests.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Types.h"
#include "sdk/core/Event.h"

namespace sdk::ads {

struct ErrorInfo {
    int code = 0;
    std::string message;
};
struct AdInfo {
    std::string adUnitId;
    std::string networkName = "house";
    std::string creativeId;
};
struct Reward {
    std::string label = "reward";
    int amount = 1;
};

enum class BannerPosition { BottomCenter };

// The notifications of one full-screen format (interstitial or rewarded).
struct FullScreenEvents {
    Event<std::string, AdInfo> onLoaded;
    Event<std::string, ErrorInfo> onLoadFailed;
    Event<std::string, AdInfo> onDisplayed;
    Event<std::string, ErrorInfo, AdInfo> onDisplayFailed;
    Event<std::string, AdInfo> onHidden;
    Event<std::string, AdInfo> onClicked;
    Event<std::string, Reward, AdInfo> onReceivedReward;  // rewarded only
};
struct BannerEvents {
    Event<std::string, AdInfo> onLoaded;
    Event<std::string, ErrorInfo> onLoadFailed;
};

class IAdService {
public:
    virtual ~IAdService() = default;

    Event<> onSdkInitialized;
    FullScreenEvents interstitial;
    FullScreenEvents rewarded;
    BannerEvents banner;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;
    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) const = 0;
    virtual void ShowRewardedAd(const std::string& unit) = 0;

    virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unit, eng::Rgba color) = 0;
    virtual void SetBannerWidth(const std::string& unit, float pixels) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
};

IAdService& Service();
// The backend in use, or null when none has been made yet (never makes one).
IAdService* ServiceIfAny();
// Replaces the backend (nullptr = the house-ad one again, made afresh on next use).
void SetService(std::unique_ptr<IAdService> service);

}  // namespace sdk::ads
