// RemoteConfig: interstitial pacing and rate levels, from built-in values, the copy
// cached in the preference store, and one fetch of the remote document per run.
//
//     float wait = RemoteConfig::values().interstitialAds_Interval;  // read when a wait begins
//     if (level >= RemoteConfig::values().forceAds_LevelStart) ...
//
// The analytics tracker drives it: LoadCachedValue when it starts, InitializeService once
// the services are available. Everything runs on the main loop; fetch results come back
// through the main-loop queue. Remote values are clamped to sane ranges where they enter;
// cached ones out of range give way to the values in force, with one line naming the key;
// remote text goes into the log shortened.
// Trap: levelRateData is parsed into rateLevels and lockAdsAtRateLevel only by
// ParseRateLevelData; a string that fails to parse leaves both as they were.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/remote_config/RemoteConfigService.h"

namespace scr {

// The values in force for the session (a game-context value), built-in until the cache
// or a fetch says otherwise.
struct RemoteValues {
    float interstitialAds_Interval = 20.0f;
    float interstitialAds_StartDelay = 25.0f;
    int forceAds_LevelStart = 5;
    std::string levelRateData = "10|30|70|120|180|250";
    bool lockAdsAtRateLevel = true;
    std::vector<int> rateLevels;
    // The last rate string this run warned about (see RemoteConfig.cpp).
    std::optional<std::string> warnedRateData;
};

struct RemoteConfig {
    // The active session's values.
    static RemoteValues& values();

    // Longest interval or start delay a remote or cached value may ask for.
    static constexpr double kMaxIntervalSeconds = 3600;
    // Remote text goes into log lines at most this long (a rate string may hold thousands
    // of levels).
    static constexpr size_t kLoggedTextLength = 100;
    static std::string Shortened(const std::string& text);

    static void LoadCachedValue();
    static void InitializeService();
    static void FetchDataAsync();
    static void FetchComplete(sdk::remote_config::TaskStatus task);
    static void RefrectProperties();
    // The part of RefrectProperties that takes the service's values into values(), each
    // checked (one warning line for a value that is kept out); nothing is logged or saved
    // besides.
    static void ReadFetchedValues();
    // True when the string parsed (fields updated); false leaves them as they were.
    static bool ParseRateLevelData();
    static void SaveDefaultValue();
};

}  // namespace scr
