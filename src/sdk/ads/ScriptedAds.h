// ScriptedAds: an ad service for tests that does nothing by itself. The test fires each
// notification by hand, on its own thread, and reads the calls the game made.
//
//     auto* ads = new sdk::ads::ScriptedAds;  sdk::ads::SetService(std::unique_ptr<...>(ads));
//     ads->FinishInitialization();
//     ads->Loaded(Format::Interstitial, unit);      // ready from now on
//     EXPECT_EQ(ads->calls.back(), "show interstitial " + unit);
//
// A show makes the placement not ready, as a real one does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sdk/ads/AdService.h"

namespace sdk::ads {

// Only the full-screen kinds are listed; banners have calls of their own below and no readiness
// flag.
enum class Format { Interstitial, Rewarded };

// The overrides only record their call, and the plain methods above them only notify, so no call
// leads to a notification by itself. ready_ is the one link between the halves: Loaded sets it and
// a show clears it. Nothing is locked, so one thread must do both.
class ScriptedAds : public IAdService {
public:
    // In call order, as exact text that tests compare, so a change of wording breaks them. The
    // key's value goes to sdkKey, not here.
    std::vector<std::string> calls;
    std::string sdkKey;
    bool initialized = false;

    // The flag is set before the notification, so a handler that asks IsInitialized or for
    // readiness already gets the new answer.
    void FinishInitialization() {
        initialized = true;
        onSdkInitialized();
    }
    // Readiness comes before the notification so that a handler may show at once. Before
    // FinishInitialization the handler still runs, but Ready stays false.
    void Loaded(Format f, const std::string& unit) {
        ready_[Key(f, unit)] = true;
        Events(f).onLoaded(unit, Info(unit));
    }
    // Leaves ready_ alone: a placement loaded earlier is still ready after this.
    void LoadFailed(Format f, const std::string& unit, int code = 204) {
        Events(f).onLoadFailed(unit, ErrorInfo{code, "no fill"});
    }
    void Displayed(Format f, const std::string& unit) { Events(f).onDisplayed(unit, Info(unit)); }
    // Does not give readiness back after a show; the test must call Loaded again.
    void DisplayFailed(Format f, const std::string& unit) {
        Events(f).onDisplayFailed(unit, ErrorInfo{-23, "display failed"}, Info(unit));
    }
    void Hidden(Format f, const std::string& unit) { Events(f).onHidden(unit, Info(unit)); }
    void Clicked(Format f, const std::string& unit) { Events(f).onClicked(unit, Info(unit)); }
    void Rewarded(const std::string& unit) { rewarded.onReceivedReward(unit, Reward{}, Info(unit)); }
    void BannerLoaded(const std::string& unit) { banner.onLoaded(unit, Info(unit)); }
    void BannerLoadFailed(const std::string& unit) { banner.onLoadFailed(unit, ErrorInfo{204, "no fill"}); }
    // Matches the whole string: after two loads of unit "a", "load rewarded a" gives 2 and "load
    // rewarded" gives 0.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    void SetSdkKey(const std::string& key) override {
        sdkKey = key;
        calls.push_back("key");
    }
    void InitializeSdk() override { calls.push_back("initialize"); }
    bool IsInitialized() const override { return initialized; }
    void LoadInterstitial(const std::string& unit) override { calls.push_back("load interstitial " + unit); }
    bool IsInterstitialReady(const std::string& unit) const override { return Ready(Format::Interstitial, unit); }
    // The call is recorded even when nothing is ready, so a test can catch a show made too early.
    void ShowInterstitial(const std::string& unit) override {
        calls.push_back("show interstitial " + unit);
        ready_[Key(Format::Interstitial, unit)] = false;
    }
    void LoadRewardedAd(const std::string& unit) override { calls.push_back("load rewarded " + unit); }
    bool IsRewardedAdReady(const std::string& unit) const override { return Ready(Format::Rewarded, unit); }
    void ShowRewardedAd(const std::string& unit) override {
        calls.push_back("show rewarded " + unit);
        ready_[Key(Format::Rewarded, unit)] = false;
    }
    void CreateBanner(const std::string& unit, BannerPosition) override { calls.push_back("create banner " + unit); }
    void SetBannerBackgroundColor(const std::string& unit, eng::Rgba c) override {
        // Only opaque black counts as black; black with alpha 0.5 is recorded as "other".
        calls.push_back("banner colour " + unit + (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1 ? " black" : " other"));
    }
    void SetBannerWidth(const std::string& unit, float px) override {
        // The fraction is cut off, not rounded: 320.9 is recorded as 320.
        calls.push_back("banner width " + unit + " " + std::to_string(int(px)));
    }
    void ShowBanner(const std::string& unit) override { calls.push_back("show banner " + unit); }
    void HideBanner(const std::string& unit) override { calls.push_back("hide banner " + unit); }

private:
    // The prefix keeps one unit id used for both kinds apart, as "i:x" and "r:x".
    static std::string Key(Format f, const std::string& unit) {
        return (f == Format::Interstitial ? "i:" : "r:") + unit;
    }
    bool Ready(Format f, const std::string& unit) const {
        auto it = ready_.find(Key(f, unit));
        return initialized && it != ready_.end() && it->second;
    }
    FullScreenEvents& Events(Format f) { return f == Format::Interstitial ? interstitial : rewarded; }
    static AdInfo Info(const std::string& unit) { return AdInfo{unit, "scripted", ""}; }
    std::map<std::string, bool> ready_;
};

}  // namespace sdk::ads
