/*
 * Feeds argument lists to the parser and checks either the options it fills in or the message it
 * gives back. An app's own options travel as a table next to the arguments: their callbacks write
 * into the caller's variables and return an empty string on success or an error text on failure.
 * The same table is handed to Usage, which places each entry in the help.
 */
#include <gtest/gtest.h>

#include "engine/platform/CommandLine.h"

namespace {

using eng::CommandLine::Parse;

TEST(CommandLine, ReadsEveryOption) {
    // Mixes both spellings, "--scene=gfx-demo" and "--frames 12". The upper-case out.PNG shows
    // that the check for .png ignores case.
    auto r = Parse({"--data-dir",
                    "/tmp/d",
                    "--scene=gfx-demo",
                    "--frames",
                    "12",
                    "--headless",
                    "--screenshot",
                    "out.PNG",
                    "--safe-area",
                    "80,20,0,4",
                    "--size",
                    "1080x2340",
                    "--content-dir",
                    "c",
                    "--seed",
                    "18446744073709551615",
                    "--log",
                    "game.log",
                    "--frames",
                    "5"});
    ASSERT_TRUE(r.ok) << r.message;
    const auto& o = r.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.scene, "gfx-demo");
    EXPECT_EQ(o.frames, 5);  // the last one wins
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenshot, "out.PNG");
    ASSERT_TRUE(o.safeArea);
    EXPECT_EQ(*o.safeArea, (eng::SafeAreaInsets{80, 20, 0, 4}));
    EXPECT_EQ(o.size, eng::Vec2i(1080, 2340));
    EXPECT_EQ(o.contentDir, "c");
    // The largest 64-bit value: reading the seed through a signed or floating-point type would
    // lose it.
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_EQ(o.logFile, "game.log");
    EXPECT_FALSE(o.help);

    auto d = Parse(std::vector<std::string>{});
    ASSERT_TRUE(d.ok);
    // The option itself refuses 0 and negative numbers, so -1 can only mean that --frames was not
    // given.
    EXPECT_EQ(d.options.frames, -1);
    EXPECT_EQ(d.options.contentDir, eng::CommandLine::DefaultContentDir());
    EXPECT_FALSE(d.options.seed);
    EXPECT_TRUE(Parse({"--help"}).options.help);
}

TEST(CommandLine, RejectsUnknownAndMalformedOptionsWithTheirName) {
    struct Case {
        std::vector<std::string> args;
        // A fragment the message must contain, so the wording around it may change as long as the
        // option or value is still named.
        const char* mentions;
    };
    // A word that starts with dashes is not taken as a value, so "--scene --headless" lacks one.
    // Sizes are bounded at both ends: 99 is too narrow and 9000 too tall, while 1080x2340 above
    // passes.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-h"}, "\"-h\""},
        {{"level1"}, "\"level1\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "\"ten\""},
        {{"--frames", "12x"}, "\"12x\""},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--frames=-3"}, "--frames"},
        {{"--scene", "--headless"}, "--scene needs a value"},
        {{"--scene="}, "--scene"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--screenshot", "shot.jpg"}, ".png"},
        {{"--seed", "-5"}, "--seed"},
        {{"--safe-area", "10,20,30"}, "--safe-area"},
        {{"--safe-area", "a"}, "--safe-area"},
        {{"--size", "1080"}, "--size"},
        {{"--size", "1080x"}, "--size"},
        {{"--size", "99x960"}, "\"99x960\""},
        {{"--size", "540x9000"}, "--size"},
        {{"--size", "-540x960"}, "--size"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        // Reads the first argument, so a row needs at least one.
        EXPECT_FALSE(r.ok) << c.args[0];
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

// An app's own options: parsed with the engine's, reported by name, listed after the
// engine option they name (or at the end).
TEST(CommandLine, AnAppAddsItsOwnOptions) {
    int levels = -1;
    bool quick = false;
    // The callbacks hold references to levels and quick, which must outlive each Parse call that
    // uses this table.
    const std::vector<eng::CommandLineOption> mine = {
        {"--levels", true, "N", "play N levels", "--frames",
         [&](const std::string& v) { return eng::CommandLine::PositiveInt(v, levels, "a count"); }},
        {"--quick", false, "", "skip the intro", "",
         [&](const std::string&) {
             quick = true;
             return std::string();
         }},
    };
    auto r = Parse({"--levels=4", "--headless", "--quick"}, mine);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(levels, 4);
    EXPECT_TRUE(quick);
    EXPECT_TRUE(r.options.headless);
    auto bad = Parse({"--levels", "0"}, mine);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find("--levels expects a count, got \"0\""), std::string::npos) << bad.message;
    EXPECT_FALSE(Parse({"--levels", "2"}).ok);  // unknown to a program that does not add it

    const std::string usage = eng::CommandLine::Usage("mygame", mine);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // starts-with check.
    EXPECT_EQ(usage.rfind("usage: mygame [options]", 0), 0u);
    const size_t frames = usage.find("--frames"), added = usage.find("--levels N"), next = usage.find("--headless");
    // npos is the largest size_t, so a missing entry would pass the first comparison below if it
    // were not ruled out here.
    ASSERT_NE(added, std::string::npos);
    EXPECT_LT(frames, added);
    EXPECT_LT(added, next);
    EXPECT_GT(usage.find("--quick"), usage.find("--fps"));  // no anchor: at the end
}

}  // namespace
