/*
 * Loads, checks and saves the player record held in the game context. Load parses the stored text
 * into a separate object, sets damaged text aside, resets out-of-range numbers, then installs the
 * record and applies the after-load rules. Save copies the event flag back from AppTempData,
 * stamps the time and writes the JSON. Screens edit the record in place between the two, and Save
 * does nothing until a Load has succeeded in installing one.
 */
#include "player/UserData.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/persist/JsonRecord.h"
#include "engine/persist/PlayerPrefs.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

PlayerRecord& Record() { return GameContext::Active().Get<PlayerRecord>(); }

// Plausible bounds: beyond them a stored number is damage, and counting on from it
// would overflow.
constexpr int kMaxLevelNumber = 1000000;
// A 32-bit int reaches 2,147,483,647, so a counter accepted at this limit still has room for over
// a billion steps.
constexpr int kMaxCounter = 1000000000;
constexpr int kMaxBackups = 20;

std::time_t Now() {
    const PlayerRecord& r = Record();
    return r.clock ? r.clock() : std::time(nullptr);
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The first backup slot that is free or already holds this very text. With every slot
// taken the text goes to a file beside the store: a backup is never overwritten.
std::string KeepAside(const std::string& text) {
    // Slot 1 is the plain key, slot 2 ends in "_2", and so on up to "_20". Reusing a slot with
    // identical text keeps repeated loads of the same damaged record from filling them all.
    for (int n = 1; n <= kMaxBackups; ++n) {
        const std::string key =
            n == 1 ? UserData::kBackupKey : std::string(UserData::kBackupKey) + "_" + std::to_string(n);
        if (eng::PlayerPrefs::HasKey(key) && eng::PlayerPrefs::GetString(key) != text) continue;
        eng::PlayerPrefs::SetString(key, text);
        return "under \"" + key + "\"";
    }
    const std::string file = eng::PlayerPrefs::WriteBesideStore(UserData::kBackupKey, text);
    return file.empty() ? "nowhere (no backup slot is free and no file can be written)" : "in " + file;
}

// Reads digits into v; advances p.
bool Number(const char*& p, const char* end, int digits, int& v) {
    if (end - p < digits) return false;
    // Every character is checked first because from_chars alone would accept a minus sign or stop
    // early at a non-digit.
    for (int i = 0; i < digits; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    std::from_chars(p, p + digits, v);
    p += digits;
    return true;
}

bool Expect(const char*& p, const char* end, char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
}

// Both bounds are inclusive. Recording the name is what makes Load back up the stored text and
// list the field in its warning.
void Range(int& v, int lo, int hi, int fresh, const char* name, std::vector<std::string>& problems) {
    if (v >= lo && v <= hi) return;
    v = fresh;
    problems.push_back(name);
}

}  // namespace

std::string UserData::FormatDateTime(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Accepts "YYYY-MM-DD", optionally followed by " " or "T", "HH:MM[:SS]" and a "Z".
bool UserData::ParseDate(const std::string& text, int& year, int& month, int& day) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && *p == ' ') ++p;
    int y = 0, m = 0, d = 0;
    if (!Number(p, end, 4, y) || !Expect(p, end, '-') || !Number(p, end, 2, m) || !Expect(p, end, '-') ||
        !Number(p, end, 2, d))
        return false;
    // The calendar check knows leap years: 2024-02-29 passes, 2023-02-29 does not. Year 0 is valid
    // to the chrono types, so it is refused separately.
    if (y < 1 || !std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                              std::chrono::day{static_cast<unsigned>(d)}}
                      .ok())
        return false;
    if (p != end && (*p == ' ' || *p == 'T')) {
        ++p;
        int hh = 0, mm = 0, ss = 0;
        if (!Number(p, end, 2, hh) || !Expect(p, end, ':') || !Number(p, end, 2, mm)) return false;
        if (p != end && *p == ':') {
            ++p;
            if (!Number(p, end, 2, ss)) return false;
        }
        // Second 60 is allowed for a leap second.
        if (hh > 23 || mm > 59 || ss > 60) return false;
        if (p != end && *p == 'Z') ++p;
    }
    while (p != end && *p == ' ') ++p;
    if (p != end) return false;
    // The outputs are written only after the whole text has been accepted, so a failed call leaves
    // the caller's values alone.
    year = y;
    month = m;
    day = d;
    return true;
}

// Replaces each number outside its bounds with a fresh value. maxLevel is not checked because
// ApplyAfterLoadRules computes it anew from level.
void UserData::CheckRanges(std::vector<std::string>& problems) {
    UserData fresh;
    Range(activeCount, 0, kMaxCounter, fresh.activeCount, "activeCount", problems);
    Range(level, 1, kMaxLevelNumber, fresh.level, "level", problems);
    Range(levelEvent, 1, kMaxLevelNumber, fresh.levelEvent, "levelEvent", problems);
    Range(maxLevelEvent, 1, kMaxLevelNumber, fresh.maxLevelEvent, "maxLevelEvent", problems);
    TempData& t = tempData;
    Range(t.useHintCount, 0, kMaxCounter, 0, "tempData.useHintCount", problems);
    Range(t.rewardedAdsCount, 0, kMaxCounter, 0, "tempData.rewardedAdsCount", problems);
    Range(t.fullAdsCount, 0, kMaxCounter, 0, "tempData.fullAdsCount", problems);
    Range(t.activeDay, 0, kMaxCounter, 0, "tempData.activeDay", problems);
    Range(t.session, 0, kMaxCounter, 0, "tempData.session", problems);
}

void UserData::ApplyAfterLoadRules(std::time_t now) {
    activeCount += 1;
    // Level 5 gives 312 and level 400 gives 400; the stored maxLevel plays no part.
    maxLevel = std::max(kOpenLevels, level);
    maxLevelEvent = std::max(maxLevelEvent, levelEvent);
    if (eraserId.empty()) eraserId = "eraser_0";
    // Must follow the line above, so that the list starts with a real id and not an empty one.
    if (unlockedEraserIds.empty()) unlockedEraserIds.push_back(eraserId);
    // During the session this flag is the working copy; Save writes it back to selectEvent.
    GameContext::Active().Get<AppTempData>().level_event_summer = selectEvent;

    tempData.session += 1;
    int y = 0, m = 0, d = 0;
    if (ParseDate(tempData.lastActiveTime, y, m, d)) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        // tm_year counts from 1900 and tm_mon from 0, hence the offsets. Dates are compared in UTC
        // and any difference adds exactly one, so returning after five days still counts as one
        // more active day.
        if (tm.tm_year + 1900 != y || tm.tm_mon + 1 != m || tm.tm_mday != d) tempData.activeDay += 1;
    } else if (tempData.activeDay == 0) {
        // With no readable last date, as on a first start, today becomes day 1; a count already
        // above zero is kept.
        tempData.activeDay = 1;
    }
}

UserData* UserData::current() {
    GameContext* ctx = GameContext::TryActive();
    PlayerRecord* r = ctx ? ctx->Find<PlayerRecord>() : nullptr;
    return r ? r->current.get() : nullptr;
}

bool UserData::Load(bool forceReload) {
    PlayerRecord& r = Record();
    if (r.loaded && !forceReload) return false;
    UserData record;
    const std::string text = eng::PlayerPrefs::GetString(kStoreKey, "");
    if (!text.empty()) {
        // Parsed apart from the record, so text that fails halfway leaves the fresh values intact.
        UserData parsed;
        std::vector<std::string> problems;
        if (!eng::Json::FromText(text, parsed, &problems)) {
            const std::string where = KeepAside(text);
            eng::Log::Error("Stored \"", kStoreKey, "\" is not a valid record; kept ", where,
                            ", starting from a fresh record");
        } else {
            // Adds to the list the parser was given, so one backup and one warning cover both
            // kinds of problem.
            parsed.CheckRanges(problems);
            if (!problems.empty()) {
                const std::string where = KeepAside(text);
                eng::Log::Warning("Stored \"", kStoreKey, "\" has unusable values (", Join(problems),
                                  "); they start fresh, the stored text is kept ", where);
            }
            record = std::move(parsed);
        }
    }
    // Assigning into the existing object keeps pointers obtained from current() valid across a
    // forced reload.
    if (r.current)
        *r.current = std::move(record);
    else
        r.current = std::make_unique<UserData>(std::move(record));
    // Runs for fresh records too, so a first start ends with activeCount and session at 1. A
    // forced reload also adds one to the stored counters.
    r.current->ApplyAfterLoadRules(Now());
    r.loaded = true;
    return true;
}

bool UserData::Save() {
    GameContext* ctx = GameContext::TryActive();
    PlayerRecord* r = ctx ? ctx->Find<PlayerRecord>() : nullptr;
    // Without a loaded record there is nothing to write, and the stored text must not be replaced
    // by defaults.
    if (!r || !r->loaded || !r->current) return false;
    UserData& u = *r->current;
    u.selectEvent = ctx->Get<AppTempData>().level_event_summer;
    if (!u.tempData.dontSerializeDateTime) u.tempData.lastActiveTime = FormatDateTime(Now());
    // The text is made last so that it includes the event flag and time set just above.
    eng::PlayerPrefs::SetString(kStoreKey, eng::Json::ToText(u));
    return eng::PlayerPrefs::Save();
}

bool UserData::IsLoaded() {
    GameContext* ctx = GameContext::TryActive();
    PlayerRecord* r = ctx ? ctx->Find<PlayerRecord>() : nullptr;
    return r && r->loaded;
}

// The clock sits beside the record, so it can be set before Load and survives a reload. An empty
// function brings back the system clock.
void UserData::SetClock(std::function<std::time_t()> now) { Record().clock = std::move(now); }

}  // namespace scr
