/*
 * Checks what is learnt about the machine and the user: the language from locale strings and
 * environment variables, a device id kept on disk, and the part of the screen left free by insets.
 * Tables of input and expected result cover the parsing, and further steps go through the static
 * state that the game reads. That state, the environment and the data folder belong to the whole
 * process, so the tests put them back when they are done.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "engine/system/DeviceId.h"
#include "engine/system/Screen.h"
#include "engine/system/SystemLanguage.h"
#include "support/TempDir.h"

namespace {

using eng::SystemLanguage;

TEST(SystemLanguageTest, LocaleValues) {
    struct Case {
        const char* locale;
        SystemLanguage expected;
    };
    // Codeset and modifier suffixes are ignored, and dash and underscore both separate. For
    // Chinese the region picks the script unless a script is named: zh_HK is traditional,
    // zh_Hans_HK simplified, and a bare zh stays undecided.
    const Case cases[] = {
        {"de_DE.UTF-8", SystemLanguage::German},
        {"en_US", SystemLanguage::English},
        {"pt-BR", SystemLanguage::Portuguese},
        {"vi_VN.utf8@x", SystemLanguage::Vietnamese},
        {"in_ID", SystemLanguage::Indonesian},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh-MO", SystemLanguage::ChineseTraditional},
        {"zh_Hant_CN", SystemLanguage::ChineseTraditional},  // the script decides
        {"zh_Hans_HK", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"th_TH", SystemLanguage::Thai},
        {"xx_YY", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::SystemLanguageFromLocale(c.locale), c.expected) << c.locale;
}

TEST(SystemLanguageTest, VariablesInOrder) {
    struct Case {
        const char *language, *all, *messages, *lang;
        SystemLanguage expected;
    };
    // The columns run from the strongest variable to the weakest. LANGUAGE can hold a list, so
    // zh_TW:en gives its first entry, but LC_ALL set to C switches it off.
    const Case cases[] = {
        {"", "", "", "fr_FR.UTF-8", SystemLanguage::French},
        {"", "", "ja_JP", "fr_FR", SystemLanguage::Japanese},
        {"", "ko_KR", "ja_JP", "fr_FR", SystemLanguage::Korean},
        {"zh_TW:en", "", "", "en_US", SystemLanguage::ChineseTraditional},
        {"nl", "C", "", "", SystemLanguage::Unknown},  // LANGUAGE counts only with a real locale
        {"", "", "", "", SystemLanguage::Unknown},
    };
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[4];
    // Unset and empty are different states of a variable, so the flag remembers which one to
    // restore.
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    for (const Case& c : cases) {
        const char* values[] = {c.language, c.all, c.messages, c.lang};
        for (int i = 0; i < 4; ++i) {
            // An empty text in the table stands for a variable that is not set at all.
            if (values[i][0])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        EXPECT_EQ(eng::GetSystemLanguage(), c.expected)
            << c.language << "|" << c.all << "|" << c.messages << "|" << c.lang;
    }
    // The last table row left the environment without a language, so German can only come from the
    // override.
    eng::SetSystemLanguageOverride(SystemLanguage::German);
    EXPECT_EQ(eng::GetSystemLanguage(), SystemLanguage::German);
    eng::SetSystemLanguageOverride(SystemLanguage::Unknown);
    for (int i = 0; i < 4; ++i) {
        if (had[i])
            ::setenv(names[i], saved[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

TEST(DeviceIdTest, MadeOnceAndKeptInTheDataFolder) {
    TempDir dir;
    eng::DataDirectory::Set(dir.path);
    // The id is also remembered in memory. Without this reset, an id from an earlier test could be
    // returned and the new folder never used.
    eng::ResetDeviceIdentifierCache();
    const std::string id = eng::DeviceUniqueIdentifier();
    EXPECT_TRUE(eng::IsUuid(id)) << id;
    // In the 8-4-4-4-12 layout, index 14 is the first digit of the third group, which holds the
    // UUID version.
    EXPECT_EQ(id[14], '4');
    eng::ResetDeviceIdentifierCache();
    EXPECT_EQ(eng::DeviceUniqueIdentifier(), id);  // read back from the file
    struct stat st {};
    ASSERT_EQ(::stat((dir.path + "/device_id").c_str(), &st), 0);
    // The mask keeps only the permission bits: the file is readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The temporary stream closes at the end of the statement, so the damaged text is on disk
    // before the next read. A file that holds no UUID is replaced by a new id, with one warning.
    std::ofstream(dir.path + "/device_id") << "garbage";
    eng::ResetDeviceIdentifierCache();
    eng::LogCapture cap;
    const std::string fresh = eng::DeviceUniqueIdentifier();
    EXPECT_TRUE(eng::IsUuid(fresh));
    EXPECT_NE(fresh, id);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning), 1);

    std::set<std::string> many;
    // A set drops duplicates, so its size stays at 100 only if no id repeats.
    for (int i = 0; i < 100; ++i) many.insert(eng::NewUuid());
    EXPECT_EQ(many.size(), 100u);
    eng::DataDirectory::Set("");
    eng::ResetDeviceIdentifierCache();
}

TEST(ScreenTest, SafeAreaFromInsets) {
    struct Case {
        const char* text;
        std::optional<eng::SafeAreaInsets> parsed;
    };
    // Exactly four plain numbers are accepted; a missing or extra one, a sign, a blank or a value
    // too large for an int refuses the whole text.
    const Case cases[] = {
        {"96,0,0,0", eng::SafeAreaInsets{96, 0, 0, 0}},
        {"10,20,30,40", eng::SafeAreaInsets{10, 20, 30, 40}},
        {"10,20,30", std::nullopt},
        {"10,20,30,40,50", std::nullopt},
        {"-1,0,0,0", std::nullopt},
        {"1, 0,0,0", std::nullopt},
        {"a,b,c,d", std::nullopt},
        {"99999999999,0,0,0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::ParseSafeAreaInsets(c.text), c.parsed) << c.text;

    eng::Screen::Reset();
    eng::Screen::SetSize(1080, 1920);
    EXPECT_EQ(eng::Screen::safeArea(), (eng::Rect{0, 0, 1080, 1920}));
    eng::Screen::SetSafeAreaInsets({96, 20, 30, 40});
    // The insets are top, bottom, left and right, and y counts from the bottom. The origin is (30,
    // 20), the width 1080 - 30 - 40 = 1010 and the height 1920 - 96 - 20 = 1804.
    EXPECT_EQ(eng::Screen::safeArea(), (eng::Rect{30, 20, 1010, 1804}));
    eng::Screen::SetSafeAreaInsets({3000, 0, 0, 0});
    // A top inset larger than the screen gives a height of 0, not 1920 - 3000 = -1080.
    EXPECT_EQ(eng::Screen::safeArea(), (eng::Rect{0, 0, 1080, 0}));
    eng::Screen::Reset();
}

}  // namespace
