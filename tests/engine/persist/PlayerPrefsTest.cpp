/*
 * Checks the preference store through its static calls: what survives a restart, who may read the
 * file, where the data folder lies, and what happens when the file or folder cannot be used. Close
 * followed by another call plays the part of a new run, because the next access opens the file
 * again. The store is shared by the whole process, so the fixture gives each of its tests a
 * temporary folder and closes the store afterwards.
 */
#include "engine/persist/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "support/TempDir.h"

using eng::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode, for byte-by-byte comparison. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> AsideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path().string());
    return out;
}

class PlayerPrefsTest : public ::testing::Test {
protected:
    // The fixture does not create this subfolder, so the store has to do it on first use.
    void SetUp() override { PlayerPrefs::SetDataDirectory(dir.path + "/data"); }
    void TearDown() override {
        // Runs before dir is destroyed, so the store is closed while its folder still exists.
        PlayerPrefs::Close();
        PlayerPrefs::SetDataDirectory("");
    }
    TempDir dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveReopeningWithTheirTypes) {
    // Serves as a value and as a key, since either would break a statement pasted together from
    // text.
    const std::string nasty = "it's \"quoted\"'); DROP TABLE prefs; --";
    PlayerPrefs::SetInt("level", 42);
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetString("name", nasty);
    PlayerPrefs::SetString(nasty, "key with SQL in it");
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::SetFloat("retyped", 2.5f);
    PlayerPrefs::SetString("retyped", "now a string");
    ASSERT_TRUE(PlayerPrefs::Save());
    // The key is already on disk by now, so the second save has to remove a stored row, not merely
    // skip a pending one.
    PlayerPrefs::DeleteKey("gone");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("unsaved", 7);  // never saved: lost when the process ends
    PlayerPrefs::Close();

    EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), nasty);
    EXPECT_EQ(PlayerPrefs::GetString(nasty), "key with SQL in it");
    EXPECT_EQ(PlayerPrefs::GetString("retyped"), "now a string");
    // Another type than the stored one reads as the default.
    EXPECT_EQ(PlayerPrefs::GetFloat("retyped", -1.0f), -1.0f);
    // Nothing is converted between types: the stored 0.1 does not become 0 but gives the caller's
    // default.
    EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("level", "dflt"), "dflt");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_EQ(PlayerPrefs::GetInt("unsaved", 3), 3);

    // Order counts here: the wipe takes the earlier keys, and the key set after it must survive
    // the same save.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("after", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_FALSE(PlayerPrefs::HasKey(nasty));
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 1);
}

TEST_F(PlayerPrefsTest, FileIsPrivate) {
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::FilePath(), dir.path + "/data/prefs.db");
    struct stat st {};
    ASSERT_EQ(::stat(PlayerPrefs::FilePath().c_str(), &st), 0);
    // The mask drops the file type bits. A usual umask of 022 would leave new files readable by
    // others, so 0600 has to be asked for.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DataDirectoryTest, FollowsTheEnvironmentUnlessSet) {
    // Copied into strings, because setenv may invalidate the pointer getenv returned.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    eng::DataDirectory::Set("");
    ::setenv("HOME", "/home/p", 1);
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    EXPECT_EQ(eng::DataDirectory::Get(), "/x/data/scrubla");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(eng::DataDirectory::Get(), "/home/p/.local/share/scrubla");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(eng::DataDirectory::Get(), "/home/p/.local/share/scrubla");
    // A folder set by hand wins over the environment; it loses its trailing slash and gets no
    // application subfolder.
    eng::DataDirectory::Set("/given/");
    EXPECT_EQ(eng::DataDirectory::Get(), "/given");
    eng::DataDirectory::Set("");
    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldXdg.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}

// Garbage instead of a database, and a real database with damaged pages.
TEST_F(PlayerPrefsTest, CorruptFileIsKeptAsideAndAFreshStoreUsed) {
    struct Case {
        const char* name;
        bool damagePages;
    };
    for (Case c : {Case{"garbage", false}, Case{"damaged pages", true}}) {
        SCOPED_TRACE(c.name);
        const std::string file = PlayerPrefs::FilePath();
        if (c.damagePages) {
            // 400 values of 200 bytes come to 80000 bytes, so the damaged range, which ends at
            // 4096 + 8192 = 12288, lies well inside the file.
            for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("k" + std::to_string(i), std::string(200, 'x'));
            ASSERT_TRUE(PlayerPrefs::Save());
            PlayerPrefs::Close();
            // Opening for reading and writing keeps the contents; a plain output stream would
            // truncate the file.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096);  // the pages after the header page: the table's root and first leaf
            std::string junk(8192, '\xA5');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        } else {
            fs::create_directories(dir.path + "/data");
            std::ofstream(file, std::ios::binary) << "this is not a database, it is the player's file";
        }
        const std::string original = ReadFile(file);

        eng::LogCapture cap;
        // This first access opens the store, finds the damage and moves the file aside.
        PlayerPrefs::SetInt("fresh", 5);
        EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
        EXPECT_TRUE(cap.Contains("kept as"));
        EXPECT_FALSE(PlayerPrefs::HasKey("k1"));
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 5);

        auto aside = AsideFiles(dir.path + "/data");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), original);
        // The GetInt above opened the store again, so it has to be closed before its folder goes.
        PlayerPrefs::Close();
        fs::remove_all(dir.path + "/data");
    }
}

TEST_F(PlayerPrefsTest, UnusableFolderKeepsValuesInMemoryAndSaveSaysSo) {
    // A path through a regular file fails for root too, which a permission bit would not ensure.
    std::ofstream(dir.path + "/file") << "x";
    PlayerPrefs::SetDataDirectory(dir.path + "/file/sub");  // a file where a folder should be
    eng::LogCapture cap;
    PlayerPrefs::SetInt("a", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 2);  // the folder, then the failed save
}

}  // namespace
