#include "services/RemoteConfig.h"

#include <cerrno>
#include <cstdlib>
#include <climits>

#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"

namespace scr {

namespace {
// Decimal 32-bit integer with optional surrounding white space and sign.
bool ParseInt32(const std::string& piece, int& out) {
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
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}
}  // namespace

void RemoteConfig::LoadCachedValue() {
    interstitialAds_Interval = eng::PlayerPrefs::GetFloat("ads_interval", interstitialAds_Interval);
    interstitialAds_StartDelay = eng::PlayerPrefs::GetFloat("ads_start", interstitialAds_StartDelay);
    forceAds_LevelStart = eng::PlayerPrefs::GetInt("ads_level", forceAds_LevelStart);
    levelRateData = eng::PlayerPrefs::GetString("levelRateData", levelRateData);
    ParseRateLevelData();
}

void RemoteConfig::InitializeService() {
    eng::Log::Info("RemoteConfig configured and ready!");
    FetchDataAsync();
}

void RemoteConfig::FetchDataAsync() { eng::Log::Info("Fetching data..."); }

void RemoteConfig::RefrectProperties() {
    ParseRateLevelData();
    eng::Log::Warning("Force Ads Interval: ", interstitialAds_Interval);
    eng::Log::Warning("interstitialAds_StartDelay: ", interstitialAds_StartDelay);
    eng::Log::Warning("LevelStart Ads: ", forceAds_LevelStart);
    eng::Log::Warning("levelRateData: ", levelRateData);
    SaveDefaultValue();
}

bool RemoteConfig::ParseRateLevelData() {
    std::vector<int> levels;
    bool lock = lockAdsAtRateLevel;
    size_t start = 0;
    while (true) {
        const size_t bar = levelRateData.find('|', start);
        const bool last = bar == std::string::npos;
        const std::string piece = levelRateData.substr(start, last ? std::string::npos : bar - start);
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
    rateLevels = std::move(levels);
    lockAdsAtRateLevel = lock;
    return true;
}

void RemoteConfig::SaveDefaultValue() {
    eng::PlayerPrefs::SetFloat("ads_interval", interstitialAds_Interval);
    eng::PlayerPrefs::SetFloat("ads_start", interstitialAds_StartDelay);
    eng::PlayerPrefs::SetInt("ads_level", forceAds_LevelStart);
    eng::PlayerPrefs::SetString("levelRateData", levelRateData);
    eng::PlayerPrefs::Save();
}

void RemoteConfig::ResetClassState() {
    interstitialAds_Interval = 20.0f;
    interstitialAds_StartDelay = 25.0f;
    forceAds_LevelStart = 5;
    levelRateData = "10|30|70|120|180|250";
    lockAdsAtRateLevel = true;
    rateLevels.clear();
}

}  // namespace scr
