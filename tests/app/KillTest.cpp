// A game killed outright (SIGKILL: no quit, no save on the way out) loses neither a won
// level nor a level chosen in the grid: the next start opens on it.
#include <gtest/gtest.h>

#include <string>

#include "app/GameProcess.h"

namespace {

struct KillCase {
    const char* what;
    EnvChanges env;
    std::vector<std::string> args;
    const char* killAt;   // the log line after which the game is killed
    const char* restart;  // what the next start must load
};

TEST(Kill, AWonOrChosenLevelSurvivesASigkill) {
    const KillCase cases[] = {
        {"in the frame of the win", {}, {"--autoplay", "5"}, "level 2 won", "level 3: designed level 3"},
        {"while the next level loads",
         {},
         {"--autoplay", "5"},
         "level 3: designed level 3",
         "level 3: designed level 3"},
        {"while the chosen level loads",
         {{"SCRUBLA_AUTOPLAY_GRID", "17"}},
         {},
         "level 17: designed level 17",
         "level 17: designed level 17"},
    };
    for (const KillCase& c : cases) {
        GameProcess game;
        const std::string data = (game.dir / "data").string();
        std::vector<std::string> args = {"--headless", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pid_t pid = game.Spawn(args, c.env);
        ASSERT_GT(pid, 0);
        const bool reached = game.WaitForLine(c.killAt);
        ::kill(pid, SIGKILL);
        const Outcome killed = game.Finish();
        if (!reached || killed.code != 128 + SIGKILL) {
            ADD_FAILURE() << c.what << ": no \"" << c.killAt << "\" before the end\n" << killed.err;
            continue;
        }
        EXPECT_EQ(killed.err.find("progress saved"), std::string::npos) << c.what;  // no way out ran

        const Outcome again = game.Run({"--headless", "--data-dir", data, "--frames", "300"});
        EXPECT_NE(again.err.find(c.restart), std::string::npos) << c.what << "\n" << again.err;
    }
}

}  // namespace
