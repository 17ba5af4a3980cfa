/*
 * Tests the reminders from two sides: what the controller schedules at a launch, and how the
 * desktop service stores, reads back and shows them. Launch sets a fake clock, starts a new
 * controller and returns the planned times, while the service's own tests pass the time straight
 * to ShowDue or NextAfter. Local times depend on the time zone that the fixture sets for the whole
 * process. Each test works in the fixture's temporary directory or in one of its own, so damaged
 * files and links stay apart from real ones.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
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
    // A value of -1 lets mktime work out from the zone whether summer time applies. A fixed 0
    // would put summer dates an hour off. The zone must already be set, so this is called from
    // inside the tests.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
// Does not look at the time zone, so it gives expected values that do not rest on the same local
// conversion as the code under test.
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
        // Keeps an unset variable apart from an empty one, so that the teardown can put back
        // exactly what was there.
        savedZone = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", kZone, 1);
        ::tzset();
        // The clock reads the member each time it is asked, so a test moves time by changing now.
        n::SetClock([this] { return now; });
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        // The installed clock holds a pointer to this fixture and must be gone before the fixture
        // is.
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
        // Clears the singleton's state along with the engine, so that the controller created next
        // starts as it would in a new process and not as a second instance.
        scr::GameContext::Active().Get<scr::SingletonState<NotificationController>>() = {};
        eng::GameObject::Create("Notifications")->AddComponent<NotificationController>();
        Step();
        std::vector<std::time_t> times;
        // Planned times are read from the desktop service. With another service, such as the
        // recording one, the list comes back empty and the test looks at that service directly.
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
    // The wanted times stand in the order 8, 12 and 20 o'clock. Launching at 12:30 finds the first
    // two past, so they go to tomorrow while 20:00 stays today. Exactly 20:00:00 still counts as
    // today, and one second later does not.
    const Case cases[] = {
        {Local(2026, 6, 10, 7, 59), {Local(2026, 6, 10, 8, 0), Local(2026, 6, 10, 12, 0), Local(2026, 6, 10, 20, 0)}},
        {Local(2026, 6, 10, 12, 30), {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 10, 20, 0)}},
        {Local(2026, 6, 10, 20, 0, 0),
         {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 10, 20, 0)}},
        {Local(2026, 6, 10, 20, 0, 1),
         {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 11, 20, 0)}},
        {Local(2026, 6, 10, 23, 0), {Local(2026, 6, 11, 8, 0), Local(2026, 6, 11, 12, 0), Local(2026, 6, 11, 20, 0)}},
        // The night summer time starts: tomorrow's 08:00 is 06:00 UTC, not 07:00.
        {Local(2026, 3, 28, 12, 30), {Utc(2026, 3, 29, 6, 0), Utc(2026, 3, 29, 10, 0), Utc(2026, 3, 28, 19, 0)}},
    };
    // One service and one file serve all the cases, so the exact match also shows that each launch
    // replaces the times left by the one before.
    n::SetService(std::make_unique<n::DesktopNotifications>(dir.path + "/reminders.json"));
    for (const auto& c : cases) EXPECT_EQ(Launch(c.launch), c.want) << std::ctime(&c.launch);
}

TEST_F(NotificationTest, ALaunchReplacesTheScheduleWithTheChannelAndTexts) {
    auto rec = std::make_unique<n::RecordingNotifications>();
    // SetService takes the ownership, so a plain pointer is kept to read the records afterwards.
    auto* r = rec.get();
    n::SetService(std::move(rec));
    eng::LogCapture cap;
    Launch(Local(2026, 6, 10, 9, 0));
    Launch(Local(2026, 6, 10, 10, 0));
    // Two launches make six sends in the call list, yet three are left here, because cancelling
    // the scheduled ones empties the list before the second launch sends its own.
    EXPECT_EQ(r->sent.size(), 3u);
    EXPECT_EQ(r->calls,
              (std::vector<std::string>{"channel channel_id", "cancel displayed", "cancel scheduled", "send channel_id",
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
    // One day in seconds, which the service treats as the same clock hour on the next day and not
    // as a fixed distance.
    evening.repeatSeconds = 86400;
    d.SendNotification(evening, "channel_id");
    std::vector<std::string> shown;
    auto show = [&](const n::Notification& x) {
        shown.push_back(x.title);
        return true;
    };
    EXPECT_EQ(d.ShowDue(Local(2026, 3, 28, 19, 59), show), 0);
    EXPECT_EQ(d.ShowDue(Local(2026, 3, 28, 20, 5), show), 1);
    // Adding 86400 seconds would give 19:00 UTC, which is 21:00 once the clocks have gone forward.
    // Keeping 20:00 on the clock makes this step 23 hours long.
    EXPECT_EQ(d.scheduled().at(0).notification.fireTime, Utc(2026, 3, 29, 18, 0));  // 20:00 summer time
    // Three days away: shown once, then set for the coming evening.
    EXPECT_EQ(d.ShowDue(Local(2026, 4, 1, 21, 0), show), 1);
    EXPECT_EQ(d.scheduled().at(0).notification.fireTime, Local(2026, 4, 2, 20, 0));
    // One showing on 28 March and one on 1 April: the evenings missed in between are not made up
    // one by one.
    EXPECT_EQ(shown.size(), 2u);
}

// Each damaged schedule: one warning naming the file and the field, the damaged entry left
// out (the good ones kept), the file kept aside, and the schedule still works.
TEST_F(NotificationTest, ADamagedScheduleGivesOneLineNamingTheFieldAndKeepsWhatIsGood) {
    const std::string good = R"({"id":1,"channel":"channel_id","title":"t","fire_time":100,"repeat_seconds":86400})";
    struct Case {
        std::string text;
        std::string line;   // a piece of the one warning
        size_t kept;        // reminders that survive the read
        const char* aside;  // the name the file is kept under, "" when nothing was read
    };
    const Case cases[] = {
        {R"({"next_id":"x","scheduled":[]})", R"(next_id: expected a whole number, got "x")", 0, "damaged"},
        {R"({"next_id":1,"scheduled":[{"id":1,"title":5,"fire_time":100}]})",
         "scheduled[0].title: expected a string, got 5", 0, "damaged"},
        {R"({"scheduled":[)" + good + R"(,{"id":2,"fire_time":"soon"}]})",
         R"(scheduled[1].fire_time: expected a whole number, got "soon")", 1, "damaged"},
        {R"({"scheduled":[{"id":1,"title":"t"}]})", "scheduled[0].fire_time: missing", 0, "damaged"},
        {R"({"scheduled":[{"id":1,"fire_time":1e18}]})", "scheduled[0].fire_time: 1000000000000000000 is out of range",
         0, "damaged"},
        {R"({"scheduled":[{"id":1,"fire_time":5,"repeat_seconds":-1}]})",
         "scheduled[0].repeat_seconds: -1 is out of range", 0, "damaged"},
        {R"({"scheduled":{"id":1}})", "scheduled: expected an array", 0, "damaged"},
        {R"({"channels":[7],"scheduled":[)" + good + "]}", "channels[0]: expected an object, got 7", 1, "damaged"},
        {R"({"next_id":2147483647,"scheduled":[)" + good + "]}", "", 1, ""},
        {"[not a schedule", "is not a reminder schedule (line 1, column", 0, "unreadable"},
        {"[1, 2]", "is not a reminder schedule (expected an object", 0, "unreadable"},
        {std::string(200, '[') + std::string(200, ']'), "is not a reminder schedule", 0, "unreadable"},
        {"{\"pad\":\"" + std::string(2 << 20, 'x') + "\"}", "cannot be read (", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // A new directory for each case, so files set aside by an earlier case cannot be counted
        // in a later one.
        TempDir d;
        const std::string path = d.path + "/reminders.json";
        { std::ofstream(path) << c.text; }
        n::DesktopNotifications schedule(path);
        // Capturing starts after the constructor and must still see the warning, so the file has
        // to be read on first use, here by SendNotification, and not on construction.
        eng::LogCapture cap;
        n::Notification x;
        x.fireTime = 5000;
        const int id = schedule.SendNotification(x, "channel_id");
        const auto after = schedule.scheduled();
        // The survivors plus the one just sent. With a good first entry and a second whose
        // fire_time is a word, that is 1 + 1 = 2.
        EXPECT_EQ(after.size(), c.kept + 1);
        // Matters most for the case with next_id at 2147483647, the largest int: counting on from
        // there would overflow, and the new id must still be positive.
        EXPECT_GT(id, 0);
        EXPECT_EQ(after.back().id, id);
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning), c.line.empty() ? 0 : 1);
        EXPECT_EQ(cap.Count(eng::LogLevel::Error), 0);
        if (!c.line.empty()) {
            EXPECT_TRUE(cap.Contains(path) && cap.Contains(c.line))
                << (cap.lines().empty() ? "" : cap.lines().front().text);
        }
        int keptAside = 0;
        for (const auto& e : std::filesystem::directory_iterator(d.path)) {
            const std::string name = e.path().filename().string();
            // Calling rfind with position 0 asks whether the name starts with the text, so
            // whatever follows the last hyphen is left open. Cases with no expected name skip
            // every file.
            if (!*c.aside || name.rfind(std::string("reminders.json.") + c.aside + "-", 0) != 0) continue;
            ++keptAside;
            std::ifstream in(e.path());
            // The file kept aside must hold the original text unchanged, so nothing the reader
            // rejected is lost.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
        }
        EXPECT_EQ(keptAside, *c.aside ? 1 : 0);
    }
}

TEST_F(NotificationTest, AFifoInPlaceOfTheScheduleIsReplacedAndNeverWaitedOn) {
    const std::string path = dir.path + "/reminders.json";
    // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    n::DesktopNotifications schedule(path);
    eng::LogCapture cap;
    n::Notification x;
    x.fireTime = 5;
    schedule.SendNotification(x, "channel_id");
    EXPECT_TRUE(cap.Contains("it is not a regular file"));
    EXPECT_EQ(schedule.scheduled().size(), 1u);
}

TEST_F(NotificationTest, TheScheduleIsWrittenPrivateAndNeverThroughALink) {
    const std::string path = dir.path + "/reminders.json";
    const std::string victim = dir.path + "/victim";
    { std::ofstream(victim) << "keep"; }
    // Links planted at the names an older writer used for its temporary file.
    std::filesystem::create_symlink(victim, path + ".tmp");
    ::umask(0);
    // The mask was cleared just before, so it removes no permission bits. The 0600 expected below
    // must therefore come from the mode the writer itself asks for.
    n::DesktopNotifications schedule(path);
    n::Notification x;
    x.fireTime = 5;
    schedule.SendNotification(x, "channel_id");
    ::umask(022);
    std::ifstream in(victim);
    // Writing through the planted link would have replaced this text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    struct stat st {};
    // Uses lstat because stat would follow a link and report on its target, hiding a link left in
    // place of the schedule.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The planted link ends in .tmp without a hyphen, so it does not match and just the writer's
    // own leftovers would.
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "a temporary file was left";
}

TEST_F(NotificationTest, CatchingUpIsCountedAndAReminderThatCouldNotShowStaysDue) {
    struct Case {
        std::time_t fire;
        long repeat;
        std::time_t now;
        std::time_t next;
    };
    const std::time_t evening = Local(2026, 3, 20, 20, 0);
    // The next time is strictly later than now: from 1000 every 7 seconds, 1006 gives 1007 but
    // 1007 gives 1014. The first row spans ten billion repeats, which would take far too long to
    // step through one at a time. The two-day row keeps to its own days, 20, 22 and so on to 28
    // March, so the next is the 30th. The last row has no figure of its own and is tested by the
    // two bounds in the loop.
    const Case cases[] = {
        {0, 1, 10000000000, 10000000001},  // every second since 1970
        {1000, 7, 1000, 1007},
        {1000, 7, 1006, 1007},
        {1000, 7, 1007, 1014},
        {evening, 86400, evening, Local(2026, 3, 21, 20, 0)},
        // Across the start of summer time, nine days late: the clock hour stays.
        {evening, 86400, Local(2026, 3, 29, 21, 0), Local(2026, 3, 30, 20, 0)},
        {evening, 86400, Local(2026, 3, 29, 19, 59), Local(2026, 3, 29, 20, 0)},
        {evening, 2 * 86400, Local(2026, 3, 29, 19, 59), Local(2026, 3, 30, 20, 0)},
        {evening, 86400, Local(2030, 1, 1, 0, 0), Local(2030, 1, 1, 20, 0)},
        {0, 86400 * 366, 253402300000, n::NextAfter(0, 86400 * 366, 253402300000)},
    };
    for (const Case& c : cases) {
        const std::time_t got = n::NextAfter(c.fire, c.repeat, c.now);
        EXPECT_EQ(got, c.next) << c.fire << " every " << c.repeat << " at " << c.now;
        EXPECT_GT(got, c.now);
        // One repeat before the result should not lie after now, or an occurrence was passed over.
        // The hour of slack allows for the 25-hour day when the clocks go back, where taking off
        // 86400 seconds lands an hour after the previous evening.
        EXPECT_LE(got - c.repeat, c.now + 3600) << "skipped a time";
    }

    n::DesktopNotifications d(dir.path + "/reminders.json");
    n::Notification x;
    x.title = "t";
    x.fireTime = evening;
    x.repeatSeconds = 86400;
    d.SendNotification(x, "channel_id");
    int notShown = 0;
    // A callback that returns false means the reminder was not shown. It is left out of the
    // returned count, reported through notShown, and keeps its time so that the next call tries
    // again.
    EXPECT_EQ(d.ShowDue(
                  evening + 60, [](const n::Notification&) { return false; }, &notShown),
              0);
    EXPECT_EQ(notShown, 1);
    EXPECT_EQ(d.scheduled().at(0).notification.fireTime, evening) << "moved on although nobody saw it";
    EXPECT_EQ(d.ShowDue(
                  evening + 120, [](const n::Notification&) { return true; }, &notShown),
              1);
    // Was 1 after the previous call, so each call sets the number anew instead of adding to it.
    EXPECT_EQ(notShown, 0);
    EXPECT_EQ(d.scheduled().at(0).notification.fireTime, Local(2026, 3, 21, 20, 0));
}
