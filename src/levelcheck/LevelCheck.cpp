/*
 * Runs the level checks and prints their results, for the whole catalogue or for one template.
 * CheckLevels measures the skins, gathers the content findings for each level, then plays the
 * levels through CheckStrokes. CheckOneLevel does the same for a single template and can also
 * write its findings as JSON. CheckStrokes resets the engine before and after its work, so nothing
 * that lives in the scene may be held across a call. The exit code is 0 when all checks pass and 1
 * otherwise.
 */
#include "levelcheck/LevelCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "erase/RenderTextureCache.h"
#include "levelcheck/Fairness.h"
#include "levelcheck/LevelScene.h"
#include "levelcheck/SkinReach.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

// A fixed step keeps game time apart from the speed of the machine, so a slow build plays the same
// number of frames.
constexpr float kStep = 1.0f / 60.0f;
// Ten minutes of game time: far more than the slowest level's strokes take.
constexpr int kMaxFrames = 36000;
constexpr const char* kCheckScene = "level-check";

// The template the check scene builds next (a game-context value).
struct CheckedLevel {
    std::string templatePath;
};
// The scene's builder is registered once and captures nothing, so it reads the path from here when
// it runs. CheckStrokes must set it before loading the scene.
std::string& CheckedTemplate() { return GameContext::Active().Get<CheckedLevel>().templatePath; }

void ResetWorld() {
    eng::Engine::Get().Reset();
    // Each level starts from no mask-target pool, as a fresh game does.
    GameContext::Active().Get<SingletonState<RenderTextureCache>>() = {};
}

// Each distinct error is added once, however often it was logged. The search covers the whole
// list, with the prefix included in the comparison.
void AddErrorLines(const eng::LogCapture& log, std::vector<std::string>& out) {
    for (const auto& line : log.lines())
        if (line.level == eng::LogLevel::Error &&
            std::find(out.begin(), out.end(), "error line: " + line.text) == out.end())
            out.push_back("error line: " + line.text);
}

// "keep-points 0.95 from the target (1.1 x 2 r_max), 1.20 from valid points; valid points
// 0.31 inside; scrub wins across 9/9, down 8/9 skins".
std::string Figures(const StageCheck& st) {
    char buf[320];
    // Clearances start at 1e9 and keep that value when there was nothing to measure, such as a
    // stage without keep-points. They print as 99.00.
    auto d = [](float v) { return v > 1e8f ? 99.0f : v; };
    const float need = 2 * st.rMax;
    // `either` counts skins that win at least one way. If one skin wins both ways and another only
    // down, across is 1, down is 2 and either is 2.
    int across = 0, down = 0, downTried = 0, either = 0;
    for (const SkinRun& r : st.skins)
        across += r.across, down += r.down, downTried += r.downTried, either += r.across || r.down;
    const int n = int(st.skins.size());
    // The ratio is 0 when rMax is 0, which avoids a division by zero. The temporary string behind
    // c_str() lives until the call ends, so the pointer stays valid for it.
    std::snprintf(buf, sizeof buf,
                  "keep-points %.2f from the target (%.2f x 2 r_max) and %.2f from valid points (%.2f x); valid "
                  "points %.2f inside; %s%s",
                  d(st.clearance.toTarget), need > 0 ? d(st.clearance.toTarget) / need : 0.0f, d(st.clearance.toValid),
                  need > 0 ? d(st.clearance.toValid) / need : 0.0f, d(st.clearance.validDepth),
                  st.moving ? ("moving, loop " + std::to_string(st.loopFrames) + " frames; ").c_str() : "",
                  st.trick ? "a trick stage (no scrub asked)" : "");
    std::string out = buf;
    if (!st.trick) {
        const SkinRun& first = st.skins.back();  // the pool's first skin plays last and tries both ways
        std::snprintf(buf, sizeof buf,
                      "a person's scrub wins with %d of %d skins (%s: across %s, down %s; across with %d, down with %d "
                      "of %d tried)",
                      either, n, first.id.c_str(), first.across ? "wins" : "loses", first.down ? "wins" : "loses",
                      across, down, downTried);
        out += buf;
    }
    return out;
}

}  // namespace

// With `strokes` false the template is only instantiated and its LevelController asked for a
// problem. Otherwise the level is played in a scene of its own, and the report is filled from what
// the LevelPlay object recorded.
StrokeReport CheckStrokes(const std::string& templatePath, bool strokes) {
    StrokeReport report;
    ResetWorld();
    // Created after the reset, so errors logged while the previous world is torn down do not count
    // against this level.
    eng::LogCapture log;
    if (!strokes) {
        auto tpl = eng::Assets::Load<eng::Template>(templatePath);
        eng::GameObject* root = tpl ? tpl->Instantiate() : nullptr;
        auto* level = root ? root->GetComponent<LevelController>() : nullptr;
        // A template that could not be loaded has no root and gets no line here. MissingAssets
        // reports it.
        if (root && !level) report.problems.push_back("its root has no LevelController");
        if (level && !level->Problem().empty()) report.problems.push_back(level->Problem());
        if (level) report.stages = level->StageCount();
        // Errors are collected before the world is reset, so those logged by the teardown stay out
        // of the report.
        AddErrorLines(log, report.problems);
        ResetWorld();
        return report;
    }
    // The scene name stays registered between calls, so later levels reuse the same builder with a
    // new path.
    if (!eng::SceneManager::IsRegistered(kCheckScene))
        eng::SceneManager::Register(kCheckScene, [](eng::Scene& s) { BuildLevelScene(s, CheckedTemplate(), true); });
    CheckedTemplate() = templatePath;
    eng::SceneManager::LoadScene(kCheckScene);
    LevelPlay* play = nullptr;
    // LevelPlay is looked for after a step, because it exists only once the scene has been built.
    // The loop ends when it has finished or after kMaxFrames.
    for (int i = 0; i < kMaxFrames && !(play && play->finished); ++i) {
        eng::Engine::Get().Step(kStep);
        if (!play) play = eng::FindObjectOfType<LevelPlay>();
    }
    // Three outcomes: the scene gave no LevelPlay, the play ran out of frames, or it finished. The
    // stage results are read only in the last case.
    if (!play) {
        report.problems.push_back("the level scene could not be built");
    } else if (!play->finished) {
        report.problems.push_back("its strokes did not end within " + std::to_string(kMaxFrames) + " frames");
    } else {
        if (!play->error.empty()) report.problems.push_back(play->error);
        if (play->level()) {
            report.stages = play->level()->StageCount();
            report.designId = play->level()->designId;
        }
        // Copied by value, because the LevelPlay object belongs to the scene that ResetWorld()
        // clears below.
        report.stageChecks = play->stages;
        for (size_t i = 0; i < play->stages.size(); ++i) {
            const StageCheck& st = play->stages[i];
            const std::string stage = "stage " + std::to_string(i + 1);
            report.stagesWithInvalid += st.hasInvalidPoints;
            report.skins = std::max(report.skins, int(st.skins.size()));
            report.tricks += st.trick;
            // Starts false when no skin was run, so a stage without results does not count as
            // scrubbable. With 9 skins, a single one that loses both ways is enough to make it
            // false.
            bool everySkin = !st.skins.empty();
            for (const SkinRun& run : st.skins) everySkin = everySkin && (run.across || run.down);
            // Counts the stages that are no trick and that each skin can win by scrubbing. A lost
            // scrub adds no problem line here; it shows in the counts and figures.
            report.scrubbable += !st.trick && everySkin;
            for (const auto& p : st.pointProblems) report.problems.push_back(stage + ": " + p);
            for (const auto& c : st.carelessPassed) report.problems.push_back(stage + ": " + c);
            if (!st.solved) report.problems.push_back(stage + ": " + st.reason);
            report.figures.push_back(stage + "  fairness: " + Figures(st));
        }
    }
    // Runs for all three outcomes, so the errors behind a scene that could not be built are
    // reported with it.
    AddErrorLines(log, report.problems);
    ResetWorld();
    return report;
}

namespace {

// Gives a list of [x, y] pairs. The array is made up front, so an empty path is written as [] and
// not as null.
nlohmann::json Points(const std::vector<eng::Vec2>& path) {
    nlohmann::json a = nlohmann::json::array();
    for (eng::Vec2 p : path) a.push_back({p.x, p.y});
    return a;
}

// The findings of one level for the editor's picture: per stage its lines, its figures,
// how every skin fared and the paths and clearances to draw.
bool WriteFindings(const std::string& file, const std::vector<std::string>& lines, const StrokeReport& r) {
    nlohmann::json doc = {{"lines", lines}, {"stages", nlohmann::json::array()}};
    for (size_t i = 0; i < r.stageChecks.size(); ++i) {
        const StageCheck& st = r.stageChecks[i];
        // The figures run parallel to the stage checks, both filled in the same loop of
        // CheckStrokes. The bounds test gives an empty text should they differ in length.
        nlohmann::json stage = {{"trick", st.trick},
                                {"rMax", st.rMax},
                                {"figures", i < r.figures.size() ? r.figures[i] : ""},
                                {"planned", Points(st.plannedPath)},
                                {"scrubAcross", Points(st.scrubAcross)},
                                {"scrubDown", Points(st.scrubDown)},
                                {"skins", nlohmann::json::array()},
                                {"faults", nlohmann::json::array()}};
        for (const SkinRun& k : st.skins)
            stage["skins"].push_back({{"id", k.id},
                                      {"radius", k.radius},
                                      {"across", k.across},
                                      {"down", k.down},
                                      {"downTried", k.downTried},
                                      {"planned", k.planned}});
        for (const fairness::ClearanceFault& f : st.faults)
            stage["faults"].push_back({{"from", {f.from.x, f.from.y}},
                                       {"to", {f.to.x, f.to.y}},
                                       {"distance", f.distance},
                                       {"need", f.need},
                                       {"toValid", f.toValid}});
        doc["stages"].push_back(std::move(stage));
    }
    // Written beside the target and then renamed, so a reader of the final name does not meet a
    // half-written file. The inner block closes the stream before the rename.
    const std::string tmp = file + ".part";
    {
        std::ofstream o(tmp, std::ios::trunc);
        o << doc.dump();
        if (!o) return false;
    }
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

// The editor's check of one level file: its lines as the whole run prints them.
int CheckOneLevel(std::FILE* out, const LevelCheckOptions& options) {
    const Catalogue cat = ReadCatalogue();
    // A template that the catalogue does not list is still checked, with an entry that holds just
    // its path. If several entries name it, the last one supplies the level number.
    CatalogueEntry entry;
    entry.templatePath = options.onlyTemplate;
    for (const CatalogueEntry& e : cat.levels)
        if (e.templatePath == options.onlyTemplate) entry = e;
    std::vector<std::string> problems;
    if (!entry.problem.empty()) problems.push_back(entry.problem);
    for (auto& m : MissingAssets(entry.templatePath)) problems.push_back(std::move(m));
    {
        // The block ends the DescriptionCheck before CheckStrokes resets the world, because its
        // destructor still has to destroy the object it instantiated.
        DescriptionCheck descriptions;
        for (auto& d : descriptions.Problems(DesignIdOf(entry.templatePath))) problems.push_back(std::move(d));
    }
    for (auto& c : fairness::ClippedArt(entry.templatePath)) problems.push_back(std::move(c));
    const StrokeReport strokes = CheckStrokes(entry.templatePath, options.strokes);
    problems.insert(problems.end(), strokes.problems.begin(), strokes.problems.end());
    std::vector<std::string> lines;
    char head[160];
    // The head line is built after all checks, since its verdict depends on them. snprintf cuts a
    // long path to the buffer's size.
    std::snprintf(head, sizeof head, "level %2d  %-22s %s", entry.level, entry.templatePath.c_str(),
                  problems.empty() ? "ok" : "FAIL");
    lines.push_back(head);
    for (const auto& p : problems) lines.push_back(p);
    // Figures are added after the verdict and do not affect it.
    for (const auto& f : strokes.figures) lines.push_back(f);
    for (const auto& l : lines) std::fprintf(out, "%s\n", l.c_str());
    std::fflush(out);
    // Failing to write the findings gives exit code 1 even if the level itself passed, so the
    // caller does not rely on an old file.
    if (!options.findingsFile.empty() && !WriteFindings(options.findingsFile, lines, strokes)) {
        std::fprintf(out, "cannot write %s\n", options.findingsFile.c_str());
        return 1;
    }
    return problems.empty() ? 0 : 1;
}

// SCRUBLA_CHECK_LEVELS=A-B checks only levels A to B (the catalogue and the skins still
// whole), so a slow build can spread the levels over several runs.
bool InCheckedRange(int level) {
    // The variable is read once, on the first call, and the result kept for the whole run.
    static const std::pair<int, int> range = [] {
        std::pair<int, int> r{1, 1 << 30};
        // Both numbers are needed. "3-7" selects levels 3 to 7, while "5" fills only the first
        // number, so the range is set back to all levels from 1 up.
        if (const char* only = std::getenv("SCRUBLA_CHECK_LEVELS"); only && *only)
            if (std::sscanf(only, "%d-%d", &r.first, &r.second) != 2) r = {1, 1 << 30};
        return r;
    }();
    return level >= range.first && level <= range.second;
}
}  // namespace

int CheckLevels(std::FILE* out, const LevelCheckOptions& options) {
    // A single template skips the skin measurements and the catalogue-wide problems, and ignores
    // the level range.
    if (!options.onlyTemplate.empty()) return CheckOneLevel(out, options);
    const Catalogue cat = ReadCatalogue();
    int skinsFailed = 0;
    {
        std::string why;
        const std::vector<SkinReach> skins = MeasureSkinReach(why);
        // Having no skins counts as a failure, so the run cannot pass without having measured one.
        if (skins.empty()) {
            ++skinsFailed;
            std::fprintf(out, "skins      FAIL  %s\n", why.empty() ? "no skin to measure" : why.c_str());
        }
        for (const SkinReach& s : skins) {
            skinsFailed += !s.Fits();
            if (s.Fits())
                std::fprintf(out, "skin %-9s ok    detects within %.2f, clears %.3f (%.3f to %.3f)\n", s.id.c_str(),
                             s.typed, s.clears, s.narrowest, s.widest);
            else
                std::fprintf(out, "skin %-9s FAIL  %s\n", s.id.c_str(), s.Problem().c_str());
        }
    }
    for (const auto& p : cat.problems) std::fprintf(out, "catalogue  FAIL  %s\n", p.c_str());

    // One list per catalogue entry, with the same index. The first pass below fills in the content
    // findings and the second adds those from playing.
    std::vector<std::vector<std::string>> problems(cat.levels.size());
    std::map<std::string, StrokeReport> checked;
    {
        // One language table serves all levels. This needs a pass of its own, finished before the
        // first CheckStrokes, because each of those resets the world that the table's object lives
        // in.
        DescriptionCheck descriptions;
        for (size_t i = 0; i < cat.levels.size(); ++i) {
            const CatalogueEntry& e = cat.levels[i];
            if (!InCheckedRange(e.level)) continue;
            if (!e.problem.empty()) problems[i].push_back(e.problem);
            // Without a template there is nothing to load, but the entry's own problem is already
            // noted and will fail the level.
            if (e.templatePath.empty()) continue;
            for (auto& m : MissingAssets(e.templatePath)) problems[i].push_back(std::move(m));
            for (auto& d : descriptions.Problems(DesignIdOf(e.templatePath))) problems[i].push_back(std::move(d));
        }
    }
    int failed = 0;
    size_t levelsChecked = 0;
    for (size_t i = 0; i < cat.levels.size(); ++i) {
        const CatalogueEntry& e = cat.levels[i];
        if (!InCheckedRange(e.level)) continue;
        ++levelsChecked;
        StrokeReport strokes;
        if (!e.templatePath.empty()) {
            // A catalogue may name one template more than once; it plays the same.
            if (auto seen = checked.find(e.templatePath); seen != checked.end()) {
                strokes = seen->second;
            } else {
                for (auto& c : fairness::ClippedArt(e.templatePath)) problems[i].push_back(std::move(c));
                strokes = CheckStrokes(e.templatePath, options.strokes);
                // Kept by template path, so a later entry with the same template takes this report
                // instead of being played again.
                checked[e.templatePath] = strokes;
            }
        }
        problems[i].insert(problems[i].end(), strokes.problems.begin(), strokes.problems.end());
        const std::string file = e.templatePath.empty() ? "-" : e.templatePath;
        if (problems[i].empty()) {
            std::fprintf(out, "level %2d  %-22s ok    %d stage%s", e.level, file.c_str(), strokes.stages,
                         strokes.stages == 1 ? "" : "s");
            // Without strokes no stage was played, so the line ends after the stage count. Tricks
            // are taken out of the scrub total: 5 stages with 1 trick and 3 scrubbable ones print
            // as "wins 3 of 4".
            if (options.strokes)
                std::fprintf(out,
                             ", solved in one stroke each with all %d skins; careless strokes fail on %d of %d; a "
                             "person's scrub wins %d of %d%s\n",
                             strokes.skins, strokes.stagesWithInvalid, strokes.stages, strokes.scrubbable,
                             strokes.stages - strokes.tricks, strokes.tricks ? " (the rest are tricks)" : "");
            else
                std::fprintf(out, "\n");
        } else {
            ++failed;
            std::fprintf(out, "level %2d  %-22s FAIL  %zu problem%s\n", e.level, file.c_str(), problems[i].size(),
                         problems[i].size() == 1 ? "" : "s");
            // The level number is repeated on each line, so a line can still be placed when read
            // apart from its head.
            for (const auto& p : problems[i]) std::fprintf(out, "level %2d  %s\n", e.level, p.c_str());
        }
        for (const auto& f : strokes.figures) std::fprintf(out, "level %2d  %s\n", e.level, f.c_str());
        // Playing a level can take long, so the output is flushed after each one to show progress.
        std::fflush(out);
    }
    const bool catalogueOk = cat.problems.empty();
    std::fprintf(out, "%zu levels checked: %zu ok, %d failed; catalogue %s\n", levelsChecked,
                 levelsChecked - static_cast<size_t>(failed), failed, catalogueOk ? "ok" : "FAILED");
    std::fflush(out);
    // All parts must pass: levels, skins and catalogue. An empty catalogue fails as well, since it
    // would otherwise pass with no level checked.
    return failed == 0 && skinsFailed == 0 && catalogueOk && !cat.levels.empty() ? 0 : 1;
}

}  // namespace scr
