// Runs the real game binary as a child process, the way scripts and CI start it.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameBinary : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("scrubla_app_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "content" / "scenes");
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Start(std::vector<std::string> args) {
        args.insert(args.begin(), SCRUBLA_GAME_BINARY);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }
};

TEST_F(GameBinary, HelpAndBadOptions) {
    Outcome help = Start({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--data-dir", "--scene", "--frames", "--headless", "--screenshot", "--autoplay",
                            "--safe-area", "--content-dir", "--seed", "--log"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;

    Outcome bogus = Start({"--bogus"});
    EXPECT_EQ(bogus.code, 2);
    EXPECT_NE(bogus.err.find("unknown option --bogus"), std::string::npos) << bogus.err;

    Outcome scene = Start({"--headless", "--frames", "1", "--scene", "no-such-scene"});
    EXPECT_EQ(scene.code, 2);
    EXPECT_NE(scene.err.find("no-such-scene"), std::string::npos) << scene.err;

    Outcome content = Start({"--headless", "--frames", "1", "--content-dir", (dir / "missing").string()});
    EXPECT_EQ(content.code, 2);
}

TEST_F(GameBinary, HeadlessFramesRenderASceneFileIntoAScreenshot) {
    // A scene made only of content: a camera that clears to a known colour.
    std::ofstream(dir / "content" / "scenes" / "probe.json")
        << R"([{"name": "Camera", "transform": {"position": [0, 0, -10]},
               "components": [{"type": "Camera", "backgroundColor": "#336699ff"}]}])";
    const fs::path shot = dir / "shot.png";
    const fs::path log = dir / "game.log";
    Outcome r = Start({"--headless", "--frames", "3", "--scene", "probe", "--screenshot", shot.string(), "--content-dir",
                   (dir / "content").string(), "--log", log.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(ReadAll(log).find("after 3 frames"), std::string::npos);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    const size_t mid = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    EXPECT_EQ(px[mid + 0], 0x33);
    EXPECT_EQ(px[mid + 1], 0x66);
    EXPECT_EQ(px[mid + 2], 0x99);
    stbi_image_free(px);

    // A broken start scene stops the game with its error, not an empty screen.
    std::ofstream(dir / "content" / "scenes" / "broken.json") << R"([{"name": "X", "components": [{"type": "Nope"}]}])";
    std::ofstream(dir / "content" / "scenes" / "notjson.json") << "[{\"name\": \"X\",\n  oops}]";
    for (const char* scene : {"broken", "notjson"}) {
        Outcome b = Start({"--headless", "--frames", "1", "--scene", scene, "--content-dir", (dir / "content").string()});
        EXPECT_EQ(b.code, 2) << scene;
        EXPECT_NE(b.err.find(std::string("scenes/") + scene + ".json"), std::string::npos) << b.err;
        EXPECT_NE(b.err.find("start scene \"" + std::string(scene) + "\" could not be built"), std::string::npos) << b.err;
    }
    Outcome nope = Start({"--headless", "--frames", "1", "--scene", "broken", "--content-dir", (dir / "content").string()});
    EXPECT_NE(nope.err.find("Nope"), std::string::npos) << nope.err;
    Outcome where = Start({"--headless", "--frames", "1", "--scene", "notjson", "--content-dir", (dir / "content").string()});
    EXPECT_NE(where.err.find("line 2, column 3"), std::string::npos) << where.err;
}

// Every shipped scene opens without a warning or an error, and the erasing sandbox is
// solved by the built-in player through the real pointer path.
TEST_F(GameBinary, ShippedScenesOpenCleanlyAndTheSandboxSolvesItself) {
    const std::string data = (dir / "data").string();
    for (const char* scene : {"erase-sandbox", "pixel-eraser-sandbox", "gfx-demo", "ui-demo", "tween-actions-sandbox"}) {
        Outcome r = Start({"--headless", "--frames", "5", "--scene", scene, "--data-dir", data});
        EXPECT_EQ(r.code, 0) << scene << ": " << r.err;
        EXPECT_EQ(r.err.find("[error]"), std::string::npos) << scene << ": " << r.err;
        EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << scene << ": " << r.err;
    }
    Outcome play = Start({"--headless", "--scene", "erase-sandbox", "--autoplay", "1", "--data-dir", data});
    EXPECT_EQ(play.code, 0) << play.err;
    EXPECT_NE(play.out.find("autoplay erase-sandbox: stage complete"), std::string::npos) << play.out << play.err;
    EXPECT_NE(play.out.find("0 failed"), std::string::npos) << play.out;
}

}  // namespace
