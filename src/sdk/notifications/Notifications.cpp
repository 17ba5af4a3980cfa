/*
 * Keeps reminders and channels in one JSON file and shows those reminders that have come due. The
 * file holds the state between calls: each method that changes or lists the schedule reads it
 * afresh, and a change is written back whole. SendNotification appends an entry with the next id,
 * and ShowDue later shows the due entries and drops them or moves them on. ParseSchedule and
 * ScheduleText are the two directions of the file format and must agree on its keys.
 */
#include "sdk/notifications/Notifications.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/content/Assets.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "engine/persist/PrivateFile.h"
#include "engine/system/Application.h"

namespace sdk::notifications {

namespace {
std::function<std::time_t()> clock;
std::unique_ptr<INotifications> current;
}  // namespace

void SetClock(std::function<std::time_t()> now) { clock = std::move(now); }
std::time_t Now() { return clock ? clock() : std::time(nullptr); }

// mktime normalises a day past the month's end, so 30 January plus 3 is read as 33 January and
// becomes 2 February. Moving the calendar day instead of adding 86400 seconds keeps the clock hour
// across a summer time change.
std::time_t AddLocalDays(std::time_t t, int days) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday += days;
    tm.tm_isdst = -1;  // let the zone say whether the new day is in summer time
    return std::mktime(&tm);
}

// Gives today's local hour, or tomorrow's once it has passed. With hour 9, both 08:30 and 09:00:00
// give today at 09:00, and 09:00:01 gives tomorrow.
std::time_t NextDailyAt(std::time_t now, int hour) {
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = hour;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (now > t) t = AddLocalDays(t, 1);
    return t;
}

std::string SchedulePath() { return eng::DataDirectory::Get() + "/reminders.json"; }

INotifications& Service() {
    if (!current) current = std::make_unique<DesktopNotifications>(SchedulePath());
    return *current;
}

void SetService(std::unique_ptr<INotifications> service) { current = std::move(service); }

namespace {

// The schedule is a file of the data folder: outside input like any other. It is read
// through the content reader, field by field, so a damaged entry is named and left out.
constexpr size_t kMaxScheduleBytes = 1 << 20;
constexpr int kMaxScheduleDepth = 16;
// Past these a reminder is damage: the calendar arithmetic would leave its range.
constexpr int64_t kLatestFireTime = 253402300799;  // 9999-12-31 23:59:59 UTC
constexpr int64_t kLongestRepeat = 366 * 86400;
// Ids handed out stay below this; the counter starts again at 1 on reaching it.
constexpr int kMaxId = 1000000000;

// Gives Channel the Reflect that the record reader needs; the keys must match those ChannelJson
// writes.
struct StoredChannel {
    Channel c;
    void Reflect(eng::FieldVisitor& f) {
        f.Field("id", c.id);
        f.Field("name", c.name);
        f.Field("description", c.description);
        f.Field("importance", c.importance);
        f.Field("can_bypass_dnd", c.canBypassDnd);
        f.Field("can_show_badge", c.canShowBadge);
        f.Field("enable_lights", c.enableLights);
        f.Field("enable_vibration", c.enableVibration);
        f.Field("lock_screen_visibility", c.lockScreenVisibility);
    }
};

// One flat entry of the "scheduled" array, range-checked as it is read; ParseSchedule copies it
// into a Scheduled. fire_time_local is read but not used, so editing it by hand moves nothing.
struct StoredReminder {
    int id = 0;
    std::string channel, title, text, smallIcon, fireTimeLocal;
    int64_t fireTime = -1;  // absent: not a reminder
    int64_t repeatSeconds = 0;
    void Reflect(eng::FieldVisitor& f) {
        f.Field("id", id);
        f.Field("channel", channel);
        f.Field("title", title);
        f.Field("text", text);
        f.Field("small_icon", smallIcon);
        f.Field("fire_time", fireTime);
        f.Field("fire_time_local", fireTimeLocal);  // for people reading the file
        f.Field("repeat_seconds", repeatSeconds);
        if (fireTime < 0 || fireTime > kLatestFireTime)
            f.Reject("fire_time", fireTime < 0 ? "missing" : std::to_string(fireTime) + " is out of range");
        if (repeatSeconds < 0 || repeatSeconds > kLongestRepeat)
            f.Reject("repeat_seconds",
                     std::to_string(repeatSeconds) + " is out of range (0 to " + std::to_string(kLongestRepeat) + ")");
    }
};

struct StoredTop {
    int next_id = 1;
    void Reflect(eng::FieldVisitor& f) { f.Field("next_id", next_id); }
};

nlohmann::json ChannelJson(const Channel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance},
            {"can_bypass_dnd", c.canBypassDnd},
            {"can_show_badge", c.canShowBadge},
            {"enable_lights", c.enableLights},
            {"enable_vibration", c.enableVibration},
            {"lock_screen_visibility", c.lockScreenVisibility}};
}

// Keeps a log line short: five problems give the first three and "; and 2 more".
std::string Joined(const std::vector<std::string>& problems) {
    constexpr size_t kShown = 3;
    std::string out;
    for (size_t i = 0; i < problems.size() && i < kShown; ++i) out += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown) out += "; and " + std::to_string(problems.size() - kShown) + " more";
    return out;
}

}  // namespace

// Tells two kinds of damage apart. Text that is not a JSON object yields nullopt with the reason
// in why; a bad field or entry is added to problems and the rest is still returned.
std::optional<Schedule> ParseSchedule(const std::string& text, std::vector<std::string>& problems, std::string& why) {
    nlohmann::json j;
    if (!eng::ParseJson(text, j, why, kMaxScheduleDepth)) return std::nullopt;
    if (!j.is_object()) {
        why = "expected an object, got " + eng::DescribeJson(j);
        return std::nullopt;
    }
    Schedule s;
    StoredTop top;
    if (std::string bad = eng::ReadRecord(j, top); !bad.empty()) {
        problems.push_back(bad);
        top = {};
    }
    for (auto& c : eng::ReadRecords<StoredChannel>(j, "channels", problems)) s.channels.push_back(std::move(c.c));
    int maxId = 0;
    for (const StoredReminder& r : eng::ReadRecords<StoredReminder>(j, "scheduled", problems)) {
        Scheduled e;
        e.id = r.id;
        e.channelId = r.channel;
        e.notification.title = r.title;
        e.notification.text = r.text;
        e.notification.smallIcon = r.smallIcon;
        e.notification.fireTime = std::time_t(r.fireTime);
        e.notification.repeatSeconds = long(r.repeatSeconds);
        maxId = std::max(maxId, r.id);
        s.scheduled.push_back(std::move(e));
    }
    s.nextId = top.next_id;
    // A new id must not repeat one in use: next_id 3 with a highest id of 7 becomes 8. A counter
    // outside 1 to kMaxId - 1 then falls back to 1.
    if (s.nextId <= maxId && maxId < kMaxId) s.nextId = maxId + 1;
    if (s.nextId < 1 || s.nextId >= kMaxId) s.nextId = 1;
    return s;
}

std::string ScheduleText(const Schedule& s) {
    nlohmann::json j;
    j["channels"] = nlohmann::json::array();
    for (const auto& c : s.channels) j["channels"].push_back(ChannelJson(c));
    j["next_id"] = s.nextId;
    j["scheduled"] = nlohmann::json::array();
    for (const auto& r : s.scheduled) {
        char local[64] = "";
        std::tm tm{};
        if (localtime_r(&r.notification.fireTime, &tm)) std::strftime(local, sizeof local, "%Y-%m-%d %H:%M:%S %Z", &tm);
        j["scheduled"].push_back({{"id", r.id},
                                  {"channel", r.channelId},
                                  {"title", r.notification.title},
                                  {"text", r.notification.text},
                                  {"small_icon", r.notification.smallIcon},
                                  {"fire_time", r.notification.fireTime},
                                  {"fire_time_local", local},
                                  {"repeat_seconds", r.notification.repeatSeconds}});
    }
    // Invalid UTF-8 in a title or text is written as a replacement character; the default handler
    // would throw.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

DesktopNotifications::DesktopNotifications(std::string path) : path_(std::move(path)) {}

// Leaves s as the caller made it when the file is missing, refused or unparsable, so callers pass
// a default Schedule and go on with an empty one. KeepAside is called before returning, because
// the next Write replaces the file without the entries left out.
void DesktopNotifications::Read(Schedule& s) const {
    std::string text, why;
    switch (eng::ReadRegularFile(path_, kMaxScheduleBytes, text, why)) {
        case eng::ReadResult::Missing: return;  // nothing scheduled yet
        case eng::ReadResult::Refused:
            eng::Log::Warning("reminders: ", path_, " cannot be read (", why, "); it is replaced by a fresh schedule");
            return;
        case eng::ReadResult::Ok: break;
    }
    std::vector<std::string> problems;
    auto parsed = ParseSchedule(text, problems, why);
    if (!parsed) {
        const std::string aside = eng::KeepAside(path_, "unreadable");
        eng::Log::Warning("reminders: ", path_, " is not a reminder schedule (", why, ")",
                          aside.empty() ? "" : "; kept as " + aside, "; a fresh one replaces it");
        return;
    }
    s = std::move(*parsed);
    if (!problems.empty()) {
        const std::string aside = eng::KeepAside(path_, "damaged");
        eng::Log::Warning("reminders: ", path_, ": ", Joined(problems), "; left out",
                          aside.empty() ? "" : " (the file is kept as " + aside + ")");
    }
}

void DesktopNotifications::Write(const Schedule& s) const {
    std::string why;
    if (!eng::ReplaceFile(path_, ScheduleText(s), why))
        eng::Log::Error("reminders: cannot write ", path_, " (", why, ")");
}

// A channel with the same id is replaced and moves to the end of the list, so registering twice
// leaves one entry.
void DesktopNotifications::RegisterChannel(const Channel& c) {
    Schedule s;
    Read(s);
    std::erase_if(s.channels, [&](const Channel& e) { return e.id == c.id; });
    s.channels.push_back(c);
    Write(s);
}

// The desktop tray is the notification daemon's; what we showed expires there by itself.
void DesktopNotifications::CancelAllDisplayedNotifications() {}

void DesktopNotifications::CancelAllScheduledNotifications() {
    Schedule s;
    Read(s);
    s.scheduled.clear();
    Write(s);
}

int DesktopNotifications::SendNotification(const Notification& n, const std::string& channelId) {
    Schedule s;
    Read(s);
    Scheduled r{s.nextId, channelId, n};
    // The last id is 999999999: one more would equal kMaxId, so the counter returns to 1. It is
    // saved with the entry, so ids go on from there in the next run.
    s.nextId = s.nextId + 1 < kMaxId ? s.nextId + 1 : 1;
    s.scheduled.push_back(r);
    Write(s);
    return r.id;
}

std::vector<Scheduled> DesktopNotifications::scheduled() const {
    Schedule s;
    Read(s);
    return s.scheduled;
}

// Finds the next time after now in the series that starts at t, skipping the missed ones. A time
// still ahead, or one without repeat, comes back unchanged.
std::time_t NextAfter(std::time_t t, long repeatSeconds, std::time_t now) {
    if (repeatSeconds <= 0 || t > now) return t;
    // Whole periods in one step: t 1000, repeat 3600 and now 9000 give 8000 / 3600 = 2, plus 1 is
    // 3, so 11800. When now equals t the result is one period later.
    if (repeatSeconds % 86400 != 0) return t + ((now - t) / repeatSeconds + 1) * repeatSeconds;
    // Calendar days keep the clock hour; a day is 23 to 25 hours around a clock change, so
    // whole periods are counted in seconds and at most a step or two remains.
    const long days = repeatSeconds / 86400;
    // Daily from Monday 09:00, seen Thursday 10:00: three periods lead to Thursday 09:00, which
    // has passed, and one step gives Friday 09:00.
    const long periods = (now - t) / repeatSeconds;
    std::time_t next = periods > 0 ? AddLocalDays(t, int(periods * days)) : t;
    for (int step = 0; next <= now && step < 3; ++step) next = AddLocalDays(next, int(days));
    // A local calendar that cannot say (a time the zone rules cannot place).
    if (next <= now) next = t + ((now - t) / repeatSeconds + 1) * repeatSeconds;
    return next;
}

// Goes through the schedule once and writes it back at the end. A repeating reminder that was
// missed several times is shown once and moves to its next time after now; a one-time reminder
// leaves the schedule by not being kept.
int DesktopNotifications::ShowDue(std::time_t now, const std::function<bool(const Notification&)>& show,
                                  int* notShown) {
    Schedule s;
    Read(s);
    int shown = 0, failed = 0;
    std::vector<Scheduled> keep;
    for (auto& r : s.scheduled) {
        if (r.notification.fireTime > now) {
            keep.push_back(r);
            continue;
        }
        if (!show(r.notification)) {
            ++failed;  // not shown, so still due: the next run tries again
            keep.push_back(r);
            continue;
        }
        ++shown;
        if (r.notification.repeatSeconds <= 0) continue;
        r.notification.fireTime = NextAfter(r.notification.fireTime, r.notification.repeatSeconds, now);
        keep.push_back(r);
    }
    s.scheduled = keep;
    Write(s);
    if (notShown) *notShown = failed;
    return shown;
}

bool ShowOnDesktop(const Notification& n) {
    std::vector<std::string> argv = {"notify-send", "--app-name=Scrubla"};
    const std::string icon = eng::Assets::ContentDir() + "/art/icons/" + n.smallIcon + ".png";
    std::error_code ec;
    if (!n.smallIcon.empty() && std::filesystem::exists(icon, ec)) argv.push_back("--icon=" + icon);
    // Ends the options, so a title that begins with a dash is taken as text.
    argv.push_back("--");
    argv.push_back(n.title);
    argv.push_back(n.text);
    const int pid = eng::SpawnProcess(argv);
    if (pid < 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal or with a non-zero code counts as not shown, which keeps the
    // reminder due in ShowDue.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opens the schedule file itself and does not go through Service(), so a replacement set there has
// no effect here. The result is 1 when at least one due reminder could not be shown, else 0.
int ShowDueReminders() {
    DesktopNotifications n(SchedulePath());
    int failures = 0;
    const int shown = n.ShowDue(Now(), ShowOnDesktop, &failures);
    if (failures)
        eng::Log::Info("reminders: ", shown, " shown, ", failures,
                       " could not be shown and stay due (notify-send needs a desktop session)");
    else
        eng::Log::Info("reminders: ", shown, " shown");
    return failures ? 1 : 0;
}

}  // namespace sdk::notifications
