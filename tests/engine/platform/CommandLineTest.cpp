/*
 * Feeds argument lists to the command-line parser and reads back its result: ok with the options
 * filled in, or not ok with a message for the player. Values may follow their option as the next
 * argument or after an equals sign. The second test is a table, so a new bad input needs just one
 * more row.
 */
#include <gtest/gtest.h>

#include "engine/platform/CommandLine.h"

namespace {

using eng::CommandLine::Parse;

TEST(CommandLine, ReadsEveryOption) {
    auto r = Parse({"--data-dir", "/tmp/d", "--scene=gfx-demo", "--frames", "12", "--headless", "--screenshot",
                    "out.PNG", "--autoplay", "3", "--safe-area", "80,20,0,4", "--content-dir", "c", "--seed",
                    "18446744073709551615", "--log", "game.log", "--frames", "5"});
    ASSERT_TRUE(r.ok) << r.message;
    const auto& o = r.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.scene, "gfx-demo");
    EXPECT_EQ(o.frames, 5);  // the last one wins
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenshot, "out.PNG");
    EXPECT_EQ(o.autoplay, 3);
    ASSERT_TRUE(o.safeArea);
    EXPECT_EQ(*o.safeArea, (eng::SafeAreaInsets{80, 20, 0, 4}));
    EXPECT_EQ(o.contentDir, "c");
    // The largest unsigned 64-bit value must survive, which a signed or floating-point parse would
    // lose.
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_EQ(o.logFile, "game.log");
    EXPECT_FALSE(o.help);

    auto d = Parse(std::vector<std::string>{});
    ASSERT_TRUE(d.ok);
    // -1 means no limit was given; it cannot be typed, as the parser refuses 0 and negatives.
    EXPECT_EQ(d.options.frames, -1);
    EXPECT_EQ(d.options.contentDir, eng::CommandLine::DefaultContentDir());
    // An empty optional keeps "no seed given" apart from a seed of 0.
    EXPECT_FALSE(d.options.seed);
    EXPECT_TRUE(Parse({"--help"}).options.help);
}

TEST(CommandLine, RejectsUnknownAndMalformedOptionsWithTheirName) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Numbers must be used up whole, so 12x fails instead of reading as 12, and 99999999999 fails
    // as too large for an int. An option name after --scene counts as a missing value, not as a
    // scene called --headless.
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
        {{"--autoplay", "-1"}, "--autoplay"},
        {{"--seed", "-5"}, "--seed"},
        {{"--safe-area", "10,20,30"}, "--safe-area"},
        {{"--safe-area", "a"}, "--safe-area"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        EXPECT_FALSE(r.ok) << c.args[0];
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

}  // namespace
