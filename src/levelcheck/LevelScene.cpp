#include "levelcheck/LevelScene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Autoplay.h"
#include "engine/ui/EventSystem.h"
#include "erase/PointDetectManager.h"
#include "erase/StrokePlanner.h"
#include "levelcheck/StageRules.h"

namespace scr {
namespace {

// The main scene's objects that make erasing work; everything else of it stays out.
const char* const kErasingObjects[] = {"Main Camera", "Detect", "Eraser", "Erasing"};
constexpr const char* kMainSceneFile = "scenes/main.json";

}  // namespace

void LevelPlay::Start() {
    if (!controller) {
        error = "the main scene's erasing objects are missing";
        finished = true;
        Report();
        return;
    }
    if (autoplay == 0 && eng::Autoplay::Requested()) autoplay = eng::Autoplay::Count();
    if (autoplay > 0 && report && !check) eng::Autoplay::Claim(levelTemplate);
    eng::EventSystem::Get().Install();
    if (eraserPool && !eraserPool->eraserProperties.empty() && controller->brushController)
        controller->brushController->eraserProperty = eraserPool->eraserProperties.front();
    controller->Initialize();
    // Held by the controller, which may outlive this component.
    controller->StageCompletedEvent = [self = eng::Ref<LevelPlay>(this)] {
        if (self) self->stageDone_ = true;
    };
    StartCoroutine(Run());
}

eng::Routine LevelPlay::Run() {
    co_await eng::NextFrame{};  // the controller takes the camera matrix on its first frame
    startFrame_ = eng::Engine::Get().frame();
    controller->StartLevel();
    auto tpl = eng::Assets::Load<eng::Template>(levelTemplate);
    eng::GameObject* root = tpl ? tpl->Instantiate() : nullptr;
    level_ = root ? root->GetComponent<LevelController>() : nullptr;
    if (!level_) {
        error = !root ? "the template could not be made" : "its root has no LevelController";
    } else if (std::string p = level_->Problem(); !p.empty()) {
        error = p;
    }
    if (!error.empty()) {
        finished = true;
        Report();
        co_return;
    }
    loaded = true;
    for (stageIndex_ = 0; stageIndex_ < level_->StageCount(); ++stageIndex_) {
        stages.emplace_back();
        stageDone_ = false;
        controller->StartStage(level_->GetStage(stageIndex_).rendererMasks);
        co_await PlayStage(stageIndex_);
        if (!stages.back().solved) {
            finished = true;
            Report();
            co_return;
        }
        level_->GetStage(stageIndex_).OnCompleted();
        ++stagesCompleted;
    }
    finished = true;
    Report();
}

eng::Routine LevelPlay::PlayStage(int index) {
    StageCheck& stage = stages[static_cast<size_t>(index)];
    if (!check && autoplay <= 0) {
        eng::WaitUntil solvedByHand{[this] { return stageDone_; }};
        co_await solvedByHand;
        stage.solved = true;
        co_return;
    }
    auto* bot = gameObject()->GetComponent<EraseAutoplayer>();
    if (!bot) bot = gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = controller;
    auto done = [this](const EraseAutoplayer::Result& r) {
        strokeDone_ = true;
        strokeResult_ = r;
    };
    // Each wait is a named local of its own: g++ 12 mishandles temporaries with captures
    // in a co_await inside a loop, and a wait gives its predicate away.
    if (check) {
        const PointDetectManager* registry = PointDetectManager::Current();
        const float radius =
            controller->brushController ? controller->brushController->detectPointRadius : 0.1f;
        const StrokeProblem problem =
            registry
                ? StrokeProblem::FromRegistry(*registry, radius, controller->camera->WorldRect())
                : StrokeProblem{};
        stage.hasInvalidPoints = !problem.invalidPoints.empty();
        stage.pointProblems = stagerules::PointProblems(problem, level_->GetStage(index));
        if (stage.hasInvalidPoints && !problem.validPoints.empty()) {
            const std::pair<const char*, std::vector<eng::Vec2>> careless[] = {
                {"a straight swipe through the valid points",
                 stagerules::StraightSwipe(stagerules::BoundsOf(problem.validPoints))},
                {"a scrub of the whole picture", stagerules::ZigZag()}};
            for (const auto& [name, path] : careless) {
                strokeDone_ = false;
                eng::WaitUntil carelessOver{[this] { return strokeDone_; }};
                if (bot->PlayPath(path, done)) co_await carelessOver;
                if (strokeResult_.completed) {
                    // The stage is over: report it and go on as if solved.
                    stage.carelessPassed.push_back(name);
                    stage.solved = true;
                    co_return;
                }
            }
        }
    }
    strokeDone_ = false;
    eng::WaitUntil plannedOver{[this] { return strokeDone_; }};
    if (bot->Play(done)) co_await plannedOver;
    stage.solved = strokeResult_.completed;
    if (autoplay > 0 && report && !check) eng::Autoplay::Progress();
    if (!stage.solved)
        stage.reason = !strokeResult_.planned ? "no stroke solves it: " + strokeResult_.reason
                                              : "the planned stroke did not complete it";
}

void LevelPlay::Report() {
    if (check || autoplay <= 0 || !report) {
        // The checker reports its own findings; a player or tool gets the line.
        if (!check && !error.empty()) eng::Log::Error(levelTemplate, ": ", error);
        return;
    }
    const long frames = eng::Engine::Get().frame() - startFrame_;
    const bool complete = error.empty() && !stages.empty() && stages.back().solved &&
                          static_cast<int>(stages.size()) == (level_ ? level_->StageCount() : 0);
    std::string why = error;
    if (why.empty() && !stages.empty() && !stages.back().solved)
        why = "stage " + std::to_string(stages.size()) + ": " + stages.back().reason;
    std::printf("autoplay %s: %s, %zu stages, %ld frames%s%s\n", levelTemplate.c_str(),
                complete ? "level complete" : "level NOT complete", stages.size(), frames,
                why.empty() ? "" : ", ", why.c_str());
    std::fflush(stdout);
    eng::Autoplay::Finish(complete);
}

void LevelPlay::Reflect(eng::FieldVisitor& f) {
    f.Field("levelTemplate", levelTemplate);
    f.Field("controller", controller);
    f.Field("eraserPool", eraserPool);
    f.Field("autoplay", autoplay);
    f.Field("check", check);
}

bool BuildLevelScene(eng::Scene& scene, const std::string& levelTemplate, bool check) {
    auto main = eng::Assets::Load<eng::Template>(kMainSceneFile);
    if (!main || !main->document().is_array()) {
        eng::Log::Error("level scene: ", kMainSceneFile, " is not a scene file");
        return false;
    }
    nlohmann::json roots = nlohmann::json::array();
    for (const auto& node : main->document())
        for (const char* name : kErasingObjects)
            if (node.is_object() && node.value("name", "") == name) roots.push_back(node);
    if (roots.size() != std::size(kErasingObjects)) {
        eng::Log::Error("level scene: ", kMainSceneFile,
                        " lacks one of Main Camera, Detect, Eraser, Erasing");
        return false;
    }
    roots.push_back({{"name", "LevelPlay"},
                     {"components",
                      {{{"type", "LevelPlay"},
                        {"levelTemplate", levelTemplate},
                        {"controller", "Erasing"},
                        {"check", check},
                        {"eraserPool", "erase/eraser_pool.json"}}}}});
    auto tpl = eng::Template::FromJson(std::move(roots), kMainSceneFile);
    return tpl && tpl->InstantiateAll(&scene);
}

void RegisterLevelPlayComponent() {
    eng::ComponentRegistry::Register<LevelPlay>("LevelPlay");
}

void RegisterLevelScenes() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(eng::Assets::ContentDir()) / "levels";
    std::vector<std::string> stems;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && stem.rfind("level_", 0) == 0 &&
            stem != "level_index")
            stems.push_back(stem);
    }
    std::sort(stems.begin(), stems.end());
    for (const std::string& stem : stems) {
        if (eng::SceneManager::IsRegistered(stem)) continue;
        const std::string path = "levels/" + stem + ".json";
        eng::SceneManager::Register(stem, [path](eng::Scene& s) { BuildLevelScene(s, path); });
    }
}

}  // namespace scr
