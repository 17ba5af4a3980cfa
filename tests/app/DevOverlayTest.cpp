// The designer's keys, in-process on the erasing sandbox: F9 writes the live render
// targets, F3 puts the frame-rate label on a copy of the frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/DevOverlay.h"
#include "app/RenderTargets.h"
#include "app/SceneList.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/platform/Input.h"

namespace {

namespace fs = std::filesystem;

class DevKeys : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("scrubla_devkeys_" + std::to_string(::getpid()));
    void SetUp() override {
        eng::Input::Install();
        eng::Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        scr::RegisterModules();
        scr::RegisterScenes();
        eng::FrameRenderer::Get().InstallHook();
        eng::SceneManager::LoadScene("erase-sandbox");
        for (int i = 0; i < 5; ++i) eng::Engine::Get().Step(1.0f / 60);
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        fs::remove_all(dir);
    }
    void Press(eng::KeyCode key) {
        eng::Input::QueueKeyDown(key);
        eng::Engine::Get().Step(1.0f / 60);
    }
};

TEST_F(DevKeys, F9WritesEveryLiveTarget) {
    eng::CommandLineOptions o;
    o.dumpTargetsDir = dir.string();
    scr::DevOverlay dev(o);
    const auto live = scr::LiveRenderTargets();
    ASSERT_GE(live.size(), 4u);  // the brush and the sandbox's three masks
    Press(eng::KeyCode::Back);
    dev.AfterStep(6);
    EXPECT_FALSE(fs::exists(dir));
    Press(eng::KeyCode::F9);
    dev.AfterStep(7);
    ASSERT_TRUE(fs::exists(dir / "f7-brush.png"));
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("f7-", 0) == 0;
    EXPECT_EQ(n, live.size());
}

TEST_F(DevKeys, F3DrawsTheLabelOnACopyOnly) {
    scr::DevOverlay dev{eng::CommandLineOptions{}};
    eng::RenderTexture& target = eng::FrameRenderer::Get().target();
    const eng::FrameView frame{target.data(), target.width(), target.height(), true};
    ASSERT_TRUE(frame.valid());
    EXPECT_EQ(dev.Compose(frame).rgba, frame.rgba);  // hidden: the game's own picture

    Press(eng::KeyCode::F3);
    dev.AfterStep(6);
    ASSERT_TRUE(dev.showing());
    const std::vector<uint8_t> before(frame.rgba, frame.rgba + size_t(frame.width) * frame.height * 4);
    const eng::FrameView shown = dev.Compose(frame);
    ASSERT_NE(shown.rgba, frame.rgba);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), frame.rgba));
    // The bottom row's middle is darkened behind the text, clear of the HUD's corner
    // buttons; the corners and the top row are untouched.
    const auto at = [&](int x, int yFromBottom) { return (size_t(yFromBottom) * frame.width + x) * 4; };
    EXPECT_LT(shown.rgba[at(frame.width / 2, 0)], frame.rgba[at(frame.width / 2, 0)]);
    for (const size_t i :
         {at(1, 0), at(frame.width - 2, 0), at(1, frame.height - 1), at(frame.width / 2, frame.height - 1)})
        EXPECT_EQ(shown.rgba[i], frame.rgba[i]) << i;

    Press(eng::KeyCode::F3);
    dev.AfterStep(7);
    EXPECT_FALSE(dev.showing());
}

}  // namespace
