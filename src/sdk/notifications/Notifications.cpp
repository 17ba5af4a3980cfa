/*
 * Reminders live in a JSON file, and those that are due are shown by running notify-send. Each
 * DesktopNotifications operation reads the whole schedule into a State, and those that change it
 * write the whole State back. Nothing is cached between calls, so a separate process running
 * ShowDueReminders works on the same reminders. Fire times are UTC seconds, and steps of whole
 * days go through the local calendar.
 */
#include "sdk/notifications/Notifications.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "engine/system/Application.h"

namespace sdk::notifications {

namespace {
std::function<std::time_t()> clock;
std::unique_ptr<INotifications> current;
}  // namespace

void SetClock(std::function<std::time_t()> now) {
    clock = std::move(now);
}
std::time_t Now() {
    return clock ? clock() : std::time(nullptr);
}

// Adds to the calendar day instead of adding 86400 seconds, because a day with a clock change
// lasts 23 or 25 hours. mktime carries overflow into the next month: January 31 plus 1 becomes
// January 32, which it turns into February 1.
std::time_t AddLocalDays(std::time_t t, int days) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday += days;
    tm.tm_isdst = -1;  // let the zone say whether the new day is in summer time
    return std::mktime(&tm);
}

// With hour 20, a call at 19:30 or at exactly 20:00:00 gives today 20:00, and a call at 20:00:01
// gives tomorrow 20:00.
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

std::string SchedulePath() {
    return eng::DataDirectory::Get() + "/reminders.json";
}

// The desktop backend is made on first use, so a test that calls SetService beforehand never
// touches the real schedule.
INotifications& Service() {
    if (!current) current = std::make_unique<DesktopNotifications>(SchedulePath());
    return *current;
}

// The previous service is destroyed here, so references obtained from Service() earlier must not
// be used afterwards. Passing null makes the next Service() call build the desktop backend again.
void SetService(std::unique_ptr<INotifications> service) {
    current = std::move(service);
}

// What the schedule file holds. Channels stay as raw JSON, so entries written with other fields
// survive a rewrite. nextId is saved too, so ids go on counting across runs.
struct DesktopNotifications::State {
    nlohmann::json channels = nlohmann::json::array();
    std::vector<Scheduled> scheduled;
    int nextId = 1;
};

DesktopNotifications::DesktopNotifications(std::string path) : path_(std::move(path)) {}

// A missing file counts as an empty schedule. Text that does not parse, or is not an object,
// returns false and leaves the State at its defaults, so the caller's next Write replaces the
// file.
bool DesktopNotifications::Read(State& s) const {
    std::ifstream in(path_);
    if (!in) return true;  // nothing scheduled yet
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        eng::Log::Error(path_, ": not a reminder schedule; it is replaced");
        return false;
    }
    if (j.contains("channels") && j["channels"].is_array()) s.channels = j["channels"];
    s.nextId = j.value("next_id", 1);
    if (j.contains("scheduled") && j["scheduled"].is_array()) {
        for (const auto& e : j["scheduled"]) {
            // Entries without a whole-number fire time are left out, and so disappear at the next
            // Write. The unchecked e["fire_time"] below relies on this test.
            if (!e.is_object() || !e.value("fire_time", nlohmann::json()).is_number_integer())
                continue;
            Scheduled r;
            r.id = e.value("id", 0);
            r.channelId = e.value("channel", "");
            r.notification.title = e.value("title", "");
            r.notification.text = e.value("text", "");
            r.notification.smallIcon = e.value("small_icon", "");
            r.notification.fireTime = e["fire_time"].get<std::time_t>();
            r.notification.repeatSeconds = e.value("repeat_seconds", 0L);
            s.scheduled.push_back(r);
        }
    }
    return true;
}

// Replaces the file as a whole. A failure is logged and leaves the previous schedule in place.
void DesktopNotifications::Write(const State& s) const {
    nlohmann::json j;
    j["channels"] = s.channels;
    j["next_id"] = s.nextId;
    j["scheduled"] = nlohmann::json::array();
    for (const auto& r : s.scheduled) {
        char local[64];
        std::tm tm{};
        localtime_r(&r.notification.fireTime, &tm);
        // The local time is there for people reading the file; Read takes only fire_time.
        std::strftime(local, sizeof local, "%Y-%m-%d %H:%M:%S %Z", &tm);
        j["scheduled"].push_back({{"id", r.id},
                                  {"channel", r.channelId},
                                  {"title", r.notification.title},
                                  {"text", r.notification.text},
                                  {"small_icon", r.notification.smallIcon},
                                  {"fire_time", r.notification.fireTime},
                                  {"fire_time_local", local},
                                  {"repeat_seconds", r.notification.repeatSeconds}});
    }
    // The new text goes to a neighbouring file that is then renamed over the old one, so a reader
    // finds either the old schedule or the new one, not half of it. The inner block closes the
    // stream, which flushes it, before the rename.
    const std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out) {
            eng::Log::Error("reminders: cannot write ", tmp);
            return;
        }
    }
    std::error_code ec;
    // Access is narrowed before the rename, so the schedule does not first appear under its final
    // name with wider permissions.
    std::filesystem::permissions(
        tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    std::filesystem::rename(tmp, path_, ec);
    if (ec) eng::Log::Error("reminders: cannot replace ", path_);
}

// Entries with the same id are dropped before the new one is appended, so registering a channel at
// every start leaves one entry with the latest values.
void DesktopNotifications::RegisterChannel(const Channel& c) {
    State s;
    Read(s);
    nlohmann::json ch = {{"id", c.id},
                         {"name", c.name},
                         {"description", c.description},
                         {"importance", c.importance},
                         {"can_bypass_dnd", c.canBypassDnd},
                         {"can_show_badge", c.canShowBadge},
                         {"enable_lights", c.enableLights},
                         {"enable_vibration", c.enableVibration},
                         {"lock_screen_visibility", c.lockScreenVisibility}};
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& e : s.channels)
        if (!e.is_object() || e.value("id", "") != c.id) kept.push_back(e);
    kept.push_back(ch);
    s.channels = kept;
    Write(s);
}

// The desktop tray is the notification daemon's; what we showed expires there by itself.
void DesktopNotifications::CancelAllDisplayedNotifications() {}

// Channels and nextId are kept, so ids given out before are not used again.
void DesktopNotifications::CancelAllScheduledNotifications() {
    State s;
    Read(s);
    s.scheduled.clear();
    Write(s);
}

// The id is taken and the counter advanced in the same State, so one Write saves both: with nextId
// 5, the reminder gets 5 and the file then says 6.
int DesktopNotifications::SendNotification(const Notification& n, const std::string& channelId) {
    State s;
    Read(s);
    Scheduled r{s.nextId++, channelId, n};
    s.scheduled.push_back(r);
    Write(s);
    return r.id;
}

std::vector<Scheduled> DesktopNotifications::scheduled() const {
    State s;
    Read(s);
    return s.scheduled;
}

// Walks the schedule once and rebuilds it from the reminders that still have a future. One whose
// time equals `now` is due.
int DesktopNotifications::ShowDue(std::time_t now,
                                  const std::function<bool(const Notification&)>& show) {
    State s;
    Read(s);
    int shown = 0;
    std::vector<Scheduled> keep;
    for (auto& r : s.scheduled) {
        if (r.notification.fireTime > now) {
            keep.push_back(r);
            continue;
        }
        // When `show` fails, the reminder still moves on or is dropped; only the count differs.
        if (show(r.notification)) ++shown;
        if (r.notification.repeatSeconds <= 0) continue;
        const int days = int(std::max(1L, r.notification.repeatSeconds / 86400));
        // Steps until the time lies after `now`. A daily reminder due Monday 20:00 and handled
        // Thursday 21:00 is shown once and moves to Friday 20:00. Whole-day repeats step by
        // calendar days (604800 gives 7), others by plain seconds.
        while (r.notification.fireTime <= now) {
            const std::time_t next = r.notification.repeatSeconds % 86400 == 0
                                         ? AddLocalDays(r.notification.fireTime, days)
                                         : r.notification.fireTime + r.notification.repeatSeconds;
            if (next <= r.notification.fireTime) break;  // a clock that cannot move on
            r.notification.fireTime = next;
        }
        keep.push_back(r);
    }
    s.scheduled = keep;
    Write(s);
    return shown;
}

bool ShowOnDesktop(const Notification& n) {
    std::vector<std::string> argv = {"notify-send", "--app-name=Scrubla"};
    const std::string icon = eng::Assets::ContentDir() + "/art/icons/" + n.smallIcon + ".png";
    std::error_code ec;
    if (!n.smallIcon.empty() && std::filesystem::exists(icon, ec)) argv.push_back("--icon=" + icon);
    // Ends the options, so a title that starts with a dash is taken as text.
    argv.push_back("--");
    argv.push_back(n.title);
    argv.push_back(n.text);
    const int pid = eng::SpawnProcess(argv);
    if (pid < 0) return false;
    // Waits for the child, which also keeps it from staying behind as a zombie. Only a normal exit
    // with code 0 counts as shown.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Works on the schedule file directly, whatever service is set. One failure is enough for exit
// code 1, even when other reminders were shown; nothing due gives 0.
int ShowDueReminders() {
    DesktopNotifications n(SchedulePath());
    int failures = 0;
    const int shown = n.ShowDue(Now(), [&](const Notification& r) {
        const bool ok = ShowOnDesktop(r);
        if (!ok) ++failures;
        return ok;
    });
    eng::Log::Info("reminders: ", shown, " shown",
                   failures ? ", some could not be shown (notify-send needs a desktop session)" : "");
    return failures ? 1 : 0;
}

}  // namespace sdk::notifications
