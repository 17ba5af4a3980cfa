/*
 * Runs interstitial, start, rewarded and banner ads through the ad service and keeps a running
 * total of play time. Start subscribes to the SDK's initialized notice and then starts the SDK;
 * that notice attaches the handlers for each kind of ad and schedules the first loads on timers. A
 * show request leaves its callback and position in AdsManagerShared, and a later notice from the
 * service takes the callback out and runs it. ShowAdUnit is also held back by doneAdsInterval:
 * showing an interstitial closes that gate, and CloseGateAndWait reopens it after the configured
 * interval.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Graphics.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/system/Application.h"
#include "engine/system/Toast.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/AdvertiseManager.h"
#include "services/RemoteConfigControl.h"
#include "services/TrackerController.h"
#include "shared/GameContext.h"

namespace scr {

namespace {
namespace ads = sdk::ads;
using sdk::settings::Form;

// The slot is emptied before the call, so a callback that requests another ad can store a new one
// without it being wiped afterwards. The explicit null matters because a moved-from std::function
// is left in an unspecified state.
void RunOnce(std::function<void()>& slot) {
    auto fn = std::move(slot);
    slot = nullptr;
    if (fn) fn();
}

// Read each time a wait begins, so a changed ads_interval affects the next wait and not one
// already running.
int IntervalSeconds() {
    // A scene without the configuration component gets the component's own default.
    if (RemoteConfigControl* c = RemoteConfigControl::Instance()) return c->ads_interval;
    return RemoteConfigControl{}.ads_interval;
}

// Opens the gate unless a newer wait has begun meanwhile. With a 20 s interval, wait 1 starts at 0
// s and wait 2 at 5 s: at 20 s wait 1 finds 1 != 2 and does nothing, and at 25 s wait 2 opens the
// gate. The counter is passed by pointer because its value after the wait is what counts.
eng::Routine GateWait(AdsManager* self, int seconds, int generation, const int* latest) {
    co_await eng::WaitForSecondsRealtime{float(seconds)};
    if (generation == *latest) self->doneAdsInterval = true;
}

std::string UnitText(const std::optional<std::string>& u) { return u ? *u : std::string(); }
}  // namespace

void AdsManager::Reflect(eng::FieldVisitor& f) {
    f.Field("analyticsReady", analyticsReady);
    f.Field("_acceptShowStartAds", _acceptShowStartAds);
}

void AdsManager::Awake() {
    eng::Ref<AdsManager>& instance = GameContext::Of(*this).Get<AdsManagerShared>().instance;
    // The first manager wins. A duplicate destroys its own object and leaves the shared reference
    // alone, and OnDestroy compares before resetting, so its end doesn't unregister the first one.
    if (instance && instance.get() != this) {
        eng::Destroy(gameObject());
        return;
    }
    instance = this;
    // Keeps the object across scene loads, which the start ad needs: its callback loads another
    // scene while timers and handlers still belong to this manager.
    eng::DontDestroyOnLoad(gameObject());
}

// Handlers are dropped first, since each one was registered with this manager as its target. The
// context is fetched with TryActive and tested because it may already be gone at this point.
void AdsManager::OnDestroy() {
    subscriptions_.Clear();
    GameContext* ctx = GameContext::TryActive();
    AdsManagerShared* s = ctx ? ctx->Find<AdsManagerShared>() : nullptr;
    if (s && s->instance.get() == this) s->instance.reset();
}

AdsManagerShared& AdsManager::Shared() { return GameContext::Active().Get<AdsManagerShared>(); }

// Gives null when there is no active context or no shared record, so it can be called at any time.
// Shared() makes no such test and needs an active context.
AdsManager* AdsManager::Instance() {
    GameContext* ctx = GameContext::TryActive();
    AdsManagerShared* s = ctx ? ctx->Find<AdsManagerShared>() : nullptr;
    return s ? s->instance.get() : nullptr;
}

void AdsManager::Start() {
    // A duplicate that still reaches Start must not subscribe or initialize the SDK a second time.
    if (Instance() != this) return;
    waitRewarded = 0.3f;
    // Whole seconds; SaveTimePlay measures from this mark and moves it forward.
    startTimePlay = int(eng::Time::time);
    CallBackMainThreadBack::Initialize();
    auto& service = ads::Service();
    // Subscribed before InitializeSdk, so the notice can't arrive with nobody listening.
    subscriptions_.Add(this, service.onSdkInitialized, [](AdsManager& m) { m.OnSdkInitialized(); });
    // Without a key the unit ids stay empty and the SDK is not started from here. The load and
    // show methods test their unit id first, so requests then take the not-ready path.
    if (auto key = sdk::settings::Account("ad_sdk_key", Form::SdkKey)) {
        interstitialUnit_ = sdk::settings::Account("ads2_interstitial_unit_id", Form::UnitId);
        startUnit_ = sdk::settings::Account("ads2_start_unit_id", Form::UnitId);
        rewardedUnit_ = sdk::settings::Account("ads2_rewarded_unit_id", Form::UnitId);
        bannerUnit_ = sdk::settings::Account("ads2_banner_unit_id", Form::UnitId);
        service.SetSdkKey(*key);
        service.InitializeSdk();
    }
}

void AdsManager::OnSdkInitialized() {
    eng::Log::Info("Ad SDK is initialized");
    SetupInterstitials();
    SetupRewarded();
    SetupBanner();
}

bool AdsManager::CheckInternet() { return eng::Application::InternetReachable(); }

void AdsManager::ShowMessage(const std::string& msg) { eng::Toast::Show(msg); }

// Events sent before analyticsReady is set are dropped, not queued.
void AdsManager::LogEventAnalytics(const std::string& name) {
    if (analyticsReady) TrackerController::LogEvent(name);
}

// Builds one status record per ad outcome. Passing nullopt for internet leaves status_internet at
// its default, which the success reports use. The record goes straight to Tracker and doesn't
// depend on analyticsReady.
void AdsManager::SendAdStatus(bool interstitial, std::string position, bool succeeded, std::optional<bool> internet) {
    Feature_AD_STATUS r;
    r.action_name = interstitial ? AdAction::_force_ads : AdAction::_ads_reward;
    r.status_Ad_position = std::move(position);
    r.status_result = succeeded ? AdResult::_succeed : AdResult::_fail;
    if (internet) r.status_internet = *internet ? InternetState::_yes : InternetState::_no;
    Tracker::LogEvent(r);
}

// ---- interstitials -------------------------------------------------------------------

void AdsManager::SetupInterstitials() {
    auto& e = ads::Service().interstitial;
    // The regular and the start placement share one set of handlers, so a handler that cares which
    // one it is about has to look at the unit it is given.
    std::vector<std::string> units;
    for (const auto& u : {interstitialUnit_, startUnit_})
        if (u) units.push_back(*u);
    subscriptions_.Add(this, e.onLoaded, units,
                       [](AdsManager& m, const std::string&, const ads::AdInfo&) { m.OnInterstitialLoaded(); });
    subscriptions_.Add(this, e.onLoadFailed, units, [](AdsManager& m, const std::string& u, const ads::ErrorInfo& x) {
        m.OnInterstitialLoadFailed(u, x);
    });
    subscriptions_.Add(this, e.onDisplayFailed, units,
                       [](AdsManager& m, const std::string& u, const ads::ErrorInfo& x, const ads::AdInfo&) {
                           m.OnInterstitialDisplayFailed(u, x);
                       });
    subscriptions_.Add(this, e.onHidden, units,
                       [](AdsManager& m, const std::string& u, const ads::AdInfo&) { m.OnInterstitialHidden(u); });
    subscriptions_.Add(this, e.onDisplayed, units, [](AdsManager&, const std::string&, const ads::AdInfo&) {
        eng::Log::Info("Interstitial OnIterstitailDisplayEvent - pause game show ads");
    });
    subscriptions_.Add(this, e.onClicked, units, [](AdsManager& m, const std::string&, const ads::AdInfo&) {
        m.LogEventAnalytics("InterstitialAdClickEvent");
        m.LogEventAnalytics("InterstitialAdClickEvent_" + Shared().forceAdsPosition);
    });
    // The first request comes one second after setup, by which time the handlers above are in
    // place to hear its result.
    Invoke([this] { LoadFullAds(); }, 1.0f);
}

// Requests the start placement, while LoadInterstitial requests the regular one. If any of the
// three conditions fails, nothing is requested and no retry is scheduled here.
void AdsManager::LoadFullAds() {
    if (startUnit_ && CheckInternet() && ads::Service().IsInitialized()) ads::Service().LoadInterstitial(*startUnit_);
}

// Each early return leaves without scheduling another try, so a further attempt has to come from a
// later caller. An ad that is already loaded is kept and not requested again.
void AdsManager::LoadInterstitial() {
    eng::Log::Info("Load Full Ads");
    if (!CheckInternet()) {
        eng::Log::Info("Load Full Ads - Internet NotReady");
        return;
    }
    eng::Log::Info("Load Full Ads - Internet Ready");
    auto& service = ads::Service();
    if (!service.IsInitialized()) return;
    eng::Log::Info("Load Full Ads - ad service ready");
    if (!interstitialUnit_) return;
    if (service.IsInterstitialReady(*interstitialUnit_)) {
        eng::Log::Info("Load Full Ads - AdsIsReady - Not Load");
        return;
    }
    service.LoadInterstitial(*interstitialUnit_);
}

bool AdsManager::IsReadyFullAds() const { return startUnit_ && ads::Service().IsInterstitialReady(*startUnit_); }

void AdsManager::OnInterstitialLoaded() {
    interstitialRetryAttempt = 0;
    eng::Scene* active = eng::SceneManager::GetActiveScene();
    // The start ad is shown from the loaded notice and not from a request by the scene. Consent
    // and the splash scene are both checked at this moment, so AcceptShowStartAds has to be called
    // before the ad arrives.
    if (active && active->name() == "SplashScene" && _acceptShowStartAds) {
        eng::Log::Info("Show Full Ads - Show start_app");
        // The callback leaves the splash scene for the scene at index 1. If the notice was for the
        // regular placement and the start ad isn't ready, ShowAdUnit_StartAds runs the callback at
        // once, so the game still moves on.
        ShowAdUnit_StartAds([] { eng::SceneManager::LoadScene(eng::SceneManager::NameOf(1)); }, "start_game");
    }
}

void AdsManager::OnInterstitialLoadFailed(const std::string& unit, const ads::ErrorInfo& e) {
    interstitialRetryAttempt += 1;
    eng::Log::Info("Interstitial failed to load with error code: ", e.code, " ", e.message);
    eng::Log::Info("Load AdInter Fail:", unit);
    // The wait doubles with each failure in a row: 2 s after the first, 4 s after the second, and
    // 64 s from the sixth on. A successful load sets the count back to zero.
    Invoke([this] { LoadInterstitial(); }, AdvertiseManager::RetryDelay(interstitialRetryAttempt));
}

// Closes the gate and starts a fresh wait. Raising the generation makes every earlier wait stale,
// so calling this again during a wait extends the closed time instead of letting the older timer
// open the gate early.
void AdsManager::CloseGateAndWait() {
    doneAdsInterval = false;
    const int generation = ++waitGeneration_;
    StartCoroutine(GateWait(this, IntervalSeconds(), generation, &waitGeneration_));
}

void AdsManager::OnInterstitialDisplayFailed(const std::string& unit, const ads::ErrorInfo& e) {
    eng::Log::Info("Interstitial failed to display with error code: ", e.code, " ", e.message);
    // The callback means "carry on", so it runs on failure as well; otherwise the caller would
    // stay stuck. The interval starts here too, because ShowAdUnit closed the gate without
    // starting a timer.
    if (Shared().actionFullAds) {
        RunOnce(Shared().actionFullAds);
        CloseGateAndWait();
    }
    eng::Log::Info("Show AdInter Fail:", unit);
    Invoke([this] { LoadInterstitial(); }, 1.0f);
    LogEventAnalytics("InterstitialAdShowFailedEvent");
    // Internet is reported as yes without a check, unlike the not-ready path, which asks for the
    // connection state.
    SendAdStatus(true, Shared().forceAdsPosition, false, true);
}

void AdsManager::OnInterstitialHidden(const std::string& unit) {
    eng::Log::Info("Interstitial dismissed - end pause game");
    // The closing of the ad resumes the caller. The interval is counted from this moment, so time
    // spent watching the ad doesn't shorten it.
    if (Shared().actionFullAds) {
        RunOnce(Shared().actionFullAds);
        CloseGateAndWait();
    }
    LogEventAnalytics("InterstitialAdClosedEvent");
    LogEventAnalytics("InterstitialAdClosedEvent_" + Shared().forceAdsPosition);
    SendAdStatus(true, Shared().forceAdsPosition, true, std::nullopt);
    eng::Log::Info("Show AdInter Success:", unit);
    // A shown ad is used up, so the next one is requested a second later, well before the gate
    // reopens at the default interval.
    Invoke([this] { LoadInterstitial(); }, 1.0f);
}

// Public way to restart the interval, also used by the free coroutine GrantAfter, which can't
// reach the private method.
void AdsManager::SetAdsInterval() { CloseGateAndWait(); }

// Restarts the interval once after an ad was shown. The flag is set by the three show methods and
// cleared here, so a second call in a row does nothing.
void AdsManager::CheckResetAdsInterval() {
    if (!isAdsShowing) return;
    eng::Log::Info("Reset AdsShowing");
    isAdsShowing = false;
    CloseGateAndWait();
}

void AdsManager::ShowAdUnit(std::function<void()> actionDone, std::string position, bool ignore_ads_interval) {
    Shared().forceAdsPosition = std::move(position);
    // Skipping because of the interval is not a failure: the caller carries on at once and no
    // status record is sent. ignore_ads_interval lifts this test but not the readiness test below.
    if (!doneAdsInterval && !ignore_ads_interval) {
        eng::Log::Info("miss time");
        RunOnce(actionDone);
        return;
    }
    auto& service = ads::Service();
    if (interstitialUnit_ && service.IsInterstitialReady(*interstitialUnit_)) {
        eng::Log::Info("ad ready, show ad");
        // The gate closes with no timer running; the hidden or display-failed handler starts the
        // wait. The callback is stored before ShowInterstitial so that those handlers find it.
        doneAdsInterval = false;
        Shared().actionFullAds = std::move(actionDone);
        isAdsShowing = true;
        service.ShowInterstitial(*interstitialUnit_);
        return;
    }
    eng::Log::Info("ad not ready");
    // The caller is released before the reporting, and the gate stays as it was, so the next
    // request may try again without waiting.
    RunOnce(actionDone);
    const bool online = CheckInternet();
    // Goes directly to the analytics service and so isn't held back by analyticsReady. Offline,
    // this path sends "InterstitialNotReady_InternetNotReady", then a failed status with internet
    // no, then "InterstitialNotReady".
    sdk::analytics::Service().LogEvent(
        online ? "InterstitialNotReady_InternetReady" : "InterstitialNotReady_InternetNotReady", {});
    SendAdStatus(true, Shared().forceAdsPosition, false, online);
    sdk::analytics::Service().LogEvent("InterstitialNotReady", {});
}

// Same course as ShowAdUnit but for the start placement and without testing the gate. It still
// closes the gate, so the start ad counts towards the pause before the next interstitial. Its
// not-ready events do depend on analyticsReady.
void AdsManager::ShowAdUnit_StartAds(std::function<void()> actionDone, std::string position) {
    Shared().forceAdsPosition = std::move(position);
    auto& service = ads::Service();
    if (startUnit_ && service.IsInterstitialReady(*startUnit_)) {
        eng::Log::Info("ad ready");
        doneAdsInterval = false;
        Shared().actionFullAds = std::move(actionDone);
        isAdsShowing = true;
        service.ShowInterstitial(*startUnit_);
        return;
    }
    eng::Log::Info("ad not ready");
    RunOnce(actionDone);
    const bool online = CheckInternet();
    LogEventAnalytics(online ? "InterstitialNotReady_InternetReady" : "InterstitialNotReady_InternetNotReady");
    SendAdStatus(true, Shared().forceAdsPosition, false, online);
    LogEventAnalytics("InterstitialNotReady");
}

// ---- rewarded ------------------------------------------------------------------------

void AdsManager::SetupRewarded() {
    auto& e = ads::Service().rewarded;
    std::vector<std::string> units;
    if (rewardedUnit_) units.push_back(*rewardedUnit_);
    subscriptions_.Add(this, e.onLoaded, units, [](AdsManager& m, const std::string&, const ads::AdInfo&) {
        eng::Log::Info("Rewarded ad loaded");
        m.rewardedRetryAttempt = 0;
    });
    subscriptions_.Add(this, e.onLoadFailed, units, [](AdsManager& m, const std::string&, const ads::ErrorInfo& x) {
        m.rewardedRetryAttempt += 1;
        eng::Log::Info("Rewarded ad failed to load with error code: ", x.code, " ", x.message);
        // Uses the same doubling delay as interstitials but its own counter, so trouble with one
        // kind of ad doesn't slow down the other.
        m.Invoke([&m] { m.LoadRewardedAd(); }, AdvertiseManager::RetryDelay(m.rewardedRetryAttempt));
        m.LogEventAnalytics("RewardedVideoAdShowFailedEvent");
        m.SendAdStatus(false, Shared().rewardAdsPosition, false, true);
    });
    subscriptions_.Add(this, e.onDisplayFailed, units,
                       [](AdsManager& m, const std::string&, const ads::ErrorInfo& x, const ads::AdInfo&) {
                           eng::Log::Info("Rewarded ad failed to display with error code: ", x.code, " ", x.message);
                           m.Invoke([&m] { m.LoadRewardedAd(); }, 1.0f);
                       });
    subscriptions_.Add(this, e.onDisplayed, units, [](AdsManager& m, const std::string&, const ads::AdInfo&) {
        eng::Log::Info("Rewarded ad displayed - pause game show ads reward");
        m.Invoke([&m] { m.LoadRewardedAd(); }, 1.0f);
    });
    subscriptions_.Add(this, e.onClicked, units, [](AdsManager&, const std::string&, const ads::AdInfo&) {
        eng::Log::Info("Rewarded ad clicked");
    });
    subscriptions_.Add(this, e.onHidden, units, [](AdsManager& m, const std::string&, const ads::AdInfo&) {
        eng::Log::Info("Rewarded ad dismissed - end pause game");
        m.Invoke([&m] { m.LoadRewardedAd(); }, 1.0f);
    });
    subscriptions_.Add(
        this, e.onReceivedReward, units,
        [](AdsManager& m, const std::string&, const ads::Reward&, const ads::AdInfo&) { m.OnRewardReceived(); });
    Invoke([this] { LoadRewardedAd(); }, 1.0f);
}

void AdsManager::LoadRewardedAd() {
    if (rewardedUnit_ && ads::Service().IsInitialized()) ads::Service().LoadRewardedAd(*rewardedUnit_);
}

namespace {
// Reads the slot after the wait, so the callback stays in the shared state until then. With
// waitRewarded at 0.3 and a 20 s interval, a reward at 10.0 s is granted at 10.3 s and
// interstitials are held back until 30.3 s.
eng::Routine GrantAfter(AdsManager* self, float seconds) {
    co_await eng::WaitForSecondsRealtime{seconds};
    RunOnce(AdsManager::Shared().actionRewarded);
    self->SetAdsInterval();
}
}  // namespace

void AdsManager::OnRewardReceived() {
    eng::Log::Info("Rewarded ad received reward - end pause game");
    // With no callback pending there is nothing to grant, so neither the delay nor the new
    // interval starts; the events below are sent either way.
    if (Shared().actionRewarded) StartCoroutine(GrantAfter(this, waitRewarded));
    LogEventAnalytics("RewardedVideoAdRewardedEvent");
    LogEventAnalytics("RewardedVideoAdRewardedEvent_" + Shared().rewardAdsPosition);
    SendAdStatus(false, Shared().rewardAdsPosition, true, std::nullopt);
}

// The interval gate isn't consulted, since the player asked for this ad. With no ad ready,
// actionDone is dropped without being run, because here it stands for the reward and not for
// "carry on".
void AdsManager::ShowRewardVideo(std::function<void()> actionDone, std::string position) {
    Shared().rewardAdsPosition = std::move(position);
    auto& service = ads::Service();
    if (rewardedUnit_ && service.IsRewardedAdReady(*rewardedUnit_)) {
        Shared().actionRewarded = std::move(actionDone);
        isAdsShowing = true;
        service.ShowRewardedAd(*rewardedUnit_);
        return;
    }
    ShowMessage("No internet connection!");
    const bool online = CheckInternet();
    sdk::analytics::Service().LogEvent(
        online ? "RewardedVideoAdNotReady_InternetReady" : "RewardedVideoAdNotReady_InternetNotReady", {});
    SendAdStatus(false, Shared().rewardAdsPosition, false, online);
    sdk::analytics::Service().LogEvent("RewardedVideoAdNotReady", {});
}

// ---- banner --------------------------------------------------------------------------

void AdsManager::SetupBanner() {
    auto& e = ads::Service().banner;
    std::vector<std::string> units;
    if (bannerUnit_) units.push_back(*bannerUnit_);
    subscriptions_.Add(this, e.onLoaded, units, [](AdsManager& m, const std::string& u, const ads::AdInfo&) {
        m.bannerRetryAttempt = 0;
        eng::Log::Info("Banner Loaded:", u);
        m.LogEventAnalytics("BannerAdLoadedEvent");
    });
    subscriptions_.Add(this, e.onLoadFailed, units,
                       [](AdsManager& m, const std::string&, const ads::ErrorInfo& x) { m.OnBannerLoadFailed(x); });
    Invoke([this] { DelayInitBanner(); }, 2.0f);
}

// The banner is created first because the width, colour and show calls refer to it by its unit id.
// This is also the retry step after a failed load, so the whole sequence runs again then.
void AdsManager::DelayInitBanner() {
    if (!bannerUnit_) return;
    auto& service = ads::Service();
    service.CreateBanner(*bannerUnit_, ads::BannerPosition::BottomCenter);
    service.SetBannerWidth(*bannerUnit_, float(eng::Graphics::ScreenWidth()));
    service.SetBannerBackgroundColor(*bannerUnit_, eng::Rgba{0, 0, 0, 1});
    service.ShowBanner(*bannerUnit_);
}

void AdsManager::OnBannerLoadFailed(const ads::ErrorInfo& e) {
    bannerRetryAttempt += 1;
    eng::Log::Info("Banner failed to load with error code: ", e.code, " ", e.message);
    eng::Log::Info("Load Banner Fail:", UnitText(bannerUnit_));
    Invoke([this] { DelayInitBanner(); }, AdvertiseManager::RetryDelay(bannerRetryAttempt));
    LogEventAnalytics("BannerAdLoadFailedEvent");
}

void AdsManager::ShowBanner() {
    if (bannerUnit_) ads::Service().ShowBanner(*bannerUnit_);
}

void AdsManager::HideBanner() {
    if (bannerUnit_) ads::Service().HideBanner(*bannerUnit_);
}

void AdsManager::ToggleBannerVisibility() {
    if (isBannerShowing)
        HideBanner();
    else
        ShowBanner();
    isBannerShowing = !isBannerShowing;
}

// ---- play time -----------------------------------------------------------------------

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) SaveTimePlay();
}

void AdsManager::OnApplicationQuit() { SaveTimePlay(); }

// Adds the time since the last save to the stored total. With 100 stored and a mark of 5, a pause
// at 35 s saves 130 and moves the mark to 35; quitting at 50 s then saves 145.
void AdsManager::SaveTimePlay() {
    const int now = int(eng::Time::time);
    // Clamped at zero so that a clock behind the mark can't reduce the total.
    const int sum = eng::PlayerPrefs::GetInt("time", 0) + std::max(0, now - startTimePlay);
    timePlay = sum;
    eng::PlayerPrefs::SetInt("time", sum);
    eng::PlayerPrefs::Save();
    // Without moving the mark, a pause followed by a quit would count the same seconds twice.
    // Reusing the truncated value also carries the lost fraction into the next save.
    startTimePlay = now;
    eng::Log::Info("TimePLay :", sum);
    USER_PROPERTIES p;
    p.user_properties = UserProperty::time_play;
    p.value = std::to_string(sum);
    Tracker::SetUserProperties(p);
}

}  // namespace scr
