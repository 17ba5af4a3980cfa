#include "levelcheck/LevelCheck.h"

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "erase/RenderTextureCache.h"
#include "levelcheck/LevelScene.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

constexpr float kStep = 1.0f / 60.0f;
// Ten minutes of game time: far more than the slowest level's strokes take.
constexpr int kMaxFrames = 36000;
constexpr const char* kCheckScene = "level-check";

// The template the check scene builds next (a game-context value).
struct CheckedLevel {
    std::string templatePath;
};
std::string& CheckedTemplate() { return GameContext::Active().Get<CheckedLevel>().templatePath; }

void ResetWorld() {
    eng::Engine::Get().Reset();
    // Each level starts from no mask-target pool, as a fresh game does.
    GameContext::Active().Get<SingletonState<RenderTextureCache>>() = {};
}

void AddErrorLines(const eng::LogCapture& log, std::vector<std::string>& out) {
    for (const auto& line : log.lines())
        if (line.level == eng::LogLevel::Error &&
            std::find(out.begin(), out.end(), "error line: " + line.text) == out.end())
            out.push_back("error line: " + line.text);
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : "; ") + p;
    return s;
}

}  // namespace

StrokeReport CheckStrokes(const std::string& templatePath, bool strokes) {
    StrokeReport report;
    ResetWorld();
    eng::LogCapture log;
    if (!strokes) {
        auto tpl = eng::Assets::Load<eng::Template>(templatePath);
        eng::GameObject* root = tpl ? tpl->Instantiate() : nullptr;
        auto* level = root ? root->GetComponent<LevelController>() : nullptr;
        if (root && !level) report.problems.push_back("its root has no LevelController");
        if (level && !level->Problem().empty()) report.problems.push_back(level->Problem());
        if (level) report.stages = level->StageCount();
        AddErrorLines(log, report.problems);
        ResetWorld();
        return report;
    }
    if (!eng::SceneManager::IsRegistered(kCheckScene))
        eng::SceneManager::Register(
            kCheckScene, [](eng::Scene& s) { BuildLevelScene(s, CheckedTemplate(), true); });
    CheckedTemplate() = templatePath;
    eng::SceneManager::LoadScene(kCheckScene);
    LevelPlay* play = nullptr;
    for (int i = 0; i < kMaxFrames && !(play && play->finished); ++i) {
        eng::Engine::Get().Step(kStep);
        if (!play) play = eng::FindObjectOfType<LevelPlay>();
    }
    if (!play) {
        report.problems.push_back("the level scene could not be built");
    } else if (!play->finished) {
        report.problems.push_back("its strokes did not end within " + std::to_string(kMaxFrames) +
                                  " frames");
    } else {
        if (!play->error.empty()) report.problems.push_back(play->error);
        if (play->level()) {
            report.stages = play->level()->StageCount();
            report.designId = play->level()->designId;
        }
        for (size_t i = 0; i < play->stages.size(); ++i) {
            const StageCheck& st = play->stages[i];
            const std::string stage = "stage " + std::to_string(i + 1);
            report.stagesWithInvalid += st.hasInvalidPoints;
            for (const auto& p : st.pointProblems) report.problems.push_back(stage + ": " + p);
            for (const auto& name : st.carelessPassed)
                report.problems.push_back(
                    stage + ": " + name +
                    " solved it; its invalid points must stop careless strokes");
            if (!st.solved) report.problems.push_back(stage + ": " + st.reason);
        }
    }
    AddErrorLines(log, report.problems);
    ResetWorld();
    return report;
}

int CheckLevels(std::FILE* out, const LevelCheckOptions& options) {
    const Catalogue cat = ReadCatalogue();
    for (const auto& p : cat.problems) std::fprintf(out, "catalogue  FAIL  %s\n", p.c_str());

    std::vector<std::vector<std::string>> problems(cat.levels.size());
    {
        DescriptionCheck descriptions;
        for (size_t i = 0; i < cat.levels.size(); ++i) {
            const CatalogueEntry& e = cat.levels[i];
            if (!e.problem.empty()) problems[i].push_back(e.problem);
            if (e.templatePath.empty()) continue;
            for (auto& m : MissingAssets(e.templatePath)) problems[i].push_back(std::move(m));
            for (auto& d : descriptions.Problems(DesignIdOf(e.templatePath)))
                problems[i].push_back(std::move(d));
        }
    }
    int failed = 0;
    for (size_t i = 0; i < cat.levels.size(); ++i) {
        const CatalogueEntry& e = cat.levels[i];
        StrokeReport strokes;
        if (!e.templatePath.empty()) strokes = CheckStrokes(e.templatePath, options.strokes);
        problems[i].insert(problems[i].end(), strokes.problems.begin(), strokes.problems.end());
        const std::string file = e.templatePath.empty() ? "-" : e.templatePath;
        if (problems[i].empty()) {
            std::fprintf(out, "level %2d  %-22s ok    %d stage%s", e.level, file.c_str(),
                         strokes.stages, strokes.stages == 1 ? "" : "s");
            if (options.strokes)
                std::fprintf(out,
                             ", solved in one stroke each; careless strokes fail on %d of %d\n",
                             strokes.stagesWithInvalid, strokes.stages);
            else
                std::fprintf(out, "\n");
        } else {
            ++failed;
            std::fprintf(out, "level %2d  %-22s FAIL  %s\n", e.level, file.c_str(),
                         Join(problems[i]).c_str());
        }
        std::fflush(out);
    }
    const bool catalogueOk = cat.problems.empty();
    std::fprintf(out, "%zu levels checked: %zu ok, %d failed; catalogue %s\n", cat.levels.size(),
                 cat.levels.size() - static_cast<size_t>(failed), failed,
                 catalogueOk ? "ok" : "FAILED");
    std::fflush(out);
    return failed == 0 && catalogueOk && !cat.levels.empty() ? 0 : 1;
}

}  // namespace scr
