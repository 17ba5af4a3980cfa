// Runs the real game binary as a child process, the way scripts and CI start it.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/GameProcess.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameBinary : public ::testing::Test {
protected:
    GameProcess game;
    fs::path dir = game.dir;
    void SetUp() override { fs::create_directories(dir / "content" / "scenes"); }
    Outcome Start(std::vector<std::string> args) { return game.Run(std::move(args)); }
};

TEST_F(GameBinary, HelpAndBadOptions) {
    Outcome help = Start({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--data-dir", "--scene", "--frames", "--headless", "--screenshot", "--autoplay",
                            "--safe-area", "--content-dir", "--seed", "--log", "--version", "--record", "--replay",
                            "--dump-targets", "--fps", "--check-levels"})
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
    Outcome r =
        Start({"--headless", "--frames", "3", "--scene", "probe", "--screenshot", shot.string(), "--content-dir",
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
        Outcome b =
            Start({"--headless", "--frames", "1", "--scene", scene, "--content-dir", (dir / "content").string()});
        EXPECT_EQ(b.code, 2) << scene;
        EXPECT_NE(b.err.find(std::string("scenes/") + scene + ".json"), std::string::npos) << b.err;
        EXPECT_NE(b.err.find("start scene \"" + std::string(scene) + "\" could not be built"), std::string::npos)
            << b.err;
    }
    Outcome nope =
        Start({"--headless", "--frames", "1", "--scene", "broken", "--content-dir", (dir / "content").string()});
    EXPECT_NE(nope.err.find("Nope"), std::string::npos) << nope.err;
    Outcome where =
        Start({"--headless", "--frames", "1", "--scene", "notjson", "--content-dir", (dir / "content").string()});
    EXPECT_NE(where.err.find("line 2, column 3"), std::string::npos) << where.err;
}

// Every shipped scene opens without a warning or an error, and the erasing sandbox is
// solved by the built-in player through the real pointer path.
TEST_F(GameBinary, ShippedScenesOpenCleanlyAndTheSandboxSolvesItself) {
    const std::string data = (dir / "data").string();
    for (const char* scene :
         {"erase-sandbox", "pixel-eraser-sandbox", "gfx-demo", "ui-demo", "tween-actions-sandbox"}) {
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

// A plain start is the game: the main scene opens with no error and no warning other than
// the sub-scene lines the game writes on purpose.
TEST_F(GameBinary, TheGameStartsInTheMainSceneAndWarnsOnlyOfItsSubscenes) {
    Outcome r = Start({"--headless", "--frames", "240", "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    std::vector<std::string> warnings;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[warning] ", 0) == 0) warnings.push_back(line.substr(10));
    // The first level's pool is read ahead, while the loading bar fills.
    EXPECT_EQ(warnings, (std::vector<std::string>{"pool_0 was loaded", "Load LevelSubscene_0"})) << r.err;
    // ...but not before the first frame is shown.
    Outcome first = Start({"--headless", "--frames", "1", "--data-dir", (dir / "data").string()});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("pool_0 was loaded"), std::string::npos) << first.err;
}

// A catalogue that lets no level start: one line naming the file, the field and the level,
// on screen over the dark panel instead of an empty picture, and exit code 2.
TEST_F(GameBinary, ACatalogueThatCannotPlayIsShownAndEndsTheRunWithTwo) {
    // The shipped content but for its catalogue.
    const fs::path shipped = fs::path(SCRUBLA_BUILD_DIR) / "content", content = dir / "shipped";
    fs::create_directories(content / "levels");
    for (const auto& e : fs::directory_iterator(shipped))
        if (e.path().filename() != "levels") fs::create_symlink(e.path(), content / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "levels"))
        if (e.path().filename() != "level_index.json")
            fs::create_symlink(e.path(), content / "levels" / e.path().filename());
    const nlohmann::json good = nlohmann::json::parse(ReadAll(shipped / "levels/level_index.json"));
    const std::string n = std::to_string(good["subIndices"].size());
    struct Case {
        std::function<void(nlohmann::json&)> damage;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {[](nlohmann::json& j) { j["subsceneIndices"][5] = 99; },
              "levels/level_index.json: subsceneIndices[5] is 99 (level 6), but LevelSubscene_99 is not a scene"},
             {[](nlohmann::json& j) { j["subIndices"].erase(0); },
              "levels/level_index.json: subsceneIndices has " + n + " entries and subIndices " +
                  std::to_string(good["subIndices"].size() - 1) + ", so level " + n + " has no place in its sub-scene"},
             {[](nlohmann::json& j) { j["subIndices"][0] = 999; },
              "level 1: subIndices[0] is 999 in levels/level_index.json, but LevelSubscene_0 holds"},
         }) {
        SCOPED_TRACE(c.line);
        nlohmann::json index = good;
        c.damage(index);
        std::ofstream(content / "levels/level_index.json") << index.dump();
        const fs::path shot = dir / "problem.png";
        Outcome r = Start({"--headless", "--frames", "240", "--content-dir", content.string(), "--data-dir",
                           (dir / "data").string(), "--screenshot", shot.string()});
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("[error] " + c.line), std::string::npos) << r.err;
        int w = 0, h = 0, channels = 0;
        unsigned char* px = stbi_load(shot.c_str(), &w, &h, &channels, 4);
        ASSERT_TRUE(px);
        // The bright start screen lies under the panel; its corner shows the panel's dark.
        EXPECT_LT(std::max({px[0], px[1], px[2]}), 60) << "no panel over the screen";
        stbi_image_free(px);
    }
}

// The number of designed levels: the length of the catalogue's subIndices table.
int DesignedLevels() {
    const std::string text = ReadAll(fs::path(SCRUBLA_SOURCE_DIR) / "content/levels/level_index.json");
    const size_t open = text.find('[', text.find("\"subIndices\""));
    const size_t close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return 0;
    int count = 0;
    bool inNumber = false;
    for (size_t i = open + 1; i < close; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (digit && !inNumber) ++count;
        inNumber = digit;
    }
    return count;
}

// The whole game played by the built-in player through the pointer path, from a fresh data
// folder, past the last designed level and round the wrap.
TEST_F(GameBinary, AutoplayPassesTheLastLevelWrapsAndSavesTheRecord) {
    const fs::path data = dir / "data";
    const int n = DesignedLevels();
    ASSERT_GT(n, 20);
    const std::string played = std::to_string(n + 2);
    Outcome r = Start({"--headless", "--autoplay", played, "--data-dir", data.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("autoplay: " + played + " levels won of " + played), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("stopped"), std::string::npos) << r.out;
    const auto shown = [&](int level, int designed) {
        return "level " + std::to_string(level) + ": designed level " + std::to_string(designed) + " ";
    };
    EXPECT_NE(r.err.find(shown(n, n)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(shown(n + 1, 21)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(shown(n + 2, 22)), std::string::npos) << r.err;
    // Sub-scenes: the first load unloads nothing; every later load follows the unload of
    // the one before.
    std::istringstream lines(r.err);
    std::vector<std::string> scenes;
    for (std::string line; std::getline(lines, line);)
        if (line.find("load LevelSubscene_") != std::string::npos ||
            line.find("Load LevelSubscene_") != std::string::npos)
            scenes.push_back(line.substr(10));
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front(), "Load LevelSubscene_0");
    // The next sub-scene's files are read while the level before it plays, once.
    const size_t pool = r.err.find("pool_1 was loaded");
    EXPECT_LT(pool, r.err.find("Load LevelSubscene_1")) << r.err;
    EXPECT_EQ(r.err.find("pool_1 was loaded", pool + 1), std::string::npos) << r.err;
    for (size_t i = 1; i < scenes.size(); i += 2) {
        ASSERT_LT(i + 1, scenes.size());
        EXPECT_EQ(scenes[i].rfind("Unload ", 0), 0u) << scenes[i];
        EXPECT_EQ(scenes[i + 1].rfind("Load ", 0), 0u) << scenes[i + 1];
    }
    // The record went to the store at quit: the player is at the level after the last won.
    Outcome again = Start({"--headless", "--frames", "200", "--data-dir", data.string()});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.err.find("level " + std::to_string(n + 3) + ": designed level "), std::string::npos) << again.err;
}

}  // namespace
