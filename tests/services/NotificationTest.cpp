#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "sdk/notifications/Notifications.h"
#include "services/NotificationController.h"
#include "shared/GameContext.h"

using namespace scr;
namespace n = sdk::notifications;

namespace {
// Central European time with its summer time, spelled out so no zone database is needed.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

std::time_t Local(int y, int mo, int d, int h, int mi, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
std::time_t Utc(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    return timegm(&tm);
}

class NotificationTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        const char* tz = std::getenv("TZ");
        savedZone = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", kZone, 1);
        ::tzset();
        n::SetClock([this] { return now; });
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        n::SetClock({});
        n::SetService(nullptr);
        if (savedZone)
            ::setenv("TZ", savedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        ServicesFixture::TearDown();
    }
    // A launch at `when`: the controller's first frame.
    std::vector<std::time_t> Launch(std::time_t when) {
        now = when;
        eng::Engine::Get().Reset();
        scr::GameContext::Active().Get<scr::SingletonState<NotificationController>>() = {};
        eng::GameObject::Create("Notifications")->AddComponent<NotificationController>();
        Step();
        std::vector<std::time_t> times;
        if (auto* d = dynamic_cast<n::DesktopNotifications*>(&n::Service()))
            for (const auto& r : d->scheduled()) times.push_back(r.notification.fireTime);
        return times;
    }
    std::time_t now = 0;
    std::optional<std::string> savedZone;
};
}  // namespace

TEST_F(NotificationTest, RemindersGoToTheNextOccurrenceOfTheirHour) {
    struct Case {
        std::time_t launch;
        std::vector<std::time_t> want;
    };
    const Case cases[] = {
        {Local(2026, 6, 10, 7, 59),
         {Local(2026, 6, 10, 8, 0), Local(2026, 6, 10, 12, 0), Local(2026, 6, 10, 20, 0)}},
        {Local(2026, 6, 10, 12, 30),
         {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 10, 20, 0)}},
        {Local(2026, 6, 10, 20, 0, 0),
         {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 10, 20, 0)}},
        {Local(2026, 6, 10, 20, 0, 1),
         {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 11, 20, 0)}},
        {Local(2026, 6, 10, 23, 0),
         {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 11, 20, 0)}},
        // The night summer time starts: tomorrow's 08:00 is 06:00 UTC, not 07:00.
        {Local(2026, 3, 28, 12, 30),
         {Utc(2026, 3, 29, 6, 0), Utc(2026, 3, 29, 10, 0), Utc(2026, 3, 28, 19, 0)}},
    };
    n::SetService(std::make_unique<n::DesktopNotifications>(dir.path + "/reminders.json"));
    for (const auto& c : cases) EXPECT_EQ(Launch(c.launch), c.want) << std::ctime(&c.launch);
}

TEST_F(NotificationTest, ALaunchReplacesTheScheduleWithTheChannelAndTexts) {
    auto rec = std::make_unique<n::RecordingNotifications>();
    auto* r = rec.get();
    n::SetService(std::move(rec));
    eng::LogCapture cap;
    Launch(Local(2026, 6, 10, 9, 0));
    Launch(Local(2026, 6, 10, 10, 0));
    EXPECT_EQ(r->sent.size(), 3u);
    EXPECT_EQ(r->calls,
              (std::vector<std::string>{
                  "channel channel_id", "cancel displayed", "cancel scheduled", "send channel_id",
                  "send channel_id", "send channel_id", "channel channel_id", "cancel displayed",
                  "cancel scheduled", "send channel_id", "send channel_id", "send channel_id"}));
    const auto& ch = r->channels.back();
    EXPECT_EQ(ch.name, "Default Channel");
    EXPECT_EQ(ch.description, "Generic notifications");
    EXPECT_EQ(ch.importance, 4);
    EXPECT_FALSE(ch.enableVibration || ch.enableLights || ch.canShowBadge || ch.canBypassDnd);
    const auto& note = r->sent[0].notification;
    EXPECT_EQ(note.smallIcon, "icon_0");
    EXPECT_EQ(note.repeatSeconds, 86400);
    EXPECT_EQ(note.title, "time_for_scrubla");  // no language manager in this scene: the key
    EXPECT_EQ(note.text, "noti");
    EXPECT_TRUE(cap.Contains("Notification setup okay"));
}

TEST_F(NotificationTest, DueRemindersShowOnceAndMoveToTheSameClockHourNextDay) {
    n::DesktopNotifications d(dir.path + "/reminders.json");
    n::Notification evening;
    evening.title = "t";
    evening.fireTime = Local(2026, 3, 28, 20, 0);
    evening.repeatSeconds = 86400;
    d.SendNotification(evening, "channel_id");
    std::vector<std::string> shown;
    auto show = [&](const n::Notification& x) {
        shown.push_back(x.title);
        return true;
    };
    EXPECT_EQ(d.ShowDue(Local(2026, 3, 28, 19, 59), show), 0);
    EXPECT_EQ(d.ShowDue(Local(2026, 3, 28, 20, 5), show), 1);
    EXPECT_EQ(d.scheduled().at(0).notification.fireTime,
              Utc(2026, 3, 29, 18, 0));  // 20:00 summer time
    // Three days away: shown once, then set for the coming evening.
    EXPECT_EQ(d.ShowDue(Local(2026, 4, 1, 21, 0), show), 1);
    EXPECT_EQ(d.scheduled().at(0).notification.fireTime, Local(2026, 4, 2, 20, 0));
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(NotificationTest, ADamagedScheduleIsReplacedWithOneLine) {
    const std::string path = dir.path + "/reminders.json";
    { std::ofstream(path) << "[not a schedule"; }
    n::DesktopNotifications d(path);
    eng::LogCapture cap;
    n::Notification x;
    x.fireTime = 5;
    d.SendNotification(x, "channel_id");
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(d.scheduled().size(), 1u);
}
