/*
 * Plays the erase sandbox from queued pointer input to the masks' texels. Input is queued in
 * screen positions and takes effect when the engine is stepped, so each action is followed by
 * fixed 1/60 s frames. One test fails a stroke by hand, checks that it is undone and lets the
 * autoplayer finish the stage. The other records the mask textures after each frame in both update
 * modes and compares the bytes. The setup loads the scene anew, and the teardown also puts back
 * the static update mode.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraseAutoplayer.h"
#include "erase/EraseRegistration.h"
#include "erase/EraseSandbox.h"
#include "erase/RendererMask.h"

using namespace eng;
using namespace scr;

namespace {

// The sandbox scene from the built content, played through queued pointer input.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
        gfx::Init();
        RegisterAnimModule();
        RegisterEraseComponents();
        RegisterEraseSandboxScene();
        EventSystem::Get().Install();
        Graphics::SetScreenSize(540, 960);
        ASSERT_TRUE(SceneManager::LoadScene("erase-sandbox"));
        sandbox = FindObjectOfType<EraseSandbox>();
        ASSERT_TRUE(sandbox);
        // Lets the scene run a few frames before its controller is read and the masks are counted.
        for (int i = 0; i < 3; ++i) Engine::Get().Step(1.0f / 60);
        ctrl = sandbox->controller.get();
        ASSERT_TRUE(ctrl);
        ASSERT_EQ(ctrl->rendererMasks.size(), 3u);
    }
    void TearDown() override {
        Input::Clear();
        Engine::Get().Reset();
        // The mode is static and would otherwise carry over from a test that chose Reference.
        RendererMask::updateMode = RendererMask::UpdateMode::Fast;
    }
    // The highest byte in the mask textures: 0 means nothing is erased in any of them.
    int MaxOverMasks() const {
        int mx = 0;
        for (const auto& m : ctrl->rendererMasks) {
            const auto& t = *m->MaskTextureState()->texture;
            for (size_t i = 0; i < t.byteSize(); ++i) mx = std::max<int>(mx, t.data()[i]);
        }
        return mx;
    }
    // Returns (remaining valid, touched invalid) just before the release.
    std::pair<int, int> Stroke(std::vector<Vec2> world) {
        Input::QueuePointerDown(0, ctrl->ScreenPositionFor(world[0]));
        Engine::Get().Step(1.0f / 60);
        for (Vec2 w : world) {
            Input::QueuePointerMove(0, ctrl->ScreenPositionFor(w));
            // The eraser trails the pointer, so each waypoint gets 20 frames, a third of a second,
            // to let it close in before the next one.
            for (int i = 0; i < 20; ++i) Engine::Get().Step(1.0f / 60);
        }
        std::pair<int, int> counts;
        // Read before the release, because judging a failed stroke restores its points and the
        // counts would be lost.
        PointDetectManager::Current()->GetResults(counts.first, counts.second);
        Input::QueuePointerUp(0, ctrl->ScreenPositionFor(world.back()));
        Engine::Get().Step(1.0f / 60);
        Engine::Get().Step(1.0f / 60);
        return counts;
    }
    EraseSandbox* sandbox = nullptr;
    ErasingController* ctrl = nullptr;
};

TEST_F(EndToEndTest, StrokeOverTheFlowerIsUndoneThenThePlannedStrokeCompletes) {
    // Over every valid point of the mud and the flag, then down into the flower.
    const auto before = Stroke({{-1.1f, 2.6f}, {0, 3.0f}, {1.1f, 2.5f}, {0.6f, 0.2f}, {-0.7f, 0.2f}, {0, -2.5f}});
    // No valid point is left, so the touched invalid ones alone make this stroke fail.
    EXPECT_EQ(before.first, 0);
    EXPECT_GT(before.second, 0);
    EXPECT_EQ(sandbox->strokes(), 1);
    EXPECT_EQ(sandbox->failures(), 1);
    EXPECT_FALSE(ctrl->IsCompleted());
    EXPECT_EQ(MaxOverMasks(), 0);  // every texel of every mask back to 0
    int remaining = 0, removedInvalid = 0;
    PointDetectManager::Current()->GetResults(remaining, removedInvalid);
    // The undo brings back the points as well as the texels: all five valid ones count again.
    EXPECT_EQ(remaining, 5);
    EXPECT_EQ(removedInvalid, 0);

    auto* bot = sandbox->gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = ctrl;
    // The callback writes these two by reference during the later steps, so they must live until
    // the loop ends.
    EraseAutoplayer::Result result;
    bool done = false;
    ASSERT_TRUE(bot->Play([&](const EraseAutoplayer::Result& r) {
        result = r;
        done = true;
    }));
    // A cap of 2000 frames, about 33 simulated seconds, turns a bot that never finishes into a
    // failure instead of a hang.
    for (int i = 0; i < 2000 && !done; ++i) Engine::Get().Step(1.0f / 60);
    ASSERT_TRUE(done);
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(ctrl->IsCompleted());
    // Still the one failure from the first stroke: the bot completed the stage without failing.
    EXPECT_EQ(sandbox->failures(), 1);
    EXPECT_GT(MaxOverMasks(), 200);  // the completed stroke stays erased
    EXPECT_TRUE(PointDetectManager::Current()->pointGroups.empty());
}

// The sandbox's sprite, skinned and skeletal masks, frame after frame of one stroke over
// all three while the flower animates: the fast update gives the material path's bytes.
TEST_F(EndToEndTest, EveryKindOfMaskKeepsTheMaterialPathsBytes) {
    // Recording follows this order, so index k % 3 in the frame lists tells the kind of mask.
    ASSERT_TRUE(dynamic_cast<SpriteRendererMask*>(ctrl->rendererMasks[0].get()));
    ASSERT_TRUE(dynamic_cast<SpriteSkinMask*>(ctrl->rendererMasks[1].get()));
    ASSERT_TRUE(dynamic_cast<SkeletonAnimationMask*>(ctrl->rendererMasks[2].get()));
    const std::vector<Vec2> path = {{-1.1f, 2.6f}, {0.3f, 2.9f},  {-0.9f, 0.3f},
                                    {0.5f, 0.1f},  {0.1f, -2.2f}, {-0.2f, -3.1f}};
    // Index 0 holds the Reference run, 1 the Fast run. Each has 6 waypoints * 6 frames * 3 masks =
    // 108 copies; entry 50, say, is frame 16, mask 2.
    std::vector<std::vector<uint8_t>> frames[2];
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 1) {
            // A fresh scene gives both runs the same starting masks and animation pose. It also
            // replaces ctrl, so no mask pointer may be kept across this.
            TearDown();
            SetUp();
        }
        // Set after the reload, since TearDown puts the mode back to Fast.
        RendererMask::updateMode = mode == 0 ? RendererMask::UpdateMode::Reference : RendererMask::UpdateMode::Fast;
        // No release is queued in this test: a judged stroke could be undone and wipe the masks
        // being compared.
        Input::QueuePointerDown(0, ctrl->ScreenPositionFor(path[0]));
        Engine::Get().Step(1.0f / 60);
        for (Vec2 w : path) {
            Input::QueuePointerMove(0, ctrl->ScreenPositionFor(w));
            for (int i = 0; i < 6; ++i) {
                Engine::Get().Step(1.0f / 60);
                for (const auto& m : ctrl->rendererMasks) {
                    const auto& t = *m->MaskTextureState()->texture;
                    frames[mode].emplace_back(t.data(), t.data() + t.byteSize());
                }
            }
        }
        // Every kind was erased, or the comparison proves little.
        for (size_t k = frames[mode].size() - 3; k < frames[mode].size(); ++k)
            EXPECT_GT(*std::max_element(frames[mode][k].begin(), frames[mode][k].end()), 200) << "mask " << k % 3;
    }
    // Equal lengths first, as the loop indexes both lists by the first one's size.
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t k = 0; k < frames[0].size(); ++k)
        ASSERT_EQ(frames[0][k], frames[1][k]) << "frame " << k / 3 << ", mask " << k % 3;
}

}  // namespace
