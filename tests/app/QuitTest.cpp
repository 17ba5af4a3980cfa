// Every way out of a running game saves the player's record exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/GameProcess.h"
#include "engine/persist/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

int Count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// `timeout`, a closed terminal and Ctrl+C in a process group all deliver signals in bursts,
// some while the save of the first is running.
TEST(Quit, SignalsInBurstsEndInOneSaveAndACleanExit) {
    struct Case {
        std::vector<int> signals;
        int gapMicros;
    };
    const Case cases[] = {
        {{SIGTERM, SIGTERM}, 0},
        {{SIGINT, SIGTERM, SIGINT}, 0},
        {{SIGTERM, SIGTERM}, 1000},
        {{SIGHUP, SIGQUIT, SIGTERM}, 1000},
        {{SIGQUIT}, 0},
    };
    for (const Case& c : cases) {
        GameProcess game;
        fs::create_directories(game.dir / "content" / "scenes");
        // The record keeper of the main scene, alone: it saves "user_data" on quit.
        std::ofstream(game.dir / "content" / "scenes" / "keeper.json")
            << R"([{"name": "Record", "components": [{"type": "SerializeEventHandler"}]}])";
        const std::string data = (game.dir / "data").string();
        const pid_t pid = game.Spawn(
            {"--headless", "--scene", "keeper", "--content-dir", (game.dir / "content").string(), "--data-dir", data});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(game.WaitForLine("[info] scene keeper"));
        for (size_t i = 0; i < c.signals.size(); ++i) {
            if (i && c.gapMicros) std::this_thread::sleep_for(std::chrono::microseconds(c.gapMicros));
            ::kill(pid, c.signals[i]);
        }
        const Outcome r = game.Finish();
        const std::string what =
            std::to_string(c.signals.size()) + " signals " + std::to_string(c.gapMicros) + " us apart";
        EXPECT_EQ(r.code, 0) << what << ": " << r.err;
        EXPECT_EQ(Count(r.err, "progress saved"), 1) << what << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("quit on SIG")), std::string::npos) << r.err;

        eng::PlayerPrefs::SetDataDirectory(data);
        EXPECT_NE(eng::PlayerPrefs::GetString("user_data", ""), "") << what;
        eng::PlayerPrefs::Close();
    }
    eng::PlayerPrefs::SetDataDirectory("");
}

}  // namespace
