/*
 * Keeps the ad pacing and rate-level values in force, taking new ones from the preference store
 * and then from the remote document. The service's fetch callback only posts to the main loop;
 * there FetchComplete activates the document, runs the fetched values through their checks and
 * saves the outcome as the next run's cache. All state is in the session's RemoteValues.
 * LoadCachedValue has to run before InitializeService, which hands the values then in force to the
 * service as its defaults.
 */
#include "services/RemoteConfig.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "services/CallBackMainThreadBack.h"
#include "services/FetchReport.h"
#include "shared/GameContext.h"

namespace scr {

namespace {
// Decimal 32-bit integer with optional surrounding white space and sign.
bool ParseInt32(const std::string& piece, int& out) {
    // Only the ends are trimmed: " 30 " reads as 30, while "3 0" fails the digit test below. A
    // blank piece or a lone sign fails too, and out is written only on success.
    size_t b = 0, e = piece.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (b < e && space(piece[b])) ++b;
    while (e > b && space(piece[e - 1])) --e;
    if (b == e) return false;
    const std::string t = piece.substr(b, e - b);
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    // strtoll signals overflow through errno, which it does not clear, so an old ERANGE has to go
    // first. The int limits need their own test because long long is wider: 3000000000 converts
    // without error but is refused.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}
}  // namespace

std::string RemoteConfig::Shortened(const std::string& text) {
    if (text.size() <= kLoggedTextLength) return text;
    // Cut on a character boundary, so the line stays valid UTF-8.
    size_t cut = kLoggedTextLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // If a three-byte character starts at byte 99, byte 100 is a continuation byte and the cut
    // moves back to 99.
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " characters)";
}

RemoteValues& RemoteConfig::values() { return GameContext::Active().Get<RemoteValues>(); }

namespace {

std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A string that parsed to no level at all switches the rating prompt and the rate-level
// lock off; whoever set it hears of it once per string in a run.
void WarnIfNoRateLevels(const char* what) {
    RemoteValues& v = RemoteConfig::values();
    // Comparing with the last string warned about keeps quiet when a fetch brings the same string
    // as the cache; a different one without levels warns again.
    if (!v.rateLevels.empty() || v.warnedRateData == v.levelRateData) return;
    v.warnedRateData = v.levelRateData;
    eng::Log::Warning(what, " levelRateData \"", RemoteConfig::Shortened(v.levelRateData),
                      "\" gives no rate levels: no rating prompt and no rate-level lock this run");
}

}  // namespace

void RemoteConfig::LoadCachedValue() {
    // The store is outside input too: a damaged value falls back to what is in force, with
    // one line naming the key.
    auto seconds = [](const char* key, float& field) {
        // The value in force is passed as the default, so a key that was never saved leaves the
        // field as it is.
        const float v = eng::PlayerPrefs::GetFloat(key, field);
        if (std::isfinite(v) && v >= 0 && v <= float(kMaxIntervalSeconds)) {
            field = v;
            return;
        }
        eng::Log::Warning("cached value ", key, " ", Number(v), " is out of range (0 to ", kMaxIntervalSeconds,
                          " seconds); ", Number(field), " is used");
    };
    seconds("ads_interval", values().interstitialAds_Interval);
    seconds("ads_start", values().interstitialAds_StartDelay);
    const int level = eng::PlayerPrefs::GetInt("ads_level", values().forceAds_LevelStart);
    if (level >= 0)
        values().forceAds_LevelStart = level;
    else
        eng::Log::Warning("cached value ads_level ", level, " is below 0; ", values().forceAds_LevelStart, " is used");
    values().levelRateData = eng::PlayerPrefs::GetString("levelRateData", values().levelRateData);
    // With nothing cached this parses the built-in string, which is how rateLevels, empty at
    // first, gets its levels without a fetch.
    if (!ParseRateLevelData()) {
        // Marking the string as warned about keeps the WarnIfNoRateLevels call below from adding a
        // second line for it.
        values().warnedRateData = values().levelRateData;
        eng::Log::Warning("cached value levelRateData \"", Shortened(values().levelRateData),
                          "\" does not parse: no rate levels until a valid one is fetched");
    }
    WarnIfNoRateLevels("cached value");
}

void RemoteConfig::InitializeService() {
    sdk::remote_config::Service().SetDefaults({{"ads_interval", double(values().interstitialAds_Interval)},
                                               {"ads_start", double(values().interstitialAds_StartDelay)},
                                               {"ads_level", int64_t(values().forceAds_LevelStart)},
                                               {"levelRateData", values().levelRateData}});
    eng::Log::Info("RemoteConfig configured and ready!");
    FetchDataAsync();
}

void RemoteConfig::FetchDataAsync() {
    // With no source configured the defaults and the cache serve, without a word.
    if (!sdk::remote_config::Service().IsConfigured()) return;
    eng::Log::Info("Fetching data...");
    // The callback touches no game state. It queues FetchComplete with its own copy of task, so
    // values() changes on the main loop whichever thread the callback arrives on.
    sdk::remote_config::Service().FetchAsync(0, [](sdk::remote_config::TaskStatus task) {
        CallBackMainThreadBack::ExecuteInUpdate([task] { FetchComplete(task); });
    });
}

void RemoteConfig::FetchComplete(sdk::remote_config::TaskStatus task) {
    // A fetch that did not succeed ends here, before anything is activated, read or saved, so it
    // cannot disturb the cache.
    if (!ReportFetch(task)) return;
    auto& service = sdk::remote_config::Service();
    service.ActivateAsync();
    eng::Log::Info("Remote data loaded and ready (last fetch time ", FetchTimeText(service.Info().fetchTime), ").");
    RefrectProperties();
}

void RemoteConfig::RefrectProperties() {
    ReadFetchedValues();
    eng::Log::Warning("Force Ads Interval: ", values().interstitialAds_Interval);
    eng::Log::Warning("interstitialAds_StartDelay: ", values().interstitialAds_StartDelay);
    eng::Log::Warning("LevelStart Ads: ", values().forceAds_LevelStart);
    eng::Log::Warning("levelRateData: ", Shortened(values().levelRateData));
    // What is saved has been through the checks: a fetched interval of 5000 is stored as 3600,
    // which LoadCachedValue accepts in the next run.
    SaveDefaultValue();
}

void RemoteConfig::ReadFetchedValues() {
    auto& service = sdk::remote_config::Service();
    // Remote values are checked where they enter: a wrong type or an absurd value keeps
    // what is in force, with one line naming the key.
    const auto interval = service.GetValue("ads_interval").AsDouble();
    // NaN and the infinities compare false both ways: a clamp would let them through.
    if (interval && std::isfinite(*interval))
        values().interstitialAds_Interval = float(std::clamp(*interval, 0.0, kMaxIntervalSeconds));
    else
        eng::Log::Warning("remote value ads_interval is not a number; keeping ", values().interstitialAds_Interval);
    // An integer out of range is clamped and not refused: -3 becomes 0. The clamp works in 64
    // bits, so the cast to int cannot overflow.
    const auto level = service.GetValue("ads_level").AsLong();
    if (level)
        values().forceAds_LevelStart = int(std::clamp<int64_t>(*level, 0, INT_MAX));
    else
        eng::Log::Warning("remote value ads_level is not an integer; keeping ", values().forceAds_LevelStart);
    const auto rate = service.GetValue("levelRateData").AsString();
    if (rate) {
        // ParseRateLevelData reads its text from values(), so the new string must be put there
        // before it is known to parse; the old one is kept to be restored on failure.
        const std::string previous = values().levelRateData;
        values().levelRateData = *rate;
        if (!ParseRateLevelData()) {
            eng::Log::Warning("remote value levelRateData \"", Shortened(*rate), "\" does not parse; keeping \"",
                              Shortened(previous), "\"");
            values().levelRateData = previous;
        } else {
            WarnIfNoRateLevels("remote value");
        }
    } else {
        eng::Log::Warning("remote value levelRateData is not text; keeping \"", Shortened(values().levelRateData),
                          "\"");
    }
}

// Splits the string at each '|' and reads the pieces as integers. Only the last piece may be
// something else, and it then switches the lock off: "10|30|x" gives levels 10 and 30 without the
// lock, while "10|x|30" fails. A string with no bar is a single last piece, so plain text parses
// to no levels at all.
bool RemoteConfig::ParseRateLevelData() {
    std::vector<int> levels;
    bool lock = values().lockAdsAtRateLevel;
    size_t start = 0;
    while (true) {
        const size_t bar = values().levelRateData.find('|', start);
        const bool last = bar == std::string::npos;
        const std::string piece = values().levelRateData.substr(start, last ? std::string::npos : bar - start);
        int v = 0;
        if (ParseInt32(piece, v)) {
            levels.push_back(v);
        } else if (last) {
            lock = false;
        } else {
            return false;
        }
        if (last) break;
        start = bar + 1;
    }
    // Levels and lock are gathered in locals and stored only once the whole string has passed, so
    // a failure halfway leaves no partly read list.
    values().rateLevels = std::move(levels);
    values().lockAdsAtRateLevel = lock;
    return true;
}

// The keys and types must match those LoadCachedValue reads; a key renamed only here would no
// longer reach the next run.
void RemoteConfig::SaveDefaultValue() {
    eng::PlayerPrefs::SetFloat("ads_interval", values().interstitialAds_Interval);
    eng::PlayerPrefs::SetFloat("ads_start", values().interstitialAds_StartDelay);
    eng::PlayerPrefs::SetInt("ads_level", values().forceAds_LevelStart);
    eng::PlayerPrefs::SetString("levelRateData", values().levelRateData);
    eng::PlayerPrefs::Save();
}

}  // namespace scr
