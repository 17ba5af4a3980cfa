// Store files that cannot be used as they are: each kind of failure keeps what the
// player had, and the run goes on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "support/TempDir.h"

using eng::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the entries directly in dir whose name contains part; each match adds a bool worth 1.
int CountWith(const std::string& dir, const std::string& part) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().find(part) != std::string::npos;
    return n;
}

// Works on the file through its own connection, to prepare contents that PlayerPrefs would not
// write. A failed ASSERT leaves just this helper, not the calling test.
void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Runs `body` where file permissions hold: as an unprivileged user when we are root (root
// may write any file), in a child process so the switch does not outlive it. The body's
// expectations decide the exit status.
bool RunUnprivileged(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return !::testing::Test::HasFailure();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Status 3 sets a failed switch apart from failed expectations, which give 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        // The child must not return into the test: _exit skips destructors, so the parent's
        // temporary folder is not removed under it.
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so WIFEXITED is checked first and a crash
    // counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class StoreFailuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir.path + "/data";
        // Created here because the tests put their own files in place before the store is first
        // opened.
        fs::create_directories(data);
        PlayerPrefs::SetDataDirectory(data);
    }
    void TearDown() override {
        PlayerPrefs::Close();
        PlayerPrefs::SetDataDirectory("");
    }
    TempDir dir;
    std::string data;
};

TEST_F(StoreFailuresTest, ATableOfAnotherShapeIsMovedAsideLikeCorruption) {
    // All three are valid SQLite databases, so opening them succeeds and just the schema gives
    // them away: a view in place of the table, a key column that is no primary key, and one column
    // too many.
    const char* shapes[] = {
        "CREATE TABLE t(key, kind, value); CREATE VIEW prefs AS SELECT * FROM t;",
        "CREATE TABLE prefs(key TEXT, kind INTEGER, value);",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER, value, extra);",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        fs::remove_all(data);
        fs::create_directories(data);
        Sql(PlayerPrefs::FilePath(), shape);
        const std::string original = ReadFile(PlayerPrefs::FilePath());
        eng::LogCapture cap;
        // The first access opens the store, so the move happens here and the value goes into a new
        // file.
        PlayerPrefs::SetInt("level", 4);
        EXPECT_TRUE(cap.Contains("is not one of ours"));
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();
        EXPECT_EQ(PlayerPrefs::GetInt("level"), 4);  // and it stays saved on the next run
        // Counted after the reopening above: the new file must be accepted without a second error.
        EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
        ASSERT_EQ(CountWith(data, ".corrupt-"), 1);
        for (const auto& e : fs::directory_iterator(data)) {
            // A journal moved along with the store would hold other bytes, so that extension is
            // left out of the comparison.
            if (e.path().string().find(".corrupt-") != std::string::npos && e.path().extension() != ".db-journal") {
                EXPECT_EQ(ReadFile(e.path().string()), original);
            }
        }
        PlayerPrefs::Close();
    }
}

TEST_F(StoreFailuresTest, AStoreWeMayNotWriteIsPlayedFromMemoryAndLeftAlone) {
    struct Case {
        const char* name;
        // When the tests run as root, these modes meet the unprivileged user of the child process:
        // 0444 denies writing the file, and 0755 lets that user enter the folder but not create a
        // journal in it.
        mode_t file, folder;
    };
    // A write-protected file; a writable file in a folder where its journal cannot go.
    for (Case c : {Case{"read-only file", 0444, 0755}, Case{"read-only folder", 0666, 0755}}) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::Close();
        fs::remove_all(data);
        fs::create_directories(data);
        PlayerPrefs::SetInt("level", 7);
        PlayerPrefs::SetString("user_data", "{\"level\":7}");
        ASSERT_TRUE(PlayerPrefs::Save());
        // Closed before the fork, since an SQLite connection must not be carried into a child
        // process. It also makes the child read the values from disk.
        PlayerPrefs::Close();
        // The temporary folder gets 0755 as well, so that the other user can reach the store
        // inside it.
        const std::string file = PlayerPrefs::FilePath();
        ::chmod(dir.path.c_str(), 0755);
        ::chmod(data.c_str(), c.folder);
        ::chmod(file.c_str(), c.file);
        const std::string before = ReadFile(file);

        EXPECT_TRUE(RunUnprivileged([&] {
            PlayerPrefs::SetDataDirectory(data);
            eng::LogCapture cap;
            EXPECT_EQ(PlayerPrefs::GetInt("level"), 7);  // what was saved is still there to play
            EXPECT_EQ(PlayerPrefs::GetString("user_data"), "{\"level\":7}");
            PlayerPrefs::SetInt("level", 8);
            EXPECT_EQ(PlayerPrefs::GetInt("level"), 8);
            EXPECT_FALSE(PlayerPrefs::Save());
            // The second attempt shows that failing again adds no log line: the single warning
            // checked below covers the whole run.
            EXPECT_FALSE(PlayerPrefs::Save());
            ASSERT_EQ(cap.lines().size(), 1u);
            EXPECT_EQ(cap.lines()[0].level, eng::LogLevel::Warning);
            EXPECT_NE(cap.lines()[0].text.find("progress will not be saved"), std::string::npos) << cap.lines()[0].text;
            PlayerPrefs::Close();
        }));
        // Being denied access is not corruption, so the bytes stay the same and nothing is moved
        // aside.
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(CountWith(data, ".corrupt-"), 0);
        ::chmod(data.c_str(), 0755);
    }
}

TEST_F(StoreFailuresTest, ARowWeCannotReadIsCopiedAsideBeforeItsKeyIsWritten) {
    // Saving one value first makes the store create the prefs table that the inserts below need.
    PlayerPrefs::SetInt("sound", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    Sql(PlayerPrefs::FilePath(),
        "INSERT INTO prefs VALUES('user_data', 2, x'7B226C6576656C223A397D');"  // text stored as a blob
        "INSERT INTO prefs VALUES('user_data_unreadable', 9, 'an older one');"  // taken: the next name is used
        "INSERT INTO prefs VALUES('language', 5, 3);");                         // a kind we do not know
    // Run 0 meets the foreign rows and copies them aside. Run 1 starts from what run 0 saved, so
    // it reads its own value and has nothing left to copy.
    for (int run = 0; run < 2; ++run) {
        eng::LogCapture cap;
        // The row has the kind used for strings but holds a blob, so run 0 gets the default and
        // not the blob's text.
        EXPECT_EQ(PlayerPrefs::GetString("user_data", "none"), run == 0 ? "none" : "{\"level\":1}");
        EXPECT_EQ(PlayerPrefs::GetInt("sound"), 1);
        PlayerPrefs::SetString("user_data", "{\"level\":1}");
        // Deleting the key and setting it again in one session must still leave the old row under
        // another name.
        PlayerPrefs::DeleteKey("language");
        PlayerPrefs::SetInt("language", 2);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();
        if (run == 0) {
            EXPECT_TRUE(cap.Contains("kept under \"user_data_unreadable_2\""));
        }
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PlayerPrefs::FilePath().c_str(), &db), SQLITE_OK);
    // Reads the table directly, because PlayerPrefs does not show rows it cannot read. typeof
    // tells a blob from text, and the CAST makes either comparable as a string.
    auto row = [&](const char* key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT kind, typeof(value), CAST(value AS TEXT) FROM prefs WHERE key = ?1", -1, &st,
                           nullptr);
        // SQLITE_STATIC means SQLite keeps the pointer without copying; key outlives the
        // statement, which is finalized before the lambda returns.
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        std::string out = "absent";
        if (sqlite3_step(st) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int(st, 0)) + " " +
                  reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + " " +
                  reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        // An unfinalized statement would make the sqlite3_close below fail as busy.
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(row("user_data_unreadable_2"), "2 blob {\"level\":9}");
    EXPECT_EQ(row("user_data_unreadable"), "9 text an older one");
    EXPECT_EQ(row("language_unreadable"), "5 integer 3");
    EXPECT_EQ(row("user_data_unreadable_3"), "absent");  // the second run had nothing to keep
    EXPECT_EQ(row("user_data"), "2 text {\"level\":1}");
    sqlite3_close(db);
}

}  // namespace

// Anything but a plain file where the store goes is refused at once, never opened, never
// moved, and the run plays from memory.
TEST_F(StoreFailuresTest, ANonFileInPlaceOfTheStoreIsLeftAloneWithoutWaiting) {
    struct Case {
        // Also the wording expected in parentheses in the log line.
        const char* kind;
        std::function<void(const std::string&)> make;
    };
    // Opening a FIFO to read blocks until a writer comes, so a store that tried would hang the
    // test. The link points to a regular file, so a check that follows links would take it for a
    // usable store.
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& p) { fs::create_directories(p); }},
        {"a symbolic link",
         [this](const std::string& p) {
             std::ofstream(dir.path + "/elsewhere") << "x";
             fs::create_symlink(dir.path + "/elsewhere", p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PlayerPrefs::Close();
        fs::remove_all(data);
        fs::create_directories(data);
        const std::string file = PlayerPrefs::FilePath();
        c.make(file);
        eng::LogCapture cap;
        PlayerPrefs::SetInt("level", 8);
        EXPECT_EQ(PlayerPrefs::GetInt("level"), 8);
        EXPECT_FALSE(PlayerPrefs::Save());
        // One line covers both the refused opening and the failed save. The ASSERT guards the
        // index used next.
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_NE(cap.lines()[0].text.find(std::string("is not a regular file (") + c.kind), std::string::npos)
            << cap.lines()[0].text;
        EXPECT_NE(PlayerPrefs::SaveProblem().find(file), std::string::npos);
        struct stat st {};
        // lstat looks at the entry itself; stat would follow the link and report its regular
        // target.
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "it was replaced";
        EXPECT_EQ(CountWith(data, ".corrupt-"), 0);
    }
}

// Another process holds the store: a save point keeps the changes for the next one (told
// once, without holding up the frame), and the save at quit waits for the lock, saying so.
// Locked before it could be read, the store is never written this run: what the run
// holds is not the player's record, and saving it would overwrite theirs. One line says so.
TEST_F(StoreFailuresTest, AStoreLockedAtTheStartIsToldOnceAndNeverOverwritten) {
    PlayerPrefs::SetInt("level", 30);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    // SQLite locks work between connections, so a second one in this process acts as the other
    // program.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(PlayerPrefs::FilePath().c_str(), &other), SQLITE_OK);
    // EXCLUSIVE takes the lock at once and, with a rollback journal, shuts out readers as well as
    // writers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        eng::LogCapture cap;
        // The saved 30 cannot be read, so the default comes back. That is why nothing from this
        // run may be saved.
        EXPECT_EQ(PlayerPrefs::GetInt("level"), 0);
        for (int level : {1, 2}) {
            PlayerPrefs::SetInt("level", level);
            EXPECT_FALSE(PlayerPrefs::Save());
        }
        EXPECT_FALSE(PlayerPrefs::SaveAtQuit(0.1));
        ASSERT_EQ(cap.lines().size(), 1u) << "told when the store opened, not at every save";
        EXPECT_EQ(cap.lines()[0].text, "Preference store " + PlayerPrefs::FilePath() +
                                           " is in use by another process (database is locked); preferences stay "
                                           "in memory this run");
        EXPECT_EQ(PlayerPrefs::SaveProblem(),
                  PlayerPrefs::FilePath() + " was locked by another process when the game started");
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The lock is gone, but the choice made at opening holds until Close.
    EXPECT_FALSE(PlayerPrefs::Save()) << "not opened later either";
    PlayerPrefs::Close();
    // Neither 1 nor 2 reached the disk.
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 30);
}

TEST_F(StoreFailuresTest, ALockedStoreIsRetriedAtTheNextSaveAndWaitedForAtQuit) {
    // Here the store is opened and read before the lock comes, so later changes build on the
    // player's record and may be written once it is free.
    PlayerPrefs::SetInt("level", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(PlayerPrefs::FilePath().c_str(), &other), SQLITE_OK);
    auto hold = [&] { ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK); };
    auto release = [&] { ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); };

    hold();
    eng::LogCapture cap;
    PlayerPrefs::SetInt("level", 2);
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("level", 3);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning), 1) << "told once, not at every save point";
    EXPECT_TRUE(cap.Contains("is locked by another process; the changes are kept"));
    EXPECT_EQ(PlayerPrefs::SaveProblem(), PlayerPrefs::FilePath() + " is locked by another process");
    release();
    // Writes the value 3 left over from the failed saves, and clears the reported problem.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::SaveProblem(), "");

    hold();
    PlayerPrefs::SetInt("level", 4);
    // Gives up after 0.3 s but keeps the 4 in memory, which the next SaveAtQuit then writes.
    EXPECT_FALSE(PlayerPrefs::SaveAtQuit(0.3)) << "the lock was held all the while";
    // Drops the earlier lines, so the check for the waiting message sees just the second attempt.
    cap.clear();
    // The release has to come from another thread, as this one is blocked inside SaveAtQuit. Until
    // the join, only that thread uses the other connection.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release();
    });
    // The 20 s are an upper limit: the lock goes after about 300 ms and the save can then finish.
    EXPECT_TRUE(PlayerPrefs::SaveAtQuit(20));
    // Joined before the connection is closed, because release still uses it; destroying a thread
    // that was not joined would end the process.
    later.join();
    EXPECT_TRUE(cap.Contains("waiting up to 20 s for the preference store " + PlayerPrefs::FilePath()));
    sqlite3_close(other);
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 4) << "the last session's progress was dropped";
}
