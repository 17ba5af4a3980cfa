// AdvertiseManager: interstitials between levels, rewarded videos for hints and skins,
// and the banner, paced by a start delay and an interval from RemoteConfig.
//
//     AdvertiseManager::Instance()->ShowRewardedAd([] { GrantHint(); }, [] { ShowWarning(); });
//     AdvertiseManager::Instance()->ShowInterstitialAd(closed, succeeded, failed);
//
// Every callback is optional and runs on the main loop, once. An interstitial request
// with the gate closed runs only `closed`; with no ad ready, `failed` then `closed`.
// A rewarded request with no ad ready, or whose ad fails to show, runs `failed`; the
// success callback runs 0.25 s after the reward is granted, never for an ad closed early.
// Account values come from the settings "ad_sdk_key", "ad_interstitial_unit_id",
// "ad_rewarded_unit_id" and "ad_banner_unit_id"; without a sound key the service stays
// off and every request takes the not-ready path.
// Traps: the succeeded callback of an interstitial runs when the ad comes on screen, not
// when the player closes it. Only the latest start-delay or interval wait opens the gate.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/AdService.h"
#include "services/AdSubscriptions.h"
#include "shared/SingletonComponent.h"

namespace scr {

// The callbacks of the requests in flight, class-wide for the session (a game-context
// value): each runs once, then the slot is empty.
struct AdvertiseEvents {
    std::function<void()> rewardedAdSucceededEvent;
    std::function<void()> rewardedAdFailedEvent;
    std::function<void()> interstitialAdClosedEvent;
    std::function<void()> interstitialAdSucceededEvent;
    std::function<void()> interstitialAdFailedEvent;
};

class AdvertiseManager : public SingletonComponent<AdvertiseManager> {
public:
    bool doneAdsInterval = true;
    bool isBannerShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

    static AdvertiseEvents& Events();

    void ShowInterstitialAd(std::function<void()> ClosedEvent, std::function<void()> SucceededEvent,
                            std::function<void()> FailedEvent);
    void ShowRewardedAd(std::function<void()> succeededEvent, std::function<void()> failedEvent);
    // A rewarded unit is set up but its video has not arrived yet.
    bool RewardedAdLoading() const;
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void SetAdsInterval();
    void LoadInterstitial();
    void LoadRewardedAd();
    void DelayInitBanner();

    void Start() override;
    void OnDestroy() override;

    // Seconds before the n-th consecutive failed load is retried: 2^min(6, n).
    static float RetryDelay(int attempt);

private:
    void StartGateWait(float seconds);
    void StartIntervalWait();
    void OnSdkInitialized();
    void SetupInterstitial();
    void SetupRewarded();
    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed();
    void OnInterstitialDisplayed();
    void OnInterstitialDisplayFailed();
    void OnInterstitialHidden();
    void OnRewardedLoaded();
    void OnRewardedLoadFailed();
    void OnRewardedDisplayFailed();
    void OnRewardedHidden();
    void OnRewardReceived();

    std::optional<std::string> interstitialUnit_, rewardedUnit_, bannerUnit_;
    int waitGeneration_ = 0;
    bool rewardGranted_ = false;  // for the rewarded ad on screen
    AdSubscriptions subscriptions_;
};

}  // namespace scr
