// The skin screens played by the game binary itself: a skin unlocked with a house video and
// chosen, kept across a restart, and the reward screen's skin claimed.
#include <gtest/gtest.h>

#include <string>

#include "app/GameProcess.h"

namespace {

namespace fs = std::filesystem;

class SkinAutoplay : public ::testing::Test {
protected:
    // Declared first because members are initialised in declaration order and data reads game.dir.
    GameProcess game;
    const std::string key = std::string(86, 'k');
    const std::string data = (game.dir / "data").string();
    // Each call starts a new process on the same data folder, so a second call in one test meets
    // what the first one saved. The script and key pointers need to last only until Run returns.
    Outcome Play(const char* script) {
        return game.Run({"--headless", "--data-dir", data}, {{"SCRUBLA_AUTOPLAY_SKIN", script},
                                                             {"SCRUBLA_AD_SDK_KEY", key.c_str()},
                                                             {"SCRUBLA_AD_INTERSTITIAL_UNIT_ID", "0123456789abcdef"},
                                                             {"SCRUBLA_AD_REWARDED_UNIT_ID", "fedcba9876543210"},
                                                             {"SCRUBLA_AD_BANNER_UNIT_ID", "00000000000000aa"},
                                                             {"SCRUBLA_ADS_REWARDED_LENGTH", "1"},
                                                             {"SCRUBLA_ADS_LATENCY", "0.2"},
                                                             {"SCRUBLA_ADS_COUNTDOWN", "0.5"}});
    }
};

// The same script runs twice, so only the stored state can explain the different starts.
TEST_F(SkinAutoplay, ASkinUnlockedInThePopupIsStillChosenAfterARestart) {
    Outcome first = Play("eraser_6");
    ASSERT_EQ(first.code, 0) << first.err;
    // The newline ends the list of owned skins. Without it, a start that already owned "eraser_0
    // eraser_6" would match as well.
    EXPECT_NE(first.err.find("the brush starts with eraser_0, owned: eraser_0\n"), std::string::npos) << first.err;
    EXPECT_NE(first.out.find("skin autoplay: eraser_6 chosen (scale 1.30, radius 0.35), owned: eraser_0 eraser_6"),
              std::string::npos)
        << first.out << first.err;
    Outcome second = Play("eraser_6");
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.err.find("the brush starts with eraser_6, owned: eraser_0 eraser_6\n"), std::string::npos)
        << second.err;
    // The first run saved eraser_6 as owned, so the same script must now choose it without showing
    // a video.
    EXPECT_EQ(second.err.find("rewarded shown"), std::string::npos) << "an owned skin takes no video";
    EXPECT_NE(second.out.find("eraser_6 chosen"), std::string::npos) << second.out;
}

TEST_F(SkinAutoplay, TheRewardScreensSkinIsClaimedWithAVideo) {
    Outcome r = Play("reward");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("rewarded shown"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("skin autoplay: eraser_2 chosen"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("stopped"), std::string::npos) << r.out;
}

TEST_F(SkinAutoplay, AVideoThatCannotPlayStopsTheRunWithExitCodeOne) {
    // No ad settings: the popup's unlock shows the "no video" warning instead of a video.
    Outcome r = game.Run({"--headless", "--data-dir", data}, {{"SCRUBLA_AUTOPLAY_SKIN", "eraser_6"}});
    // Code 1 together with the "stopped" line shows that the script gave up by itself. A binary
    // that could not be executed would give 127 instead.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("skin autoplay: stopped: "), std::string::npos) << r.out << r.err;
}

}  // namespace
