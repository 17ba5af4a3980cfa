// Files of the data folder as the real game meets them: each damaged or foreign one gives
// one line naming the file (and the field), loses nothing, and nothing waits for ever.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "app/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// The parent folders are made here because no game has run yet to create them. The temporary
// stream closes at the end of its statement, so the text is written out before the game starts.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}
// Opening a FIFO for reading normally blocks until a writer comes, and here none does, so a game
// that simply opened it would hang. A failed ASSERT leaves only this helper; the calling test
// carries on with the failure recorded.
void Fifo(const fs::path& p) {
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
}

// Each case plants one file before the first start, runs the game once and looks for its message.
// Code 2 is expected where the store itself is unusable, and 0 where the game can go on without
// the damaged file.
TEST(StoredFiles, EachDamagedFileIsOneLineNamingItAndThePlayGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> plant;
        std::vector<std::string> args;
        int code;
        // All pieces must occur in the same line, in whatever order.
        std::vector<std::string> line;  // pieces of one line of the log
    };
    // Also compared with each case's args below, to tell a played run from the reminder command.
    const std::vector<std::string> play{"--headless", "--frames", "5"};
    const std::vector<std::string> due{"--due-reminders"};
    const Case cases[] = {
        {"a FIFO for the store",
         [](const fs::path& d) { Fifo(d / "prefs.db"); },
         play,
         2,
         {"prefs.db is not a file (a FIFO); it was left untouched"}},
        {"a link for the store",
         [](const fs::path& d) {
             // The link's target exists, so the refusal must come from the link itself and not
             // from a missing file.
             Write(d / "real.db", "x");
             fs::create_symlink(d / "real.db", d / "prefs.db");
         },
         play,
         2,
         {"prefs.db is not a file (a symbolic link)"}},
        {"a reminder counter of the wrong type",
         [](const fs::path& d) { Write(d / "reminders.json", R"({"next_id":"x","scheduled":[]})"); },
         play,
         0,
         {"reminders.json: next_id: expected a whole number, got \"x\"", "kept as"}},
        {"a reminder title of the wrong type",
         [](const fs::path& d) {
             // Only the title has the wrong type, so the message has to name that field, with its
             // index in the list.
             Write(d / "reminders.json",
                   R"({"scheduled":[{"id":1,"title":7,"fire_time":100,"repeat_seconds":86400}]})");
         },
         due,
         0,
         {"reminders.json: scheduled[0].title: expected a string, got 7; left out"}},
        {"a FIFO for the reminders",
         [](const fs::path& d) { Fifo(d / "reminders.json"); },
         due,
         0,
         {"reminders.json cannot be read (it is not a regular file)"}},
        {"a FIFO for the service settings",
         [](const fs::path& d) { Fifo(d / "services.conf"); },
         play,
         0,
         {"services.conf cannot be read (it is not a regular file)"}},
        {"a FIFO for the device id",
         [](const fs::path& d) { Fifo(d / "device_id"); },
         play,
         0,
         {"device_id is damaged; making a new one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameProcess game;
        // These runs pass no --data-dir. Spawn sets XDG_DATA_HOME to dir/data, and the game's own
        // folder below it is "scrubla", so files planted elsewhere would go unnoticed.
        const fs::path data = game.dir / "data" / "scrubla";
        c.plant(data);
        const Outcome r = game.Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        bool found = false;
        std::istringstream lines(r.err);
        for (std::string l; std::getline(lines, l);) {
            bool all = true;
            // One missing piece rules the line out. For the reminder counter, a line with the
            // next_id text but without "kept as" does not count, even if another line has "kept
            // as".
            for (const auto& piece : c.line) all = all && l.find(piece) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << r.err;
        // Only a run that really played has progress to save; refused starts and --due-reminders
        // are left out.
        if (c.code == 0 && c.args == play) {
            EXPECT_NE(r.err.find("progress saved"), std::string::npos) << r.err;
        }
    }
}

TEST(StoredFiles, ASecondGameOnTheSameFolderIsRefusedButTheCommandsBesideItWork) {
    // Two objects, because a GameProcess tracks one child and one pipe at a time. The second is
    // pointed at the first one's folder through --data-dir.
    GameProcess first, second;
    const std::string data = (first.dir / "shared").string();
    // The high frame count keeps this game running until the SIGTERM below.
    first.Spawn({"--headless", "--frames", "100000", "--data-dir", data});
    // The second game may start only once the first is up; otherwise either of them could be the
    // one refused.
    ASSERT_TRUE(first.WaitForLine("scene "));
    const Outcome again = second.Run({"--headless", "--frames", "5", "--data-dir", data});
    EXPECT_EQ(again.code, 2) << again.err;
    EXPECT_EQ(again.Lines(), 1) << again.err;
    // The text stops before the process number, which differs from run to run.
    EXPECT_NE(again.err.find("data folder " + data + ": in use by another running game (process "), std::string::npos)
        << again.err;
    const Outcome reminders = second.Run({"--due-reminders", "--data-dir", data});
    EXPECT_EQ(reminders.code, 0) << reminders.err;
    const Outcome check = second.Run({"--check-levels", "--data-dir", data}, {{"SCRUBLA_CHECK_LEVELS", "1-1"}});
    EXPECT_EQ(check.code, 0) << check.err;
    ::kill(first.pid(), SIGTERM);
    // Finish waits for the process to end, so the last run cannot overlap with it.
    const Outcome done = first.Finish();
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_NE(done.err.find("progress saved"), std::string::npos) << done.err;
    // Once the first is gone, the folder is free again.
    EXPECT_EQ(second.Run({"--headless", "--frames", "5", "--data-dir", data}).code, 0);
}

// Another process holds the store as the game quits: the game says what it waits for and
// saves once the lock goes; held past the wait, the session's loss is said in one line.
TEST(StoredFiles, AStoreLockedAtQuitIsWaitedForAndALossIsNamed) {
    for (const bool releases : {true, false}) {
        SCOPED_TRACE(releases ? "the lock goes" : "the lock stays");
        GameProcess game;
        const std::string data = (game.dir / "d").string();
        game.Spawn({"--headless", "--frames", "100000", "--data-dir", data});
        ASSERT_TRUE(game.WaitForLine("scene "));
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/prefs.db").c_str(), &other), SQLITE_OK);
        // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
        // statement that needs it.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        ::kill(game.pid(), SIGTERM);
        // Seeing this line proves that the game has met the lock. A COMMIT sent earlier could let
        // the save through without any wait.
        ASSERT_TRUE(game.WaitForLine("waiting up to "));
        if (releases) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        const Outcome r = game.Finish();
        // Closed only after Finish, so in the second pass the lock outlasts the game's whole wait.
        sqlite3_close(other);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("for the preference store " + data + "/prefs.db, which another process holds locked"),
                  std::string::npos)
            << r.err;
        // Both passes exit with code 0, so only this text tells a saved session from a lost one.
        const std::string said =
            releases ? ", progress saved" : "progress NOT saved (" + data + "/prefs.db is locked by another process)";
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
}

}  // namespace
