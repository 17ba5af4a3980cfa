/*
 * Imitates an ad network with creatives from a local list, including its delays and failures. A
 * load runs on the worker after the set latency and files a creative in `loaded_` under its format
 * and unit; Show takes it out and passes it to HouseAdOverlay. The overlay's Report calls come
 * back here and are posted to the worker as events. `mutex_` guards the state shared by the main
 * loop and the worker, and is released before events are raised, so handlers can call back into
 * the service.
 */
#include "sdk/ads/HouseAds.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "sdk/settings/ServiceSettings.h"

namespace sdk::ads {

namespace {
AdInfo Info(const std::string& unit, const Creative& c) { return AdInfo{unit, "house", c.id}; }
const char* Name(AdFormat f) {
    return f == AdFormat::Interstitial ? "interstitial" : f == AdFormat::Rewarded ? "rewarded" : "banner";
}
}  // namespace

std::vector<Creative> LoadCreatives(const std::string& contentPath) {
    const std::string path = eng::Assets::ContentDir() + "/" + contentPath;
    std::ifstream in(path);
    // Parsing without exceptions turns a missing or malformed file into a value that is not an
    // object, which ends in the plain card below.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<Creative> out;
    if (j.is_object() && j.contains("creatives") && j["creatives"].is_array()) {
        for (const auto& c : j["creatives"]) {
            // Only a string id is required; any other text that is missing or not a string becomes
            // empty.
            if (!c.is_object() || !c.value("id", nlohmann::json()).is_string()) continue;
            auto text = [&](const char* k) {
                auto it = c.find(k);
                return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            out.push_back({text("id"), text("title"), text("tagline"), text("card"), text("banner")});
        }
    }
    if (out.empty()) {
        eng::Log::Error(contentPath, ": no usable \"creatives\" list; house ads show a plain card");
        // Keeps the list from being empty, as PickCreative takes a remainder by its size.
        out.push_back({"plain", "Scrubla", "", "", ""});
    }
    return out;
}

HouseAds::Options HouseAds::OptionsFromSettings() {
    Options o;
    o.fill = settings::Number("ads_fill", 1, 0, 1);
    o.latency = settings::Number("ads_latency", 1, 0, 600);
    const std::string failure = settings::Text("ads_failure", "none");
    if (failure == "load")
        o.failure = Failure::Load;
    else if (failure == "display")
        o.failure = Failure::Display;
    else if (failure != "none" && !failure.empty())
        eng::Log::Warning("setting ads_failure must be none, load or display; using none");
    o.countdown = settings::Number("ads_countdown", 3, 0, 60);
    o.rewardedLength = settings::Number("ads_rewarded_length", 5, 0.1, 120);
    o.seed = uint64_t(settings::Number("ads_seed", 0, 0, 1e15));
    return o;
}

HouseAds::HouseAds() : HouseAds(OptionsFromSettings()) {}

// A seed of 0 asks for a random one; any other value makes the sequence of fill draws repeatable.
HouseAds::HouseAds(Options options, std::vector<Creative> creatives)
    : options_(options),
      creatives_(std::move(creatives)),
      random_(options.seed ? options.seed : std::random_device{}()),
      worker_("ads", options.manualWorker) {}

// Only stores the key. InitializeSdk reads it when called, so the key has to be set first.
void HouseAds::SetSdkKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    key_ = key;
}

void HouseAds::InitializeSdk() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call, during or after initialisation, does nothing, so onSdkInitialized is
        // raised once.
        if (initialized_ || initializing_) return;
        // Returns before `initializing_` is set, so a later call with a key can still succeed.
        if (key_.empty()) {
            eng::Log::Error("house ads: no SDK key given; ads stay off");
            return;
        }
        initializing_ = true;
    }
    worker_.PostAfter(options_.initDelay, [this] {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            initialized_ = true;
        }
        // Raised outside the lock: a handler that asked IsInitialized() while it was held would
        // lock the same mutex twice.
        onSdkInitialized();
    });
}

bool HouseAds::IsInitialized() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialized_;
}

bool HouseAds::DrawFill() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The draw is at least 0 and below 1, so a fill of 1 always loads and 0 never does; at 0.25 a
    // draw of 0.1 loads and one of 0.25 does not.
    return std::uniform_real_distribution<double>(0, 1)(random_) < options_.fill;
}

Creative HouseAds::PickCreative() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes creatives in turn and wraps around: with three, the fourth pick repeats the first.
    // Interstitials, rewarded cards and banners share the one counter.
    return creatives_[nextCreative_++ % creatives_.size()];
}

void HouseAds::Load(AdFormat f, const std::string& unit) {
    // `unit` is captured by value because the task runs after the caller's string may be gone.
    worker_.PostAfter(options_.latency, [this, f, unit] {
        ErrorInfo error;
        // Initialisation is checked when the delay has passed, not when the load was asked for, so
        // a load requested slightly early can still succeed. The fill is drawn last, so loads that
        // fail for another reason use up no random number.
        if (!IsInitialized())
            error = {-5601, "SDK not initialized"};
        else if (options_.failure == Failure::Load)
            error = {-1009, "no network"};
        else if (!DrawFill())
            error = {204, "no fill"};
        if (error.code != 0) {
            eng::Log::Info("house ads: ", Name(f), " load failed (", error.message, ")");
            Events(f).onLoadFailed(unit, error);
            return;
        }
        const Creative c = PickCreative();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // One creative is kept per format and unit; loading again before a show replaces it.
            loaded_[{f, unit}] = c;
        }
        eng::Log::Info("house ads: ", Name(f), " loaded (", c.id, ")");
        Events(f).onLoaded(unit, Info(unit, c));
    });
}

bool HouseAds::Ready(AdFormat f, const std::string& unit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialized_ && loaded_.count({f, unit}) > 0;
}

void HouseAds::Show(AdFormat f, const std::string& unit) {
    Creative c;
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loaded_.find({f, unit});
        if (initialized_ && it != loaded_.end()) {
            ready = true;
            c = it->second;
            // Removed before the failure setting is looked at, so a display failure uses up the
            // load too and the caller has to load again.
            loaded_.erase(it);  // one load, one show
        }
    }
    if (!ready || options_.failure == Failure::Display) {
        eng::Log::Info("house ads: ", Name(f), ready ? " failed to display (as set)" : " shown while not ready");
        const ErrorInfo e = ready ? ErrorInfo{-23, "display failed"} : ErrorInfo{-24, "ad not ready"};
        // Posted, so the caller's Show returns before the failure is told. When nothing was
        // loaded, `c` is still empty and so is the creative id in the event.
        worker_.Post([this, f, unit, e, c] { Events(f).onDisplayFailed(unit, e, Info(unit, c)); });
        return;
    }
    eng::Log::Info("house ads: ", Name(f), " shown (", c.id, ")");
    // Called with the mutex released, as the overlay reports the display back to this object
    // before Present returns.
    HouseAdOverlay::Present(f, unit, c, options_.countdown, options_.rewardedLength);
}

// This and the other Report methods are called by the overlay and only post, so their handlers run
// through the worker like those for loads. The creative is copied because the overlay may have
// moved on to another card by then.
void HouseAds::ReportDisplayed(AdFormat f, const std::string& unit, const Creative& c) {
    worker_.Post([this, f, unit, c] { Events(f).onDisplayed(unit, Info(unit, c)); });
}

void HouseAds::ReportClicked(AdFormat f, const std::string& unit, const Creative& c) {
    worker_.Post([this, f, unit, c] { Events(f).onClicked(unit, Info(unit, c)); });
}

void HouseAds::ReportReward(const std::string& unit, const Creative& c) {
    worker_.Post([this, unit, c] { rewarded.onReceivedReward(unit, Reward{}, Info(unit, c)); });
}

void HouseAds::ReportClosed(AdFormat f, const std::string& unit, const Creative& c) {
    worker_.Post([this, f, unit, c] { Events(f).onHidden(unit, Info(unit, c)); });
}

void HouseAds::CreateBanner(const std::string& unit, BannerPosition) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The unit is set at once, not when the load ends, so the colour, width and show calls
        // that follow already match it. Only `loaded` is reset; the other banner settings carry
        // over.
        banner_.unit = unit;
        banner_.loaded = false;
    }
    worker_.PostAfter(options_.latency, [this, unit] {
        const bool fail = !IsInitialized() || options_.failure == Failure::Load || !DrawFill();
        if (fail) {
            banner.onLoadFailed(unit, ErrorInfo{204, "no fill"});
            return;
        }
        const Creative c = PickCreative();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Another CreateBanner may have changed the unit during the delay; the late result is
            // then dropped without an event.
            if (banner_.unit != unit) return;
            banner_.loaded = true;
            banner_.creative = c;
        }
        banner.onLoaded(unit, Info(unit, c));
    });
    // The overlay has to exist for its Update to start asking Banner() for the state.
    HouseAdOverlay::Ensure();
}

void HouseAds::SetBannerBackgroundColor(const std::string& unit, eng::Rgba color) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (banner_.unit == unit) banner_.background = color;
}

void HouseAds::SetBannerWidth(const std::string& unit, float pixels) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (banner_.unit == unit) banner_.widthPixels = pixels;
}

void HouseAds::ShowBanner(const std::string& unit) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Can come before the load has finished: the overlay waits for both flags, so the strip
        // appears once the creative arrives. A unit other than the current one changes nothing.
        if (banner_.unit == unit) banner_.visible = true;
    }
    HouseAdOverlay::Ensure();
}

void HouseAds::HideBanner(const std::string& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (banner_.unit == unit) banner_.visible = false;
}

HouseAds::BannerState HouseAds::Banner() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made while the lock is held, so the overlay never reads a creative the worker is
    // half way through writing.
    return banner_;
}

}  // namespace sdk::ads
