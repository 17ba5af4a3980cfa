/*
 * Checks the command line in-process, without starting the game. One parse must fill both the
 * game's options and the nested engine options, and refuse bad values with a message. The usage
 * text is then searched for each option in a fixed order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {

TEST(AppOptions, TheGamesOwnOptionsBesideTheEngines) {
    auto r = scr::ParseCommandLine(std::vector<std::string>{"--headless", "--autoplay", "3", "--seed", "7"});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.options.autoplay, 3);
    EXPECT_TRUE(r.options.engine.headless);
    EXPECT_EQ(r.options.engine.seed, 7u);
    EXPECT_FALSE(r.options.checkLevels);
    EXPECT_FALSE(r.options.dueReminders);
    EXPECT_TRUE(scr::ParseCommandLine(std::vector<std::string>{"--check-levels"}).options.checkLevels);
    EXPECT_TRUE(scr::ParseCommandLine(std::vector<std::string>{"--due-reminders"}).options.dueReminders);
    // -1 means that no autoplay was asked for, yet the loop below expects a typed -1 to be
    // refused, like 0 and a word.
    EXPECT_EQ(scr::ParseCommandLine(std::vector<std::string>{}).options.autoplay, -1);
    for (const char* bad : {"-1", "0", "many"}) {
        auto b = scr::ParseCommandLine(std::vector<std::string>{"--autoplay", bad});
        EXPECT_FALSE(b.ok) << bad;
        EXPECT_NE(b.message.find("--autoplay"), std::string::npos) << b.message;
    }
}

// --help lists the game's options where they always stood among the engine's.
TEST(AppOptions, HelpListsEveryOptionInItsPlace) {
    const std::string usage = scr::Usage();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(usage.rfind("usage: scrubla [options]", 0), 0u);
    const char* order[] = {"--help",     "--data-dir",      "--content-dir",  "--scene",     "--frames",
                           "--headless", "--screenshot",    "--autoplay",     "--safe-area", "--size",
                           "--seed",     "--due-reminders", "--log",          "--version",   "--record",
                           "--replay",   "--dump-targets",  "--check-levels", "--fps"};
    size_t at = 0;
    for (const char* name : order) {
        // The spaces around the name keep a longer option from matching. Starting at the previous
        // hit makes an option listed too early count as not found.
        const size_t found = usage.find(std::string("  ") + name + " ", at);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order";
        at = found;
    }
}

}  // namespace
