#include "services/AdvertiseManager.h"

#include "engine/core/Log.h"
#include "services/RemoteConfig.h"

namespace scr {

namespace {
eng::Routine GateWait(AdvertiseManager* self, float seconds, int generation, const int* latest) {
    co_await eng::WaitForSecondsRealtime{seconds};
    if (generation == *latest) self->doneAdsInterval = true;
}
int waitGeneration = 0;

void Run(std::function<void()>& slot) {
    auto fn = std::move(slot);
    slot = nullptr;
    if (fn) fn();
}
}  // namespace

void AdvertiseManager::Start() {
    doneAdsInterval = false;
    StartCoroutine(GateWait(this, RemoteConfig::interstitialAds_StartDelay, ++waitGeneration, &waitGeneration));
}

void AdvertiseManager::OnDestroy() { SingletonComponent::OnDestroy(); }

void AdvertiseManager::StartIntervalWait() {
    doneAdsInterval = false;
    StartCoroutine(GateWait(this, RemoteConfig::interstitialAds_Interval, ++waitGeneration, &waitGeneration));
}

void AdvertiseManager::ShowInterstitialAd(std::function<void()> ClosedEvent, std::function<void()> SucceededEvent,
                                          std::function<void()> FailedEvent) {
    (void)SucceededEvent;
    if (!doneAdsInterval) {
        Run(ClosedEvent);
        return;
    }
    // No ad is ever ready yet.
    Run(FailedEvent);
    Run(ClosedEvent);
}

void AdvertiseManager::ShowRewardedAd(std::function<void()> succeededEvent, std::function<void()> failedEvent) {
    (void)succeededEvent;
    Run(failedEvent);
}

void AdvertiseManager::ShowBanner() {}
void AdvertiseManager::HideBanner() {}
void AdvertiseManager::ToggleBannerVisibility() {
    if (isBannerShowing)
        HideBanner();
    else
        ShowBanner();
    isBannerShowing = !isBannerShowing;
}
void AdvertiseManager::SetAdsInterval() { StartIntervalWait(); }
void AdvertiseManager::LoadInterstitial() {}
void AdvertiseManager::LoadRewardedAd() {}
void AdvertiseManager::DelayInitBanner() {}

void AdvertiseManager::ResetClassState() {
    SingletonComponent::ResetClassState();
    rewardedAdSucceededEvent = nullptr;
    rewardedAdFailedEvent = nullptr;
    interstitialAdClosedEvent = nullptr;
    interstitialAdSucceededEvent = nullptr;
    interstitialAdFailedEvent = nullptr;
}

}  // namespace scr
