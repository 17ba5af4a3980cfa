// AdsManager: a second, self-contained ad manager for scenes that hold one (a splash
// scene with a start ad, say). Nothing else in the game calls it.
//
//     AdsManager::Instance()->ShowAdUnit([] { Continue(); }, "level_end");
//     AdsManager::Instance()->ShowRewardVideo([] { Grant(); }, "bonus");
//
// Every request takes one callback that means "carry on"; an interstitial request runs it
// whatever happens, a rewarded one only when the reward is granted (with no ad ready the
// player sees the toast "No internet connection!"). The interval between interstitials is
// RemoteConfigControl::ads_interval (20 s when no scene holds one). Placements come from
// the settings "ads2_interstitial_unit_id", "ads2_start_unit_id", "ads2_rewarded_unit_id"
// and "ads2_banner_unit_id" with the shared "ad_sdk_key". Play time accumulates under the
// preference "time" on every pause and at quit.
// Trap: the start ad shows only after AcceptShowStartAds (or with the designer switch
// "_acceptShowStartAds" set on the component), and only on "SplashScene".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/ads/AdService.h"
#include "services/AdSubscriptions.h"

namespace scr {

class AdsManager;

// What the manager keeps class-wide, for the session (a game-context value): the first
// manager, the pending "carry on" callbacks and the placements they were asked for.
struct AdsManagerShared {
    eng::Ref<AdsManager> instance;
    std::function<void()> actionFullAds;
    std::function<void()> actionRewarded;
    std::string forceAdsPosition;
    std::string rewardAdsPosition;
};

class AdsManager : public eng::Component {
public:
    bool doneAdsInterval = true;
    float waitRewarded = 0;
    bool isBannerShowing = false;
    bool isAdsShowing = false;
    int interstitialRetryAttempt = 0;
    int bannerRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int startTimePlay = 0;
    int timePlay = 0;
    bool analyticsReady = false;

    // The first manager of the session, or null.
    static AdsManager* Instance();
    static AdsManagerShared& Shared();

    void ShowAdUnit(std::function<void()> actionDone, std::string position, bool ignore_ads_interval = false);
    void ShowAdUnit_StartAds(std::function<void()> actionDone, std::string position);
    void ShowRewardVideo(std::function<void()> actionDone, std::string position = "");
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void SetAdsInterval();
    void AcceptShowStartAds() { _acceptShowStartAds = true; }
    void CheckResetAdsInterval();
    bool IsReadyFullAds() const;
    static bool CheckInternet();
    static void ShowMessage(const std::string& msg);
    void SaveTimePlay();
    void LogEventAnalytics(const std::string& name);
    void LoadFullAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void DelayInitBanner();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    void OnSdkInitialized();
    void SetupInterstitials();
    void SetupRewarded();
    void SetupBanner();
    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed(const std::string& unit, const sdk::ads::ErrorInfo& e);
    void OnInterstitialDisplayFailed(const std::string& unit, const sdk::ads::ErrorInfo& e);
    void OnInterstitialHidden(const std::string& unit);
    void OnRewardReceived();
    void OnBannerLoadFailed(const sdk::ads::ErrorInfo& e);
    void CloseGateAndWait();
    void SendAdStatus(bool interstitial, std::string position, bool succeeded, std::optional<bool> internet);

    bool _acceptShowStartAds = false;
    int waitGeneration_ = 0;
    std::string sdkKey_;
    std::optional<std::string> interstitialUnit_, startUnit_, rewardedUnit_, bannerUnit_;
    AdSubscriptions subscriptions_;
};

}  // namespace scr
