// The local notification service: channels, cancel all, reminders that repeat.
//
//     auto& n = sdk::notifications::Service();
//     n.RegisterChannel(channel);
//     n.CancelAllScheduledNotifications();
//     n.SendNotification(reminder, "channel_id");
//
// The desktop backend keeps the schedule in "reminders.json" in the data folder, replaced
// whole and atomically by whichever process writes it (the game, --due-reminders); a
// damaged file or entry gives one warning naming the field and is kept aside;
// `scrubla --due-reminders` (ShowDueReminders) shows what is due through the desktop's
// notification service (notify-send) and moves each reminder to its next day, so a user
// timer can run it every few minutes. Times are local: a daily reminder keeps its clock
// hour across a daylight-saving change. The clock is injectable (SetClock) for tests.
// RecordingNotifications keeps the calls in memory. Main loop only.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::notifications {

struct Channel {
    std::string id, name, description;
    int importance = 3;  // none 0, low 2, default 3, high 4
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0;
    std::vector<long> vibrationPattern;
    bool operator==(const Channel&) const = default;
};

struct Notification {
    std::string title, text, smallIcon, largeIcon;
    std::time_t fireTime = 0;  // UTC seconds
    long repeatSeconds = 0;    // 0: once; 86400: daily at the same local clock time
    bool shouldAutoCancel = false;
    int number = 0;
    std::string group, sortKey, intentData;
    bool operator==(const Notification&) const = default;
};

class INotifications {
public:
    virtual ~INotifications() = default;
    virtual void RegisterChannel(const Channel& channel) = 0;
    virtual void CancelAllDisplayedNotifications() = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual int SendNotification(const Notification& n, const std::string& channelId) = 0;
};

INotifications& Service();
void SetService(std::unique_ptr<INotifications> service);

// The clock all of this reads (UTC seconds); empty = the system clock.
void SetClock(std::function<std::time_t()> now);
std::time_t Now();
// Today's local date at `hour`:00, or tomorrow's when that is already past `now`
// (equal stays today). Days are calendar days, so the clock hour survives DST changes.
std::time_t NextDailyAt(std::time_t now, int hour);
// The same local clock time `days` calendar days later.
std::time_t AddLocalDays(std::time_t t, int days);
// The first of t, t + repeat, t + 2 repeat ... after `now` (calendar days for whole days),
// counted, not stepped; t itself when it is after `now` or nothing repeats.
std::time_t NextAfter(std::time_t t, long repeatSeconds, std::time_t now);

struct Scheduled {
    int id = 0;
    std::string channelId;
    Notification notification;
    bool operator==(const Scheduled&) const = default;
};

// The desktop backend's schedule file, and its text form.
struct Schedule {
    std::vector<Channel> channels;
    std::vector<Scheduled> scheduled;
    int nextId = 1;
    bool operator==(const Schedule&) const = default;
};
// What a schedule file's text holds: nullopt (with `why`) when it is not a schedule at
// all; otherwise what reads, each field or entry left out named in `problems`
// ("scheduled[2].title: expected a string, got 5").
std::optional<Schedule> ParseSchedule(const std::string& text, std::vector<std::string>& problems, std::string& why);
std::string ScheduleText(const Schedule& schedule);

// The desktop backend's schedule file, read and written whole.
class DesktopNotifications : public INotifications {
public:
    explicit DesktopNotifications(std::string path);
    void RegisterChannel(const Channel& channel) override;
    void CancelAllDisplayedNotifications() override;
    void CancelAllScheduledNotifications() override;
    int SendNotification(const Notification& n, const std::string& channelId) override;

    std::vector<Scheduled> scheduled() const;
    // Shows what is due at `now` through `show` (once per reminder, however many days
    // were missed), moves repeating ones to their first time after `now` and drops shown
    // one-offs. A reminder `show` could not show stays as it is, due. Returns how many were
    // shown; `notShown` gets how many could not be.
    int ShowDue(std::time_t now, const std::function<bool(const Notification&)>& show, int* notShown = nullptr);
    const std::string& path() const { return path_; }

private:
    void Read(Schedule& s) const;
    void Write(const Schedule& s) const;
    std::string path_;
};

// Path of the schedule in the data folder.
std::string SchedulePath();
// Shows a notification through notify-send (argument vector, no shell); false when it
// could not be started.
bool ShowOnDesktop(const Notification& n);
// What `scrubla --due-reminders` does; returns the process exit code.
int ShowDueReminders();

class RecordingNotifications : public INotifications {
public:
    std::vector<std::string> calls;
    std::vector<Channel> channels;
    std::vector<Scheduled> sent;
    void RegisterChannel(const Channel& c) override {
        calls.push_back("channel " + c.id);
        channels.push_back(c);
    }
    void CancelAllDisplayedNotifications() override { calls.push_back("cancel displayed"); }
    void CancelAllScheduledNotifications() override {
        calls.push_back("cancel scheduled");
        sent.clear();
    }
    int SendNotification(const Notification& n, const std::string& channelId) override {
        calls.push_back("send " + channelId);
        sent.push_back({int(sent.size()) + 1, channelId, n});
        return int(sent.size());
    }
};

}  // namespace sdk::notifications
