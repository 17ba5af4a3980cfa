// Runs the real game binary as a child process, the way scripts and CI start it.
#include <stb/stb_image.h>

#include "app/GameBinary.h"

namespace {

using scrubla_test::GameBinary;
using scrubla_test::Outcome;
using scrubla_test::ReadAll;
namespace fs = std::filesystem;

TEST_F(GameBinary, HelpAndBadOptions) {
    Outcome help = Start({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--data-dir", "--scene", "--frames", "--headless", "--screenshot", "--autoplay",
                            "--safe-area", "--content-dir", "--seed", "--log", "--version", "--record", "--replay",
                            "--dump-targets", "--fps"})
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

    // A broken scene file still runs (empty scene) with one error line naming it.
    std::ofstream(dir / "content" / "scenes" / "broken.json") << R"([{"name": "X", "components": [{"type": "Nope"}]}])";
    Outcome b = Start({"--headless", "--frames", "1", "--scene", "broken", "--content-dir", (dir / "content").string()});
    EXPECT_EQ(b.code, 0);
    EXPECT_NE(b.err.find("scenes/broken.json"), std::string::npos) << b.err;
    EXPECT_NE(b.err.find("Nope"), std::string::npos) << b.err;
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
