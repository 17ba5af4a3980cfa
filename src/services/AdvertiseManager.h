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
// Trap: the succeeded callback of an interstitial runs when the ad comes on screen, not
// when the player closes it.
#pragma once

#include <functional>

#include "shared/SingletonComponent.h"

namespace scr {

class AdvertiseManager : public SingletonComponent<AdvertiseManager> {
public:
    bool doneAdsInterval = true;
    bool isBannerShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

    static inline std::function<void()> rewardedAdSucceededEvent;
    static inline std::function<void()> rewardedAdFailedEvent;
    static inline std::function<void()> interstitialAdClosedEvent;
    static inline std::function<void()> interstitialAdSucceededEvent;
    static inline std::function<void()> interstitialAdFailedEvent;

    void ShowInterstitialAd(std::function<void()> ClosedEvent, std::function<void()> SucceededEvent,
                            std::function<void()> FailedEvent);
    void ShowRewardedAd(std::function<void()> succeededEvent, std::function<void()> failedEvent);
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void SetAdsInterval();
    void LoadInterstitial();
    void LoadRewardedAd();
    void DelayInitBanner();

    void Start() override;
    void OnDestroy() override;

    // Class-wide slots and the instance back to their start (tests).
    static void ResetClassState();

private:
    void StartIntervalWait();
};

}  // namespace scr
