// The player record: everything the game remembers about the player, stored as one
// compact JSON text under "user_data" in the preference store.
//
//     UserData::Load();                       // once at start-up; a second call does nothing
//     UserData::current()->level += 1;        // every screen reads and writes it in place
//     UserData::Save();                       // on pause and quit, and at the save points
//
// The record is the session's (it lives in the game context, shared/GameContext.h):
// `current()` is null until the first Load of the session and is never replaced
// afterwards (Load(true) assigns into the same object); a new context starts unloaded. Reading is tolerant: absent keys
// keep fresh values, unknown keys are ignored. Stored text that is not JSON, or that holds values of a wrong type or
// out of range, is first kept aside under "user_data_backup" (or the next free "user_data_backup_N") with one log line;
// the unusable values start fresh. The backup is written in the same transaction as the next save, so the old text is
// never lost.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scr {

// Counters for analytics, nested under "tempData".
struct TempData {
    int useHintCount = 0;
    int rewardedAdsCount = 0;
    int fullAdsCount = 0;
    int activeDay = 0;
    int session = 0;
    std::string lastActiveTime;  // UTC date and time of the last save, "" before the first
    bool logEventActive3rdDay = false;
    bool dontSerializeDateTime = false;  // a save leaves lastActiveTime alone

    template <class F>
    void Fields(F& f) {
        f("useHintCount", useHintCount);
        f("rewardedAdsCount", rewardedAdsCount);
        f("fullAdsCount", fullAdsCount);
        f("activeDay", activeDay);
        f("session", session);
        f("lastActiveTime", lastActiveTime);
        f("logEventActive3rdDay", logEventActive3rdDay);
        f("dontSerializeDateTime", dontSerializeDateTime);
    }
};

class UserData {
public:
    int activeCount = 0;
    int level = 1;
    int maxLevel = 1;
    int levelEvent = 1;
    int maxLevelEvent = 1;
    std::string eraserId = "eraser_0";
    std::vector<std::string> unlockedEraserIds;
    bool rated = false;
    bool selectEvent = false;
    TempData tempData;

    template <class F>
    void Fields(F& f) {
        f("activeCount", activeCount);
        f("level", level);
        f("maxLevel", maxLevel);
        f("levelEvent", levelEvent);
        f("maxLevelEvent", maxLevelEvent);
        f("eraserId", eraserId);
        f("unlockedEraserIds", unlockedEraserIds);
        f("rated", rated);
        f("selectEvent", selectEvent);
        f("tempData", tempData);
    }

    // The record in use; null before the first Load (or with no game context up).
    static UserData* current();

    // Loads the stored record into `current` and applies the after-load rules. False when
    // a record is already loaded and forceReload is false (then nothing changes).
    static bool Load(bool forceReload = false);
    // Writes `current` under "user_data" and flushes the store; nothing before a load.
    // False when nothing reached the disk (no record yet, or a store the run only reads).
    static bool Save();
    static bool IsLoaded();

    static constexpr const char* kStoreKey = "user_data";
    static constexpr const char* kBackupKey = "user_data_backup";
    // The normal level-select grid opens at least this far at every load.
    static constexpr int kOpenLevels = 312;

    // Wall clock used for the day counter and lastActiveTime (UTC seconds); tests pin it
    // for the session.
    static void SetClock(std::function<std::time_t()> now);
    // UTC date-time text as stored in lastActiveTime, and its lenient reading.
    static std::string FormatDateTime(std::time_t utc);
    // True when `text` holds a valid date (with an optional time); gives its calendar date.
    static bool ParseDate(const std::string& text, int& year, int& month, int& day);

private:
    void ApplyAfterLoadRules(std::time_t now);
    void CheckRanges(std::vector<std::string>& problems);
};

// The session's record and what the store said about it (a game-context value).
struct PlayerRecord {
    std::unique_ptr<UserData> current;
    bool loaded = false;
    std::function<std::time_t()> clock;  // unset: the system clock
};

// Values that live beside the record for the session and are never stored on their own
// (a game-context value: GameContext::Of(*this).Get<AppTempData>()).
struct AppTempData {
    // Placement tag of the next forced interstitial: "win" (next button) or "select" (grids).
    std::string loadlevel_position_forced_ads = "win";
    // The event track is being played; saved in UserData::selectEvent.
    bool level_event_summer = false;
};

}  // namespace scr
