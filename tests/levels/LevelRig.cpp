/*
 * Builds a small scene from JSON text, hangs one level under its last root object and runs it by
 * stepping the engine by hand. SetUp fills in the controller, the holder object and the level
 * index that Open reads. Open sets the level that StartStage takes its masks from, so the calls
 * must come in that order. Strokes enter as queued pointer events in screen coordinates, and the
 * verdicts come back through the judgement observer, which keeps the judged and failures counts.
 */
#include "LevelRig.h"

#include <gtest/gtest.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraseAutoplayer.h"
#include "erase/EraseRegistration.h"
#include "erase/PointDetectManager.h"
#include "erase/RenderTextureCache.h"
#include "game/GameRegistration.h"
#include "screens/SceneUtilityRegistration.h"
#include "shared/GameContext.h"

namespace leveltest {

using namespace eng;
using namespace scr;

namespace {

// The same camera, eraser and controller settings as the main scene.
constexpr const char* kRig = R"([
  { "name": "Main Camera", "transform": { "position": [0, 0, -10] },
    "components": [ { "type": "Camera", "orthographicSize": 4.8, "backgroundColor": "#fff3e0ff" } ] },
  { "name": "Detect", "components": [ { "type": "PointDetectManager" }, { "type": "RenderTextureCache" } ] },
  { "name": "Eraser",
    "components": [
      { "type": "SpriteRenderer", "sprite": "art/erase/brush.png", "sortingOrder": 99, "color": [1, 1, 1, 0] },
      { "type": "EraseBrushController", "spriteRenderer": "Eraser", "detectPointRadius": 0.31 } ],
    "children": [
      { "name": "Display", "components": [ { "type": "SpriteRenderer", "sprite": "art/erase/eraser.png", "sortingOrder": 100 } ] } ] },
  { "name": "Erasing",
    "components": [
      { "type": "ErasingController", "camera": "Main Camera", "brushController": "Eraser",
        "brushMaterial": "erase/brush.mat.json", "uvSpaceMaskMaterial": "erase/uv_space_mask.mat.json",
        "brushDragDistance": 0.04, "interpolateFactor": 15 } ] },
  { "name": "Levels" }
])";

// Multiplied by the rig's interpolateFactor of 15 this gives 1, a full step to the pointer in one
// frame.
constexpr float kFrame = 1.0f / 15;

}  // namespace

void LevelRig::SetUp() {
    Engine::Get().Reset();
    SceneManager::ClearRegistry();
    Assets::ClearCache();
    Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
    gfx::Init();
    // The rig and the level templates name their components by type string, so the registrations
    // come before the first Parse and Instantiate.
    RegisterAnimModule();
    RegisterEraseComponents();
    RegisterGameComponents();
    // Levels play their reactions with the scene utilities (tweens, animation queues).
    RegisterSceneUtilityComponents();
    Input::Install();
    EventSystem::Get().Install();
    Graphics::SetScreenSize(540, 960);
    // Fires for the autoplayer's strokes as well as for PlayStroke's; failures counts just the
    // verdicts that were not a completion.
    GameContext::Active().Get<JudgementSounds>().observer = [this](bool completed) {
        ++judged;
        if (!completed) ++failures;
    };
    auto rig = Template::Parse(kRig, "level rig");
    std::vector<GameObject*> roots;
    ASSERT_TRUE(rig && rig->InstantiateAll(nullptr, &roots));
    ctrl = FindObjectOfType<ErasingController>();
    ASSERT_TRUE(ctrl);
    // "Levels" is the last object in kRig, so it must stay last there: levels and the autoplayer
    // are attached to this root.
    holder_ = roots.back();
    ctrl->Initialize();
    Step();  // the first frame hands out the camera matrix
    std::string err;
    index = LevelIndexData::LoadFile(Assets::Resolve("levels/level_index.json"), err);
    ASSERT_TRUE(index) << err;
}

void LevelRig::TearDown() {
    // The observer holds this rig's address and sits in the shared context, so it is taken out
    // before the rig goes away.
    GameContext::Active().Get<JudgementSounds>().observer = nullptr;
    Input::Clear();
    Engine::Get().Reset();
}

LevelController* LevelRig::Open(int designed) {
    // s picks the pool file and p the slot inside it; a p still at -1 is turned away below, before
    // it is cast to size_t.
    int s = -1, p = -1;
    index->GetLevelIndex(designed, s, p);
    std::string err;
    auto pool = SubLevelPool::LoadFile(Assets::Resolve("levels/pool_" + std::to_string(s) + ".json"), err);
    EXPECT_TRUE(pool) << err;
    if (!pool || p < 0 || size_t(p) >= pool->levelPrefabs_1.size()) return nullptr;
    GameObject* root = pool->levelPrefabs_1[size_t(p)]->Instantiate(&holder_->transform());
    EXPECT_TRUE(root) << "level " << designed;
    level = root ? root->GetComponent<LevelController>() : nullptr;
    if (level) ctrl->StartLevel();
    return level;
}

void LevelRig::StartStage(int stage) {
    // One frame runs after the switch, so Problem and the strokes meet the stage already started.
    ctrl->StartStage(level->GetStage(stage).rendererMasks);
    Step();
}

StrokeProblem LevelRig::Problem() const {
    return StrokeProblem::FromRegistry(*PointDetectManager::Current(), ctrl->brushController->detectPointRadius,
                                       kPictureArea);
}

void LevelRig::Step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::Get().Step(kFrame);
}

bool LevelRig::PlayStroke(const std::vector<Vec2>& path) {
    // The tally from before the stroke lets the check at the end catch both a release that was not
    // judged and one judged twice.
    const int before = judged;
    // The press gets a frame of its own, so it has been handled before the first move arrives.
    Input::QueuePointerDown(0, ctrl->ScreenPositionFor(path.front()));
    Step();
    for (Vec2 w : path) {
        Input::QueuePointerMove(0, ctrl->ScreenPositionFor(w));
        Step(2);
    }
    Input::QueuePointerUp(0, ctrl->ScreenPositionFor(path.back()));
    Step(2);
    EXPECT_EQ(judged, before + 1) << "one release, one judgement";
    return ctrl->IsCompleted();
}

bool LevelRig::PlayPlanned(std::string* reason) {
    auto* bot = holder_->AddComponent<EraseAutoplayer>();
    bot->controller = ctrl;
    bool done = false;
    EraseAutoplayer::Result result;
    bot->Play([&](const EraseAutoplayer::Result& r) {
        result = r;
        done = true;
    });
    // At most 4000 frames of 1/60 s, about 67 s of game time, so a bot that never reports back
    // ends in a failure and not a hang.
    for (int i = 0; i < 4000 && !done; ++i) Engine::Get().Step(1.0f / 60);
    // The callback refers to locals of this method, so the bot is destroyed before they go out of
    // scope.
    Destroy(bot);
    Step();
    if (reason) *reason = done ? result.reason : "the autoplayer never finished";
    return done && result.completed;
}

void LevelRig::Shoot(const std::string& file) {
    FrameRenderer::Get().Render();
    RenderTexture& t = FrameRenderer::Get().target();
    WriteFramePNG(file, {t.data(), t.width(), t.height(), true});
}

}  // namespace leveltest
