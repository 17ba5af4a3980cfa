// The level-select grids played by the game binary itself: opened from the HUD, scrolled
// by a drag that starts on a cell, a level chosen and loaded on its track.
#include <gtest/gtest.h>

#include <string>

#include "app/GameProcess.h"

namespace {

class GridAutoplay : public ::testing::Test {
protected:
    GameProcess game;
    const std::string data = (game.dir / "data").string();
    Outcome Play(const char* script) {
        return game.Run({"--headless", "--data-dir", data}, {{"SCRUBLA_AUTOPLAY_GRID", script}});
    }
};

TEST_F(GridAutoplay, ALevelBelowTheFoldIsScrolledToAndLoaded) {
    Outcome r = Play("21");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("grid autoplay: drag 1 starts"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("grid autoplay: level 21 chosen on the normal track after 1 drag (HUD: Level 21)"),
              std::string::npos)
        << r.out << r.err;
    // The choice is in the saved record: the next start opens on it.
    Outcome again = game.Run({"--headless", "--data-dir", data, "--frames", "400"});
    EXPECT_NE(again.err.find("level 21: designed level 21"), std::string::npos) << again.err;
}

TEST_F(GridAutoplay, TheEventGridStoresItsChoiceAndPlaysTheNormalTracksLevel) {
    ASSERT_EQ(Play("21").code, 0);
    Outcome r = Play("event:1");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("grid autoplay: level 1 chosen on the event track after 1 drag (HUD: Level 21)"),
              std::string::npos)
        << r.out << r.err;
}

TEST_F(GridAutoplay, ALevelOutOfReachOrNoLevelFailsWithItsReason) {
    const struct {
        const char* script;
        const char* reason;
    } cases[] = {
        {"event:3", "stopped: the tap on cell 3 started no level load"},  // a fresh player has
                                                                          // event level 1 only
        {"999", "stopped: the grid has no cell for level 999"},
        {"level7", "stopped: \"level7\" names no level"},
    };
    for (const auto& c : cases) {
        Outcome r = Play(c.script);
        EXPECT_EQ(r.code, 1) << c.script << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.script << "\n" << r.out;
    }
}

TEST_F(GridAutoplay, StepsAsideForTheBuiltInPlayer) {
    Outcome r = game.Run({"--headless", "--data-dir", data, "--autoplay", "1"}, {{"SCRUBLA_AUTOPLAY_GRID", "21"}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("grid autoplay: not with --autoplay"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("grid autoplay: level"), std::string::npos) << r.out;
}

}  // namespace
