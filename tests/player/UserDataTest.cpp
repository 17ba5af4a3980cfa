/*
 * Plays whole runs of the game against a store in a temporary directory and checks what UserData
 * loads, repairs, counts and writes. Start stands for launching the game and Leave for the pause
 * that saves; Store and Stored bypass UserData and put in or read back the raw text. Restart drops
 * the state in memory, so whatever a later run sees has been on disk. Time comes from the now
 * field through an installed clock, so tests move the day by assigning to it.
 */
#include "player/UserData.h"
#include "shared/GameContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/JsonRecord.h"
#include "engine/persist/PlayerPrefs.h"
#include "player/SerializeEventHandler.h"
#include "support/TempDir.h"

using eng::PlayerPrefs;
using scr::AppTempData;
using scr::UserData;

namespace {

// 2024-03-05 10:20:30 UTC
constexpr std::time_t kDay = 1709634030;
constexpr std::time_t kHour = 3600;

class UserDataTest : public ::testing::Test {
protected:
    // The directory is set before Restart, which closes the store, so the next access opens the
    // one in the temporary directory.
    void SetUp() override {
        eng::Engine::Get().Reset();
        PlayerPrefs::SetDataDirectory(dir.path);
        Restart();
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        PlayerPrefs::Close();
        PlayerPrefs::SetDataDirectory("");
    }
    // A new run of the game: only what reached the disk is left.
    void Restart() {
        eng::Engine::Get().Reset();
        scr::GameContext::Reset();
        // Reads now at each call, so a later assignment takes effect without setting the clock
        // again.
        UserData::SetClock([this] { return now; });
        PlayerPrefs::Close();
    }
    // A run: the main scene's handler loads, the game plays, the player leaves (pause).
    UserData& Start() {
        Restart();
        eng::GameObject::Create("persistence")->AddComponent<scr::SerializeEventHandler>();
        // The handler loads during this frame; before it there would be no current UserData to
        // return.
        eng::Engine::Get().Step(0.016f);
        return *UserData::current();
    }
    void Leave() { eng::Engine::Get().NotifyPause(true); }
    static AppTempData& Temp() { return scr::GameContext::Active().Get<AppTempData>(); }
    void Store(const std::string& text) {
        PlayerPrefs::SetString(UserData::kStoreKey, text);
        // Saved to disk at once, because Restart closes the store and a pending value would not
        // outlive that.
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    std::string Stored() {
        PlayerPrefs::Close();  // read what is on disk, not what is pending
        return PlayerPrefs::GetString(UserData::kStoreKey, "<none>");
    }

    TempDir dir;
    std::time_t now = kDay;
};

TEST_F(UserDataTest, FirstStartValuesAndTheStoredForm) {
    UserData::Save();  // before any load: nothing
    EXPECT_EQ(Stored(), "<none>");

    ASSERT_TRUE(UserData::Load());
    ASSERT_TRUE(UserData::IsLoaded());
    UserData& u = *UserData::current();
    EXPECT_EQ(u.activeCount, 1);
    EXPECT_EQ(u.tempData.session, 1);
    EXPECT_EQ(u.tempData.activeDay, 1);
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.maxLevel, 312);
    EXPECT_EQ(u.eraserId, "eraser_0");
    EXPECT_EQ(u.unlockedEraserIds, std::vector<std::string>{"eraser_0"});
    EXPECT_FALSE(Temp().level_event_summer);

    // The handler arriving second loads nothing and counts nothing twice.
    UserData* same = UserData::current();
    // Load reports false when data is already there, and the counters below stay at 1.
    EXPECT_FALSE(UserData::Load(false));
    eng::GameObject::Create("persistence")->AddComponent<scr::SerializeEventHandler>();
    eng::Engine::Get().Step(0.016f);
    EXPECT_EQ(UserData::current(), same);
    EXPECT_EQ(u.activeCount, 1);
    EXPECT_EQ(u.tempData.session, 1);

    Leave();
    // The whole text is compared, so renaming, adding or reordering a stored field shows up here.
    EXPECT_EQ(Stored(),
              R"({"activeCount":1,"level":1,"maxLevel":312,"levelEvent":1,"maxLevelEvent":1,"eraserId":"eraser_0",)"
              R"("unlockedEraserIds":["eraser_0"],"rated":false,"selectEvent":false,"tempData":{"useHintCount":0,)"
              R"("rewardedAdsCount":0,"fullAdsCount":0,"activeDay":1,"session":1,)"
              R"("lastActiveTime":"2024-03-05 10:20:30","logEventActive3rdDay":false,"dontSerializeDateTime":false}})");
}

TEST_F(UserDataTest, AfterLoadRules) {
    struct Case {
        const char* stored;
        void (*expect)(const UserData&);
    };
    // maxLevel ends up as the larger of level and 312: 400 with 450 gives 400, and 5 with 350
    // gives 312. maxLevelEvent is only ever raised: 9 with 4 gives 9, but 2 with 6 stays 6. An
    // empty list of erasers receives the selected one, and unknown fields are passed over.
    const Case cases[] = {
        {R"({"level":400,"maxLevel":450})", [](const UserData& u) { EXPECT_EQ(u.maxLevel, 400); }},
        {R"({"level":5,"maxLevel":350})", [](const UserData& u) { EXPECT_EQ(u.maxLevel, 312); }},
        {R"({"levelEvent":9,"maxLevelEvent":4})", [](const UserData& u) { EXPECT_EQ(u.maxLevelEvent, 9); }},
        {R"({"levelEvent":2,"maxLevelEvent":6})", [](const UserData& u) { EXPECT_EQ(u.maxLevelEvent, 6); }},
        {R"({"eraserId":"","unlockedEraserIds":[]})",
         [](const UserData& u) {
             EXPECT_EQ(u.eraserId, "eraser_0");
             EXPECT_EQ(u.unlockedEraserIds, std::vector<std::string>{"eraser_0"});
         }},
        {R"({"eraserId":"eraser_3","unlockedEraserIds":[]})",
         [](const UserData& u) { EXPECT_EQ(u.unlockedEraserIds, std::vector<std::string>{"eraser_3"}); }},
        {R"({"level":7,"activeCount":4,"somethingNew":{"x":1},"tempData":{"session":9,"future":true}})",
         [](const UserData& u) {
             EXPECT_EQ(u.level, 7);
             // The load itself counts the new run, so 4 becomes 5 here and session 9 becomes 10.
             EXPECT_EQ(u.activeCount, 5);
             EXPECT_EQ(u.tempData.session, 10);
             EXPECT_EQ(u.eraserId, "eraser_0");
             EXPECT_EQ(u.levelEvent, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Drops the data of the case before; with it still loaded, Load would return false.
        Restart();
        Store(c.stored);
        eng::LogCapture cap;
        ASSERT_TRUE(UserData::Load());
        c.expect(*UserData::current());
        // Adjusted values and unknown fields are not damage: nothing is logged and no backup is
        // made.
        EXPECT_TRUE(cap.lines().empty());
        EXPECT_FALSE(PlayerPrefs::HasKey(UserData::kBackupKey));
    }
}

TEST_F(UserDataTest, DayAndSessionCounters) {
    Start();
    Leave();                  // day 1, 10:20
    now = kDay + 13 * kHour;  // 23:20 the same UTC day
    UserData& second = Start();
    EXPECT_EQ(second.tempData.session, 2);
    EXPECT_EQ(second.tempData.activeDay, 1);
    Leave();
    now = kDay + 14 * kHour;  // 00:20 the next day
    UserData& third = Start();
    EXPECT_EQ(third.tempData.session, 3);
    EXPECT_EQ(third.tempData.activeDay, 2);
    // Kept open across midnight: the save moves the date on without counting the day.
    now = kDay + 38 * kHour;
    Leave();
    now = kDay + 40 * kHour;
    EXPECT_EQ(Start().tempData.activeDay, 2);

    struct Case {
        const char* lastActiveTime;
        int activeDay, expected;
    };
    // A date that can't be read, such as 30 February, leaves the count alone except that 0 is
    // lifted to 1. A date without a time is accepted: 4 March lies before 5 March, so 3 becomes 4.
    const Case cases[] = {
        {"not a date", 4, 4},           {"not a date", 0, 1}, {"2024-02-30 10:00:00", 0, 1},
        {"2024-03-05T00:00:00Z", 3, 3}, {"2024-03-04", 3, 4},
    };
    now = kDay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastActiveTime);
        Restart();
        Store(std::string(R"({"tempData":{"activeDay":)") + std::to_string(c.activeDay) + R"(,"lastActiveTime":")" +
              c.lastActiveTime + R"("}})");
        UserData::Load();
        EXPECT_EQ(UserData::current()->tempData.activeDay, c.expected);
    }
}

TEST_F(UserDataTest, SavedOnPauseAndQuitOnlyAndTheEventTrackComesBack) {
    UserData& u = Start();
    u.level = 5;
    Temp().level_event_summer = true;
    // A second of play with changed data must not write anything; only pausing and quitting save.
    for (int i = 0; i < 10; ++i) eng::Engine::Get().Step(0.1f);
    eng::Engine::Get().NotifyPause(false);  // resuming writes nothing
    EXPECT_EQ(Stored(), "<none>");
    Leave();
    now += 60;
    u.level = 6;
    // The quit a minute later saves level 6 but not the new time; without this flag the next run
    // would find 10:21:30.
    u.tempData.dontSerializeDateTime = true;
    eng::Engine::Get().NotifyQuit();

    UserData& next = Start();
    EXPECT_EQ(next.level, 6);
    EXPECT_TRUE(next.selectEvent);
    EXPECT_TRUE(Temp().level_event_summer);                          // before any level is loaded
    EXPECT_EQ(next.tempData.lastActiveTime, "2024-03-05 10:20:30");  // the quit left it alone
}

TEST_F(UserDataTest, InvalidTextIsKeptAsideAndSurvivesLaterSaves) {
    const std::string broken = R"({"level":57,"maxLevel":312,"eraserId":"eraser_2")";  // cut off
    Store(broken);
    eng::LogCapture cap;
    UserData& u = Start();
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.activeCount, 1);
    Leave();
    PlayerPrefs::Close();
    // The key is spelled out, so renaming the slot, which would strand backups on players'
    // devices, fails here.
    EXPECT_EQ(PlayerPrefs::GetString("user_data_backup"), broken);

    // A second, different damage later keeps both texts.
    const std::string other = "[1,2,3]";
    // Valid JSON, but an array and not an object, so it counts as damage. The first slot still
    // holds the earlier text, and this one moves on to the second.
    Store(other);
    Start();
    Leave();
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetString("user_data_backup"), broken);
    EXPECT_EQ(PlayerPrefs::GetString("user_data_backup_2"), other);
    UserData parsed;
    // After the damaged start the main key holds a sound record again, written by Leave.
    EXPECT_TRUE(eng::Json::FromText(Stored(), parsed));
}

TEST_F(UserDataTest, WrongTypesAndOutOfRangeNumbersStartFreshAndKeepTheText) {
    // Each faulty field falls back on its own while good neighbours stay: "eraser_2" and the 4
    // survive. 2147483647 is the largest 32-bit int, so counting one more day would overflow.
    const std::string stored =
        R"({"activeCount":1e12,"level":"57","levelEvent":-3,"maxLevelEvent":4,"eraserId":"eraser_2",)"
        R"("unlockedEraserIds":["eraser_1",7],"rated":"yes","tempData":{"session":"x","activeDay":2147483647}})";
    Store(stored);
    eng::LogCapture cap;
    UserData& u = Start();
    // All the faults share one log line, which names nested fields by path and list entries by
    // index.
    ASSERT_EQ(cap.lines().size(), 1u);
    const std::string& line = cap.lines()[0].text;
    for (const char* name : {"activeCount", "level", "levelEvent", "unlockedEraserIds[1]", "rated", "tempData.session",
                             "tempData.activeDay"})
        EXPECT_NE(line.find(name), std::string::npos) << name;
    // The counters start over and this run is then counted, which gives 1.
    EXPECT_EQ(u.activeCount, 1);
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.levelEvent, 1);
    EXPECT_EQ(u.maxLevelEvent, 4);
    EXPECT_EQ(u.eraserId, "eraser_2");
    EXPECT_EQ(u.unlockedEraserIds, std::vector<std::string>{"eraser_1"});
    EXPECT_FALSE(u.rated);
    EXPECT_EQ(u.tempData.session, 1);
    EXPECT_EQ(u.tempData.activeDay, 1);
    Leave();
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetString(UserData::kBackupKey), stored);
}

TEST_F(UserDataTest, BackupsPastTheLastSlotGoToAFileBesideTheStore) {
    // Fills all 20 slots; the first has no number in its key, the others end in _2 to _20.
    for (int n = 1; n <= 20; ++n)
        PlayerPrefs::SetString(n == 1 ? "user_data_backup" : "user_data_backup_" + std::to_string(n),
                               "old damage " + std::to_string(n));
    // Two damages in turn, to show that the second file does not replace the first.
    for (const std::string damage : {"[21]", "[22]"}) {
        Store(damage);
        eng::LogCapture cap;
        Start();
        Leave();
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_NE(cap.lines()[0].text.find("kept in " + dir.path + "/prefs.db.user_data_backup-"), std::string::npos)
            << cap.lines()[0].text;
    }
    PlayerPrefs::Close();
    // The last slot keeps its old text and is not overwritten to make room.
    EXPECT_EQ(PlayerPrefs::GetString("user_data_backup_20"), "old damage 20");
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().filename().string().rfind("prefs.db.user_data_backup-", 0) == 0) {
            // The end of the file name varies, so files are picked by prefix and told apart by
            // content.
            std::ifstream in(e.path());
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // The copy holds the player's data, so only the owner may read or write it.
            EXPECT_EQ(std::filesystem::status(e.path()).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    // A directory is listed in no particular order, so the texts are sorted before the comparison.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"[21]", "[22]"}));
}

}  // namespace
