// A main scene built in code around the real GameController: camera, point registry,
// eraser, erasing controller, a recording HUD, and level sub-scenes "LevelSubscene_<s>"
// made of small templates whose stages each erase one cover layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "engine/persist/PlayerPrefs.h"
#include "erase/EraseRegistration.h"
#include "erase/PointDetectManager.h"
#include "erase/RenderTextureCache.h"
#include "game/GameController.h"
#include "game/GameRegistration.h"
#include "game/SubLevelPoolController.h"
#include "player/UserData.h"
#include "services/AdvertiseManager.h"
#include "services/RemoteConfig.h"
#include "support/TempDir.h"

namespace gametest {

using namespace eng;
using namespace scr;

// Stands in for the real HUD and writes down what the game tells it, in order, as short strings.
// The loading bar is never finished by the HUD itself: the callback is kept until the test runs
// it, so the test decides when loading goes on.
class RecordingHud : public GameHud {
public:
    std::function<void()> loadDone;
    std::vector<std::string> calls;
    // Level 0 and id -1 stand until the first stage start is reported.
    int lastLevel = 0, lastId = -1;
    void PlayLoadStartAnimation(std::function<void()> done) override {
        loadDone = std::move(done);
        calls.push_back("load-start");
    }
    // Only the level goes into the call list, as "stage 3" for level 3; the id is read from
    // lastId.
    void OnLevelStart(int level, int id, const std::string&) override {
        lastLevel = level;
        lastId = id;
        calls.push_back("stage " + std::to_string(level));
    }
    void OnLevelWin() override { calls.push_back("win"); }
    // Progress such as "1/2" has its own list, so calls.back() still names the last other event,
    // such as a warning.
    void OnStageProgress(int done, int count) override {
        progress.push_back(std::to_string(done) + "/" + std::to_string(count));
    }
    std::vector<std::string> progress;
    void ShowWarning() override { calls.push_back("warning"); }
};

// A level template of `stages` stages; stage i erases "Cover_i" and, when done, switches
// on "State_<i+1>" (so tests can see the picture move on).
inline std::shared_ptr<Template> LevelTemplate(int designId, int stages) {
    // With two stages the children come out as Points_0, Cover_0, State_1 (holding Points_1),
    // Cover_1, State_2.
    nlohmann::json stageList = nlohmann::json::array(), children = nlohmann::json::array();
    const std::string root = "Level_" + std::to_string(designId);
    for (int i = 0; i < stages; ++i) {
        const std::string cover = "Cover_" + std::to_string(i), next = "State_" + std::to_string(i + 1);
        // The hint list names the same cover as the erase list, so in these levels hint mode
        // narrows nothing.
        nlohmann::json st = {{"rendererMasks", {root + "/" + cover}}, {"hintMasks", {root + "/" + cover}}};
        st["objectEnabled"] = root + "/" + next;
        stageList.push_back(st);
        // The stage's detection point wakes with it: stage 0's with the level, the others'
        // with the state the stage before switches on.
        nlohmann::json points = {
            {"name", "Points_" + std::to_string(i)},
            {"components",
             nlohmann::json::array(
                 {{{"type", "PointCollection"}, {"points", nlohmann::json::array({nlohmann::json::array({0, 0})})}}})}};
        // For later stages children.back() is the state object pushed at the end of the previous
        // turn. Pushing anything after that state would hang the points under the wrong parent.
        if (i == 0)
            children.push_back(points);
        else
            children.back()["children"] = nlohmann::json::array({points});
        children.push_back({{"name", cover},
                            {"components",
                             {{{"type", "SpriteRenderer"}, {"sprite", "art/erase/sandbox_cover.png"}},
                              {{"type", "SpriteRendererMask"}, {"width", 64}, {"height", 64}}}}});
        // The last state holds no points; it only shows that the final stage was completed.
        children.push_back({{"name", next}, {"active", false}});
    }
    nlohmann::json doc = {
        {"name", root},
        {"components", {{{"type", "LevelController"}, {"designId", designId}, {"stages", stageList}}}},
        {"children", children}};
    return Template::FromJson(doc, "test/" + root + ".json");
}

// Call order in a test: Build, StartGame, FinishLoadingBar, then FramesUntilLoaded. StartGame
// hands the index made by Build to the game before waking it, so Build has to come first.
class GameFixture : public ::testing::Test {
protected:
    // Designed level d (1-based) sits in sub-scene subscenes[d-1] at position positions[d-1];
    // each sub-scene's pool holds templates with designId = 100 * scene + position.
    void Build(std::vector<int> subscenes, std::vector<int> positions, int stagesPerLevel = 1) {
        // Both vectors need the same length, since one index runs over the two. Build({0, 0, 1},
        // {0, 1, 0}) gives sub-scene 0 the ids 0 and 1 and sub-scene 1 the id 100.
        index = std::make_shared<LevelIndexData>();
        index->subsceneIndices = subscenes;
        index->subIndices = positions;
        for (size_t i = 0; i < positions.size(); ++i) index->levelIconIndices_Config_1.push_back(int(i));
        int scenes = 0;
        // The highest number decides, so a gap still gets a registered sub-scene, with an empty
        // pool: {0, 2} makes three.
        for (int s : subscenes) scenes = std::max(scenes, s + 1);
        for (int s = 0; s < scenes; ++s) {
            auto pool = std::make_shared<SubLevelPool>();
            int count = 0;
            // The pool reaches up to the highest position used, not the number of levels:
            // positions 0 and 3 give four templates.
            for (size_t i = 0; i < subscenes.size(); ++i)
                if (subscenes[i] == s) count = std::max(count, positions[i] + 1);
            for (int p = 0; p < count; ++p) pool->levelPrefabs_1.push_back(LevelTemplate(100 * s + p, stagesPerLevel));
            pools.push_back(pool);
            // The lambda shares the pool with the pools member, so a test can swap a template
            // after Build and the sub-scene will load the new one.
            SceneManager::Register("LevelSubscene_" + std::to_string(s), [pool](Scene& scene) {
                auto* go = GameObject::Create("Pool", &scene);
                // The object stays inactive until its pool is assigned, so the controller does not
                // wake without one.
                go->SetActive(false);
                go->AddComponent<SubLevelPoolController>()->subLevelPool = pool;
                go->SetActive(true);
            });
        }
    }

    void SetUp() override {
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
        PlayerPrefs::SetDataDirectory(dir.path);
        Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
        gfx::Init();
        // Templates name their component types as strings, so the types are registered before any
        // level is created.
        RegisterAnimModule();
        RegisterEraseComponents();
        RegisterGameComponents();
        Graphics::SetScreenSize(540, 960);
        SceneManager::Register("Main", [](Scene&) {});
        // Main starts empty; StartGame adds its objects later, which leaves room for Build in
        // between.
        SceneManager::LoadScene("Main");
    }

    // Creates the main scene's objects; the game controller wakes last, as in the scene file.
    void StartGame(int playerLevel = 1, std::shared_ptr<EraserPropertyPool> skins = nullptr) {
        UserData::Load();
        // The level is set before the game object is activated below, so the game starts from it
        // and not from the loaded value.
        UserData::current()->level = playerLevel;
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetLocalPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        cam->orthographicSize = 4.8f;
        GameObject::Create("Detect")->AddComponent<PointDetectManager>();
        auto* brushGo = GameObject::Create("Eraser");
        auto* maskRenderer = brushGo->AddComponent<SpriteRenderer>();
        maskRenderer->sprite = Assets::Load<Sprite>("art/erase/brush.png");
        auto* brush = brushGo->AddComponent<EraseBrushController>();
        brush->spriteRenderer = maskRenderer;
        erasing = GameObject::Create("Erasing")->AddComponent<ErasingController>();
        erasing->camera = cam;
        erasing->brushController = brush;
        erasing->brushMaterial = std::make_shared<Material>(Shader::Find("brush"));
        erasing->uvSpaceMaskMaterial = std::make_shared<Material>(Shader::Find("uv-space-mask"));
        hud = GameObject::Create("Hud")->AddComponent<RecordingHud>();
        hint = GameObject::Create("Hint")->AddComponent<HintController>();
        auto* gameGo = GameObject::Create("Game");
        // Kept inactive while the references are filled in; the SetActive(true) at the end is what
        // wakes the controller.
        gameGo->SetActive(false);
        game = gameGo->AddComponent<GameController>();
        game->levelIndexData = index;
        game->erasingController = erasing;
        game->canvasController = hud;
        game->hintController = hint;
        game->eraserPropertyPool = skins;
        gameGo->SetActive(true);
    }

    // The HUD's bar is full: the game starts loading.
    void FinishLoadingBar() {
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(hud->loadDone);
        hud->loadDone();
    }
    void Frames(int n) {
        // The step is fixed, so 30 frames are half a second whatever the machine's speed.
        for (int i = 0; i < n; ++i) Engine::Get().Step(1.0f / 60);
    }
    // Steps until the level has loaded; returns the frames it took (-1: never in `limit`).
    int FramesUntilLoaded(int limit = 30) {
        // The check follows the step, so success is at least 1 and callers can assert a result
        // greater than 0.
        for (int i = 1; i <= limit; ++i) {
            Engine::Get().Step(1.0f / 60);
            if (!game->loading() && game->state()->levelLoadingFinished) return i;
        }
        return -1;
    }
    void WinLevel() {
        ASSERT_TRUE(game->level());
        // Starts from the current stage: with three stages and index 1, two completions are sent.
        // No frames run between them.
        for (int i = game->stageIndex(); i < game->level()->StageCount(); ++i) game->OnStageCompleted();
    }
    std::vector<std::string> SceneLines(const LogCapture& cap) const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        for (const auto& l : cap.lines())
            if (l.text.rfind("Load LevelSubscene_", 0) == 0 || l.text.rfind("Unload LevelSubscene_", 0) == 0)
                out.push_back(l.text);
        return out;
    }

    void TearDown() override {
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
        PlayerPrefs::SetDataDirectory("");
    }

    // As a member it outlives TearDown, so the directory is still there while the engine is reset.
    TempDir dir;
    std::shared_ptr<LevelIndexData> index;
    std::vector<std::shared_ptr<SubLevelPool>> pools;
    // These pointers own nothing. They are null until StartGame and must not be used after the
    // engine is reset.
    ErasingController* erasing = nullptr;
    RecordingHud* hud = nullptr;
    HintController* hint = nullptr;
    GameController* game = nullptr;
};

// 22 designed levels: 1-10 in sub-scene 0, 11-20 in sub-scene 1, 21-22 in sub-scene 2.
inline std::vector<int> Scenes22() {
    std::vector<int> s;
    // Index 10 is level 11, the first one in sub-scene 1.
    for (int i = 0; i < 22; ++i) s.push_back(i < 10 ? 0 : i < 20 ? 1 : 2);
    return s;
}
inline std::vector<int> Positions22() {
    std::vector<int> p;
    // Level 15 has index 14, so position 4 in sub-scene 1, and its design id is 104.
    for (int i = 0; i < 22; ++i) p.push_back(i < 10 ? i : i < 20 ? i - 10 : i - 20);
    return p;
}

}  // namespace gametest
