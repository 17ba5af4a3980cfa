// What the game says before its first frame: paths it cannot use, a display it cannot
// open, an autoplay it cannot play. Each is one line and exit code 2.
#include <gtest/gtest.h>

#include "app/GameProcess.h"

namespace {

namespace fs = std::filesystem;

bool RunStarted(const Outcome& r) { return r.err.find("[info] scene ") != std::string::npos; }

TEST(Startup, EveryPathOptionIsCheckedBeforeTheRunWithThePathAndTheReason) {
    GameProcess game;
    const fs::path d = game.dir;
    std::ofstream(d / "file") << "x";
    fs::create_directories(d / "store-is-a-folder" / "prefs.db");
    fs::create_directories(d / "folder.png");
    const std::string file = (d / "file").string();
    struct Case {
        std::vector<std::string> args;
        std::string mentions, reason;
    };
    const Case cases[] = {
        {{"--data-dir", file}, file, "is a file, not a folder"},
        {{"--data-dir", file + "/data"}, file + "/data", "cannot be created"},
        // Nobody, root included, may create files in sysfs folders.
        {{"--data-dir", "/sys"}, "/sys", "cannot be written"},
        {{"--data-dir", (d / "store-is-a-folder").string()}, "prefs.db", "is not a file (a folder)"},
        {{"--screenshot", (d / "missing" / "shot.png").string()}, (d / "missing").string(), "does not exist"},
        {{"--screenshot", (d / "folder.png").string()}, "folder.png", "is a folder"},
        {{"--log", (d / "missing" / "game.log").string()}, (d / "missing").string(), "does not exist"},
        {{"--content-dir", (d / "missing").string()}, (d / "missing").string(), "does not exist"},
        {{"--content-dir", file}, file, "is not a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = game.Run(args);
        EXPECT_EQ(r.code, 2) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.Lines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(RunStarted(r)) << r.err;
        // A store that cannot be opened is neither called corrupt nor moved.
        EXPECT_EQ(r.err.find("corrupt"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_directory(d / "store-is-a-folder" / "prefs.db"));
    EXPECT_EQ(std::distance(fs::directory_iterator(d / "store-is-a-folder"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(d / "missing"));
}

TEST(Startup, TheLogFileIsOnlyForThePlayerWhateverTheUmask) {
    GameProcess game;
    game.umask = 0;
    const fs::path log = game.dir / "game.log";
    const Outcome r = game.Run({"--headless", "--frames", "1", "--scene", "empty", "--log", log.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Without --headless the game needs a window somebody can see; with it, it never opens one.
TEST(Startup, NoDisplayIsSaidInOneLineAndHeadlessNeedsNone) {
    GameProcess game;
    struct Case {
        const char* what;
        EnvChanges env;
    };
    const Case cases[] = {
        {"no display variables", {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}},
        {"an X server that is not there",
         {{"DISPLAY", ":1997"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}},
        {"the offscreen driver",
         {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "offscreen"}}},
        {"the dummy driver", {{"SDL_VIDEODRIVER", "dummy"}}},
    };
    for (const Case& c : cases) {
        const Outcome r = game.Run({"--frames", "1", "--scene", "empty"}, c.env);
        EXPECT_EQ(r.code, 2) << c.what << ": " << r.err;
        EXPECT_EQ(r.Lines(), 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(RunStarted(r)) << c.what;
    }
    // Forced onto an X server that is not there, a headless run still plays.
    const Outcome h = game.Run({"--headless", "--frames", "3", "--scene", "empty"},
                               {{"DISPLAY", ":1997"}, {"SDL_VIDEODRIVER", "x11"}});
    EXPECT_EQ(h.code, 0) << h.err;
    EXPECT_TRUE(RunStarted(h)) << h.err;
}

TEST(Startup, AutoplayOnASceneWithNothingToPlayIsRefusedAtOnce) {
    GameProcess game;
    for (const char* scene : {"pixel-eraser-sandbox", "empty"}) {
        // The frame cap only keeps a broken refusal from running for ever.
        const Outcome r = game.Run({"--headless", "--scene", scene, "--autoplay", "1", "--frames", "100"});
        EXPECT_EQ(r.code, 2) << scene << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("scene \"") + scene + "\" has nothing to play"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("after 2 frames"), std::string::npos) << r.err;
    }
}

}  // namespace
