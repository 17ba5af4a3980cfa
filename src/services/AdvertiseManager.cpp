/*
 * Shows interstitial, rewarded and banner ads for the game and turns the ad service's notices into
 * the caller's callbacks. Start subscribes, starts the SDK if a key is set and closes the
 * interstitial gate for the start delay; the initialized notice then attaches handlers and loads
 * the first ads. A show request stores its callbacks in AdvertiseEvents, and the displayed,
 * failed, hidden and reward handlers each run or clear the slots they settle. Those handlers also
 * request the next ad and restart the interval where needed.
 */
#include "services/AdvertiseManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "player/UserData.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/AdSubscriptions.h"
#include "services/AppEventTracker.h"
#include "services/CallBackMainThreadBack.h"
#include "services/RemoteConfig.h"

namespace scr {

namespace {
namespace ads = sdk::ads;
using sdk::settings::Form;

// Empties the slot before running it, so a callback that asks for another ad may refill it.
void RunOnce(std::function<void()>& slot) {
    auto fn = std::move(slot);
    slot = nullptr;
    if (fn) fn();
}

// Generations keep overlapping waits apart. If a 30 s start delay is running and a reward at 10 s
// starts a 60 s interval, the first wait ends at 30 s, sees a newer generation and leaves the gate
// closed; the second opens it at 70 s.
eng::Routine GateWait(AdvertiseManager* self, float seconds, int generation, const int* latest) {
    co_await eng::WaitForSecondsRealtime{seconds};
    if (generation == *latest) self->doneAdsInterval = true;
}

// Takes the callback from the slot after the wait, so whatever empties the slot in between cancels
// the grant.
eng::Routine RewardAfter(float seconds) {
    co_await eng::WaitForSecondsRealtime{seconds};
    RunOnce(AdvertiseManager::Events().rewardedAdSucceededEvent);
}
}  // namespace

// Attempt 1 gives 2 s and attempt 3 gives 8 s; attempt 9 is capped to 6 and gives 64 s, so a long
// outage still leads to a try about once a minute.
float AdvertiseManager::RetryDelay(int attempt) { return float(std::pow(2.0, double(std::min(6, attempt)))); }

void AdvertiseManager::Start() {
    auto& service = ads::Service();
    CallBackMainThreadBack::Initialize();
    // Has to come before InitializeSdk, or the notice that sets everything up could be missed.
    subscriptions_.Add(this, service.onSdkInitialized, [](AdvertiseManager& m) { m.OnSdkInitialized(); });
    if (auto key = sdk::settings::Account("ad_sdk_key", Form::SdkKey)) {
        interstitialUnit_ = sdk::settings::Account("ad_interstitial_unit_id", Form::UnitId);
        rewardedUnit_ = sdk::settings::Account("ad_rewarded_unit_id", Form::UnitId);
        bannerUnit_ = sdk::settings::Account("ad_banner_unit_id", Form::UnitId);
        service.SetSdkKey(*key);
        service.InitializeSdk();
    }
    // Runs with or without a key, so the gate follows the same timing in both cases.
    StartGateWait(RemoteConfig::values().interstitialAds_StartDelay);
}

void AdvertiseManager::OnDestroy() {
    SingletonComponent::OnDestroy();
    subscriptions_.Clear();
}

void AdvertiseManager::OnSdkInitialized() {
    eng::Log::Info("Ad SDK is initialized");
    SetupInterstitial();
    SetupRewarded();
    Invoke([this] { DelayInitBanner(); }, 1.0f);
}

// The handlers below take no arguments: what this manager does never depends on the
// notice's details, only on which of its placements it is about.
#define SCR_ON(method) [](AdvertiseManager& m, const std::string&, const auto&...) { m.method(); }

// The handlers are attached before the load is requested, so its result is heard however quickly
// it comes.
void AdvertiseManager::SetupInterstitial() {
    auto& e = ads::Service().interstitial;
    if (interstitialUnit_) {
        const std::vector<std::string> u = {*interstitialUnit_};
        subscriptions_.Add(this, e.onLoaded, u, SCR_ON(OnInterstitialLoaded));
        subscriptions_.Add(this, e.onLoadFailed, u, SCR_ON(OnInterstitialLoadFailed));
        subscriptions_.Add(this, e.onDisplayFailed, u, SCR_ON(OnInterstitialDisplayFailed));
        subscriptions_.Add(this, e.onHidden, u, SCR_ON(OnInterstitialHidden));
        subscriptions_.Add(this, e.onDisplayed, u, SCR_ON(OnInterstitialDisplayed));
    }
    LoadInterstitial();
}

void AdvertiseManager::SetupRewarded() {
    auto& e = ads::Service().rewarded;
    if (rewardedUnit_) {
        const std::vector<std::string> u = {*rewardedUnit_};
        subscriptions_.Add(this, e.onLoaded, u, SCR_ON(OnRewardedLoaded));
        subscriptions_.Add(this, e.onLoadFailed, u, SCR_ON(OnRewardedLoadFailed));
        subscriptions_.Add(this, e.onDisplayFailed, u, SCR_ON(OnRewardedDisplayFailed));
        subscriptions_.Add(this, e.onHidden, u, SCR_ON(OnRewardedHidden));
        subscriptions_.Add(this, e.onReceivedReward, u, SCR_ON(OnRewardReceived));
    }
    LoadRewardedAd();
}
#undef SCR_ON

void AdvertiseManager::LoadInterstitial() {
    if (interstitialUnit_) ads::Service().LoadInterstitial(*interstitialUnit_);
}

void AdvertiseManager::LoadRewardedAd() {
    if (rewardedUnit_) ads::Service().LoadRewardedAd(*rewardedUnit_);
}

// Closes the gate at once and makes any earlier wait stale by raising the generation; the new wait
// alone can open it.
void AdvertiseManager::StartGateWait(float seconds) {
    doneAdsInterval = false;
    const int generation = ++waitGeneration_;
    StartCoroutine(GateWait(this, seconds, generation, &waitGeneration_));
}

void AdvertiseManager::StartIntervalWait() { StartGateWait(RemoteConfig::values().interstitialAds_Interval); }

void AdvertiseManager::SetAdsInterval() { StartIntervalWait(); }

void AdvertiseManager::ShowInterstitialAd(std::function<void()> ClosedEvent, std::function<void()> SucceededEvent,
                                          std::function<void()> FailedEvent) {
    // Here closed simply lets the caller go on. The other two callbacks are left out because no ad
    // was attempted.
    if (!doneAdsInterval) {
        RunOnce(ClosedEvent);
        return;
    }
    auto& service = ads::Service();
    if (interstitialUnit_ && service.IsInterstitialReady(*interstitialUnit_)) {
        // Closed as soon as the ad is requested, so a second request can't overwrite the slots
        // while this ad is up. The interval itself is started by the hidden or display-failed
        // handler.
        doneAdsInterval = false;
        Events().interstitialAdClosedEvent = std::move(ClosedEvent);
        Events().interstitialAdSucceededEvent = std::move(SucceededEvent);
        Events().interstitialAdFailedEvent = std::move(FailedEvent);
        service.ShowInterstitial(*interstitialUnit_);
        return;
    }
    // The same order as in OnInterstitialDisplayFailed, so a caller can rely on closed being the
    // last callback it gets.
    RunOnce(FailedEvent);
    RunOnce(ClosedEvent);
}

void AdvertiseManager::OnInterstitialLoaded() { interstitialRetryAttempt = 0; }

void AdvertiseManager::OnInterstitialLoadFailed() {
    interstitialRetryAttempt += 1;
    Invoke([this] { LoadInterstitial(); }, RetryDelay(interstitialRetryAttempt));
}

void AdvertiseManager::OnInterstitialDisplayed() { RunOnce(Events().interstitialAdSucceededEvent); }

// The success callback is cleared first, so the display of a later ad can't run it for this failed
// request. The interval starts even though no ad was seen, because ShowInterstitialAd had already
// closed the gate.
void AdvertiseManager::OnInterstitialDisplayFailed() {
    Events().interstitialAdSucceededEvent = nullptr;
    RunOnce(Events().interstitialAdFailedEvent);
    RunOnce(Events().interstitialAdClosedEvent);
    StartIntervalWait();
    LoadInterstitial();
}

// The interval and the reload come before the closed callback, so a callback that asks for another
// ad meets a closed gate. The failure callback no longer applies and is cleared.
void AdvertiseManager::OnInterstitialHidden() {
    StartIntervalWait();
    LoadInterstitial();
    Events().interstitialAdFailedEvent = nullptr;
    RunOnce(Events().interstitialAdClosedEvent);
    if (!UserData::current()) return;
    TempData& t = UserData::current()->tempData;
    const int count = ++t.fullAdsCount;
    // The first ten ads are reported and the eleventh returns here, though the count goes on
    // rising. On the first session of the first active day both events below are sent.
    if (count > 10) return;
    if (t.session == 1) AppEventTracker::PushEvent_FullAds_Session(1, count);
    if (t.activeDay == 1) AppEventTracker::PushEvent_FullAds_DayActive(1, count);
}

bool AdvertiseManager::RewardedAdLoading() const {
    return rewardedUnit_ && !ads::Service().IsRewardedAdReady(*rewardedUnit_);
}

// Rewarded ads ignore the interval gate. With none ready, failedEvent runs at once and the shared
// slots aren't touched.
void AdvertiseManager::ShowRewardedAd(std::function<void()> succeededEvent, std::function<void()> failedEvent) {
    auto& service = ads::Service();
    if (rewardedUnit_ && service.IsRewardedAdReady(*rewardedUnit_)) {
        Events().rewardedAdSucceededEvent = std::move(succeededEvent);
        Events().rewardedAdFailedEvent = std::move(failedEvent);
        // Must be reset before the ad is shown, since OnRewardedHidden uses it to tell a finished
        // video from one closed early; a value left from the last ad would keep an unearned
        // callback alive.
        rewardGranted_ = false;
        service.ShowRewardedAd(*rewardedUnit_);
        return;
    }
    RunOnce(failedEvent);
}

void AdvertiseManager::OnRewardedLoaded() { rewardedRetryAttempt = 0; }

void AdvertiseManager::OnRewardedLoadFailed() {
    rewardedRetryAttempt += 1;
    Invoke([this] { LoadRewardedAd(); }, RetryDelay(rewardedRetryAttempt));
}

// The player asked for a reward and got nothing: tell the caller so it can warn.
void AdvertiseManager::OnRewardedDisplayFailed() {
    Events().rewardedAdSucceededEvent = nullptr;
    RunOnce(Events().rewardedAdFailedEvent);
    LoadRewardedAd();
}

// If the reward came first, its callback must survive this handler: with a reward at 0 s and the
// ad closed at 0.1 s, RewardAfter still finds it at 0.25 s.
void AdvertiseManager::OnRewardedHidden() {
    Events().rewardedAdFailedEvent = nullptr;
    // Closed before the end: nothing is granted, and nothing stale stays to be granted later.
    if (!rewardGranted_) Events().rewardedAdSucceededEvent = nullptr;
    LoadRewardedAd();
}

void AdvertiseManager::OnRewardReceived() {
    rewardGranted_ = true;
    Events().rewardedAdFailedEvent = nullptr;
    StartCoroutine(RewardAfter(0.25f));
    // A rewarded ad also puts off the next interstitial by a full interval, counted from the
    // reward.
    StartIntervalWait();
    if (!UserData::current()) return;
    TempData& t = UserData::current()->tempData;
    const int count = ++t.rewardedAdsCount;
    // Tested for equality so that the event is sent on the seventh ad and not again on the eighth.
    if (count == 7) AppEventTracker::PushEvent_7RewardedAds();
    if (count > 10) return;
    if (t.session == 1) AppEventTracker::PushEvent_RewardedAds_Session(1, count);
    if (t.activeDay == 1) AppEventTracker::PushEvent_RewardedAds_DayActive(1, count);
}

// The banner has to exist before its colour is set and it is shown. Without a unit id this does
// nothing.
void AdvertiseManager::DelayInitBanner() {
    if (!bannerUnit_) return;
    auto& service = ads::Service();
    service.CreateBanner(*bannerUnit_, ads::BannerPosition::BottomCenter);
    service.SetBannerBackgroundColor(*bannerUnit_, eng::Rgba{0, 0, 0, 1});
    ShowBanner();
}

void AdvertiseManager::ShowBanner() {
    if (bannerUnit_) ads::Service().ShowBanner(*bannerUnit_);
}

void AdvertiseManager::HideBanner() {
    if (bannerUnit_) ads::Service().HideBanner(*bannerUnit_);
}

void AdvertiseManager::ToggleBannerVisibility() {
    if (isBannerShowing)
        HideBanner();
    else
        ShowBanner();
    isBannerShowing = !isBannerShowing;
}

// The slots belong to the active game context and not to the manager, so an active context is
// needed before any callback is stored or run.
AdvertiseEvents& AdvertiseManager::Events() { return GameContext::Active().Get<AdvertiseEvents>(); }

}  // namespace scr
