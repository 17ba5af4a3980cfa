/*
 * An in-game editor for the points of a level file. Start opens the file, finds which stage each
 * point list belongs to and builds a live level; clicks, drags and keys then make changed copies
 * of the lists and pass them to Commit, which keeps the old ones for undo and rebuilds the level.
 * Quick rules run in this process after a rebuild, the full check in a child process that Update
 * polls. serial_ goes up with each change, and results carry the serial they were made for.
 * Compose draws points, findings and panels over a copy of the frame.
 */
#include "editor/LevelEditor.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/Input.h"
#include "erase/PointCollection.h"
#include "erase/PointDetectManager.h"
#include "erase/StrokePlanner.h"
#include "levelcheck/LevelCheck.h"
#include "levelcheck/LevelScene.h"
#include "levelcheck/StageRules.h"

// POSIX leaves this declaration to the program. StartFull hands it to posix_spawn so that the
// checker runs with this process's environment.
extern char** environ;

namespace scr {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSceneName = "level-editor";

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A number as text with a set count of decimals: Fixed(1.256) gives "1.26". The buffer holds 31
// characters; snprintf cuts a longer result.
std::string Fixed(double v, int decimals = 2) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The point is taken with z 0 and w 1, so the matrix's translation counts. There is no division by
// w, so the matrix must be an affine one.
eng::Vec2 Apply(const eng::Mat4& m, eng::Vec2 p) {
    const eng::Vec4 w = m * eng::Vec4(p, 0, 1);
    return {w.x, w.y};
}

// Entries that are not at least two numbers are skipped, and anything but an array gives an empty
// path. PollFull relies on that to tell a missing point from a real one.
std::vector<eng::Vec2> ReadPath(const nlohmann::json& a) {
    std::vector<eng::Vec2> out;
    if (a.is_array())
        for (const auto& p : a)
            if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
                out.push_back({p[0].get<float>(), p[1].get<float>()});
    return out;
}

// The index of `go` among its parent's children, from the root down.
std::vector<int> ChildPath(eng::GameObject* go) {
    // Built by walking up and inserting at the front. The root itself adds nothing, so it has an
    // empty path; the second child of the root's first child has {0, 1}.
    std::vector<int> path;
    for (eng::Transform* t = &go->transform(); t->parent(); t = t->parent()) {
        const auto& kids = t->parent()->children();
        path.insert(path.begin(), int(std::find(kids.begin(), kids.end(), t) - kids.begin()));
    }
    return path;
}

// Colours of the editing layer.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kValid{40, 220, 70}, kKeep{240, 50, 50}, kDim{150, 150, 150}, kOutline{255, 220, 0}, kOk{60, 230, 90},
    kBad{255, 60, 60}, kPlanned{255, 255, 255}, kAcross{70, 150, 255}, kDown{0, 220, 220}, kText{240, 240, 240},
    kHover{255, 255, 255};

}  // namespace

// --- drawing on the frame copy -------------------------------------------------------------

namespace {

// Drawing on a borrowed RGBA buffer, which must outlive the canvas. Blend clips each pixel against
// the frame, so the shapes below may reach over the edges without checks of their own.
struct Canvas {
    uint8_t* px = nullptr;
    int w = 0, h = 0;  // rows bottom-up, as frames are
    void Blend(int x, int y, Rgb c, int a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        uint8_t* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
        const uint8_t col[3] = {c.r, c.g, c.b};
        // Alpha 255 replaces the colour and lower values mix it: 100 under 200 at alpha 128 gives
        // (100 * 127 + 200 * 128) / 255 = 150. The fourth byte of the pixel is left as it was.
        for (int k = 0; k < 3; ++k) p[k] = uint8_t((p[k] * (255 - a) + col[k] * a) / 255);
    }
    void Dot(eng::Vec2 s, float r, Rgb c, int a = 255) {
        // The box is a pixel wider on each side because int() cuts fractions off; the distance
        // test, taken from pixel centres, then decides the round shape.
        for (int y = int(s.y - r) - 1; y <= int(s.y + r) + 1; ++y)
            for (int x = int(s.x - r) - 1; x <= int(s.x + r) + 1; ++x) {
                const float d = std::hypot(float(x) + 0.5f - s.x, float(y) + 0.5f - s.y);
                if (d <= r) Blend(x, y, c, a);
            }
    }
    void Line(eng::Vec2 a, eng::Vec2 b, Rgb c, int alpha = 255, int width = 1) {
        // About one step a pixel of length. The minimum of 1 keeps the division below valid when
        // both ends are the same point, which then still gets its dot.
        const int n = std::max(1, int(glm::length(b - a)));
        for (int i = 0; i <= n; ++i) {
            const eng::Vec2 p = a + (b - a) * (float(i) / float(n));
            for (int dy = 0; dy < width; ++dy)
                for (int dx = 0; dx < width; ++dx) Blend(int(p.x) + dx, int(p.y) + dy, c, alpha);
        }
    }
    void Ring(eng::Vec2 s, float r, Rgb c, int a, bool dashed = false) {
        // 6.3 is about two pi, so the ring gets close to one sample a pixel of its length: radius
        // 10 gives 63. Small rings still get 24. A dashed ring draws three samples and skips
        // three.
        const int n = std::max(24, int(r * 6.3f));
        for (int i = 0; i < n; ++i) {
            if (dashed && (i / 3) % 2) continue;
            const float t = float(i) / float(n) * 6.2831853f;
            Blend(int(s.x + std::cos(t) * r), int(s.y + std::sin(t) * r), c, a);
        }
    }
    void Shade(int y0, int y1, int a) {  // a dark plate for the panels
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = 0; x < w; ++x) Blend(x, y, {0, 0, 0}, a);
    }
};

}  // namespace

// An index out of range gives the origin rather than an error. A list without a matrix is taken as
// already standing in world space.
eng::Vec2 LevelEditor::World(size_t list, size_t point) const {
    if (list >= lists_.size() || point >= lists_[list].points.size()) return {};
    return Apply(list < matrix_.size() ? matrix_[list] : eng::Mat4(1), lists_[list].points[point]);
}

// The inverse of World, with the result rounded by LevelFile::Round before it enters a list.
// OnPointerUp compares such rounded points to tell whether a drag changed anything.
eng::Vec2 LevelEditor::ToLocal(size_t list, eng::Vec2 world) const {
    const eng::Mat4 m = list < matrix_.size() ? matrix_[list] : eng::Mat4(1);
    const eng::Vec2 l = Apply(glm::inverse(m), world);
    return {LevelFile::Round(l.x), LevelFile::Round(l.y)};
}

eng::Vec2 LevelEditor::ToWorld(eng::Vec2 screen) const {
    if (!controller || !controller->camera) return screen;
    const eng::Vec3 w = controller->camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

// --- opening, building, checking ----------------------------------------------------------

bool LevelEditor::Open() {
    if (levelFile.empty()) {
        const Catalogue cat = ReadCatalogue();
        // Levels count from 1 and the catalogue's entries from 0, hence the `level - 1` below. A
        // levelFile set beforehand skips the catalogue altogether.
        if (level < 1 || level > int(cat.levels.size())) {
            problem_ = "--edit: there is no level " + std::to_string(level) + " (the catalogue has " +
                       std::to_string(cat.levels.size()) + ")";
            return false;
        }
        const CatalogueEntry& e = cat.levels[size_t(level - 1)];
        if (e.templatePath.empty()) {
            problem_ = "--edit: level " + std::to_string(level) + ": " + e.problem;
            return false;
        }
        levelFile = e.templatePath;
    }
    contentPath_ = levelFile;
    const std::string built = eng::Assets::Resolve(levelFile, &problem_);
    if (built.empty()) return false;
    // The designer's file is the source one; the built copy the game reads follows it.
    const std::string source = SourceOf(levelFile);
    std::string err;
    // Without a source file the built copy itself is opened and no mirror is added. With one, the
    // source is edited and the built copy is registered as its mirror.
    if (!file_.Open(source.empty() ? built : source, &err)) {
        problem_ = err;
        return false;
    }
    if (!source.empty()) file_.AddMirror(built);
    lists_ = file_.lists();
    return true;
}

// Finds the stage and the world matrix of each list by playing a throw-away copy of the level
// through its stages and looking at which point groups stand in the registry at each one. The
// registry is shared with the live level, so this must run before Rebuild fills it.
bool LevelEditor::MapStages() {
    PointDetectManager* registry = PointDetectManager::Current();
    if (!registry) {
        problem_ = "the editor scene has no detection registry";
        return false;
    }
    // -1 stands for a list that no stage registered. It matches no stage_, so its points can't be
    // picked and are drawn dimmed, with the identity as their matrix.
    stageOf_.assign(lists_.size(), -1);
    matrix_.assign(lists_.size(), eng::Mat4(1));
    registry->Clear();
    auto tpl = eng::Template::FromJson(file_.Document(lists_), contentPath_);
    eng::GameObject* root = tpl ? tpl->Instantiate() : nullptr;
    auto* lc = root ? root->GetComponent<LevelController>() : nullptr;
    if (!lc) {
        problem_ = contentPath_ + ": the level cannot be made (its error is in the log)";
        if (root) eng::Destroy(root);
        return false;
    }
    stageCount_ = lc->StageCount();
    for (int s = 0; s < stageCount_; ++s) {
        if (s > 0) {
            // The clearing must come before OnCompleted: what stands in the registry afterwards is
            // taken as stage s's, and groups left from the stage before would be counted again.
            registry->Clear();
            lc->GetStage(s - 1).OnCompleted();
        }
        for (const PointGroup& g : registry->pointGroups) {
            if (!g.transform) continue;
            eng::GameObject* go = g.transform->gameObject();
            const std::vector<int> path = ChildPath(go);
            // Which of the object's collections registered this group.
            int ordinal = 0;
            for (PointCollection* pc : go->GetComponents<PointCollection>()) {
                if (pc->points == g.points) break;
                ++ordinal;
            }
            // An object may hold several collections, which share one child path, so the ordinal
            // tells them apart. For the second collection the ordinal is 1: the first list with
            // this path is passed over and the second taken. This needs the file's lists to stand
            // in the order of the components.
            int seen = 0;
            for (size_t i = 0; i < lists_.size(); ++i) {
                if (lists_[i].childPath != path) continue;
                if (seen++ != ordinal) continue;
                stageOf_[i] = s;
                // Taken while the copy stands in stage s, so it holds the placement the object has
                // as that stage begins.
                matrix_[i] = g.transform->localToWorldMatrix();
                break;
            }
        }
    }
    // Nothing of the copy may stay behind: its groups leave the registry and it is hidden before
    // it is destroyed, so that the live level starts from an empty registry.
    registry->Clear();
    root->SetActive(false);
    eng::Destroy(root);
    return true;
}

// Replaces the live level with one made from lists_ and brings it to the start of stage_. It
// serves edits, undo, stage changes and both ends of play mode. On failure level_ may be null,
// which RunQuick checks for.
void LevelEditor::Rebuild() {
    PointDetectManager* registry = PointDetectManager::Current();
    if (root_) {
        // Hidden at once: the old picture must not show in a check drawn this frame.
        root_->SetActive(false);
        eng::Destroy(root_);
        root_ = nullptr;
        level_ = nullptr;
    }
    // Cleared before the new level is made, so that the groups of the old one do not mix with
    // those the new one registers.
    if (registry) registry->Clear();
    tpl_ = eng::Template::FromJson(file_.Document(lists_), contentPath_);
    root_ = tpl_ ? tpl_->Instantiate() : nullptr;
    level_ = root_ ? root_->GetComponent<LevelController>() : nullptr;
    if (!level_ || level_->StageCount() == 0) {
        status_ = "the level cannot be made (its error is in the log)";
        return;
    }
    stage_ = std::clamp(stage_, 0, level_->StageCount() - 1);
    // A stage is reached by completing the ones before it. Clearing ahead of each completion
    // leaves the registry with the points of stage_ alone when the loop ends.
    for (int s = 0; s < stage_; ++s) {
        if (registry) registry->Clear();
        level_->GetStage(s).OnCompleted();
    }
    controller->StartLevel();
    controller->StartStage(level_->GetStage(stage_).rendererMasks);
    // The quick rules draw the picture, which must have had its first frame.
    pendingQuick_ = 2;
}

// Checks the current stage on the live level and its registry. The result is gathered in a local
// Quick and put in place at the end; when there is no level, registry or camera the previous
// result stays.
void LevelEditor::RunQuick() {
    pendingQuick_ = 0;
    PointDetectManager* registry = PointDetectManager::Current();
    if (!level_ || !registry || !controller->camera) return;
    const auto t0 = Clock::now();
    Quick q;
    q.serial = serial_;
    const LevelController::Stage& stage = level_->GetStage(stage_);
    const eng::Rect screen = controller->camera->WorldRect();
    const std::string prefix = "stage " + std::to_string(stage_ + 1) + ": ";
    for (auto& p : stagerules::HintMaskProblems(stage)) q.lines.push_back(prefix + p);
    // The point and clearance rules are judged with the largest radius among the skins, the
    // planned stroke further down with the default one.
    StrokeProblem widest = StrokeProblem::FromRegistry(*registry, rMax_, screen);
    for (auto& p : stagerules::PointProblems(widest, stage)) q.lines.push_back(prefix + p);
    // The hint masks mark what has to be rubbed out; a stage that has none is judged by its
    // renderer masks.
    const auto& target = stage.hintMasks.empty() ? stage.rendererMasks : stage.hintMasks;
    q.target = fairness::RenderVisibleTarget(target);
    fairness::ClearanceFigures figures;
    std::vector<fairness::ClearanceFault> faults;
    for (auto& p :
         fairness::ClearanceProblems(q.target, widest.validPoints, widest.invalidPoints, rMax_, &figures, &faults))
        q.lines.push_back(prefix + p);
    // Every keep-point's clearance to the target, green or red, and each one to a valid
    // point that fails, for the picture.
    for (eng::Vec2 k : widest.invalidPoints) {
        eng::Vec2 nearest = k;
        // The search reaches 4 radii, twice the needed clearance: with rMax_ 0.3 it looks 1.2 far
        // and needs 0.6. `nearest` starts as k itself, so a keep-point with no other nearest point
        // gets a line only if it lies on the target.
        const float d = q.target.DistanceTo(k, 4 * rMax_, &nearest);
        if (nearest != k || q.target.At(k)) q.clearances.push_back({k, nearest, d, 2 * rMax_, false});
    }
    // Faults against the target are left out here, because the loop above already added a line for
    // each of those keep-points.
    for (const fairness::ClearanceFault& f : faults)
        if (f.toValid) q.clearances.push_back(f);
    StrokeProblem first = StrokeProblem::FromRegistry(*registry, rDefault_, screen);
    const StrokePlan plan = PlanStroke(first);
    // Drawn only: whether a stroke solves it with each skin is the full check's to say.
    if (plan.ok) q.planned = plan.path;
    // This time also steers Update, which reruns the rules by itself only while the last run
    // stayed under kAutoCheckMs.
    q.ms = MsSince(t0);
    // Each stage's first time goes to the log, for figures over every level.
    if (timedStages_.insert(stage_).second)
        eng::Log::Info("editor: ", contentPath_, " stage ", stage_ + 1, " of ", stageCount_, ", quick rules ",
                       Fixed(q.ms, 1), " ms");
    quick_ = std::move(q);
}

// The way in for each new edit. `next` must be a changed copy, since lists_ still has to hold the
// old points when it goes on the undo stack. A new edit ends the redo line and takes back a
// pending overwrite or quit, so both ask again.
void LevelEditor::Commit(std::vector<PointList> next, const std::string& what) {
    undo_.push_back(lists_);
    redo_.clear();
    lists_ = std::move(next);
    ++serial_;
    overwriteArmed_ = quitArmed_ = false;
    // Set before Rebuild, which writes its own message over it when the level cannot be made.
    status_ = what;
    Rebuild();
}

// Undo and redo are one step with the stacks swapped. After the states A, B, C the undo stack
// holds A and B; one undo shows B and puts C on the redo stack.
void LevelEditor::Undo() { StepHistory(undo_, redo_, "nothing to undo", "undone"); }

void LevelEditor::Redo() { StepHistory(redo_, undo_, "nothing to redo", "redone"); }

// Undo and redo: the points go back to the newest state of `from`, today's kept on `to`.
void LevelEditor::StepHistory(std::vector<std::vector<PointList>>& from, std::vector<std::vector<PointList>>& to,
                              const char* none, const char* done) {
    if (from.empty()) {
        status_ = none;
        return;
    }
    to.push_back(lists_);
    lists_ = from.back();
    from.pop_back();
    // The serial goes up here too. It counts changes, not states, so findings made before an undo
    // count as old even if the points are the same again.
    ++serial_;
    status_ = done;
    Rebuild();
}

void LevelEditor::Save() {
    std::string msg;
    // The first try passes false for the overwrite. If the file changed on disk, the flag is armed
    // and the next Ctrl+S passes true, unless a Commit in between has disarmed it.
    const auto r = file_.Save(lists_, overwriteArmed_, &msg);
    if (r == LevelFile::SaveResult::ChangedOnDisk) {
        overwriteArmed_ = true;
        status_ = "WARNING: " + msg + "; Ctrl+S again overwrites it (a backup is kept)";
        return;
    }
    overwriteArmed_ = quitArmed_ = false;
    status_ = msg;
    if (r == LevelFile::SaveResult::Saved) {
        // The file now holds the edits: its spans are the new ones.
        lists_ = file_.lists();
        eng::Log::Info("editor: ", msg);
    }
}

// --- the full check in a process of its own -------------------------------------------------

void LevelEditor::StartFull() {
    // Brings the quick findings up to the same edit first, so that both sets of findings speak of
    // the same points.
    if (quick_.serial != serial_) RunQuick();
    if (full_.running) {
        status_ = "a check is running";
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path content = eng::Assets::ContentDir();
    // The checker gets a path relative to the content directory, so the copy has to lie inside it:
    // "levels/a.json" is checked as "levels/.editing/a.json".
    const std::string rel = "levels/.editing/" + fs::path(contentPath_).filename().string();
    fs::create_directories(content / "levels/.editing", ec);
    std::string err;
    checkedCopy_ = (content / rel).string();
    // The working points are spliced into a copy, so unsaved edits can be checked while the level
    // file stays untouched.
    if (!WriteWholeFile(checkedCopy_, file_.Spliced(lists_), &err)) {
        full_.error = err;
        return;
    }
    // One directory serves all checks of this editor and goes in OnDestroy. mkdtemp writes the
    // final name over the X's, which is why the template is a writable array.
    if (checkDir_.empty()) {
        char dir[] = "/tmp/scrubla-editor-XXXXXX";
        if (mkdtemp(dir)) checkDir_ = dir;
    }
    const std::string findings = checkDir_ + "/findings.json", log = checkDir_ + "/check.log";
    // The findings of an earlier run must go first: PollFull goes by this file alone, and a
    // checker that died early would otherwise seem to have written them.
    std::remove(findings.c_str());
    // On Linux this link names the running program, so by default the checker is this same
    // executable started with other arguments.
    const std::string program = checkProgram.empty() ? "/proc/self/exe" : checkProgram;
    std::vector<std::string> args = {program,      "--check-levels", "--check-file",  rel,
                                     "--findings", findings,         "--content-dir", content.string()};
    std::vector<char*> argv;
    // argv points into the strings of `args`, so that vector must not change or go away before the
    // spawn. The list has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they are added: output is opened on the log first, then errors
    // are sent to the same place.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number itself. On failure childPid_ is not set, so PollFull
    // has nothing to wait for.
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        full_.error = "cannot start the checker " + program;
        return;
    }
    // From here PollFull watches the child. The serial noted below lets it tell, when the child
    // ends, whether the points have changed since.
    childPid_ = pid;
    full_.running = true;
    full_.error.clear();
    fullStarted_ = Clock::now();
    full_.serial = serial_;
    status_ = "checking every rule of the level...";
}

// Called on each Update. WNOHANG makes waitpid return at once while the checker runs, so the frame
// is not held up; once it has ended, the same call collects the process.
void LevelEditor::PollFull() {
    if (childPid_ < 0) return;
    int st = 0;
    if (waitpid(childPid_, &st, WNOHANG) != childPid_) return;
    childPid_ = -1;
    const long serial = full_.serial;
    Full f;
    f.serial = serial;
    f.done = true;
    f.ms = MsSince(fullStarted_);
    std::string text;
    // With `false` as the last argument the parser gives a discarded value instead of throwing. A
    // missing, broken or cut-off file therefore ends in the one is_object test below.
    const auto doc = ReadWholeFile(checkDir_ + "/findings.json", text) ? nlohmann::json::parse(text, nullptr, false)
                                                                       : nlohmann::json();
    if (!doc.is_object()) {
        f.error = "the checker wrote no findings (see " + checkDir_ + "/check.log)";
    } else {
        for (const auto& l : doc.value("lines", nlohmann::json::array()))
            if (l.is_string()) f.lines.push_back(l.get<std::string>());
        for (const auto& s : doc.value("stages", nlohmann::json::array())) {
            StageFindings sf;
            sf.trick = s.value("trick", false);
            sf.figures = s.value("figures", "");
            sf.planned = ReadPath(s.value("planned", nlohmann::json()));
            sf.scrubAcross = ReadPath(s.value("scrubAcross", nlohmann::json()));
            sf.scrubDown = ReadPath(s.value("scrubDown", nlohmann::json()));
            // The pool's first skin plays last: its line tells how a new player's scrub fares.
            const auto skins = s.value("skins", nlohmann::json::array());
            if (!skins.empty()) {
                sf.acrossWins = skins.back().value("across", false);
                sf.downWins = skins.back().value("down", false);
            }
            for (const auto& fa : s.value("faults", nlohmann::json::array())) {
                // A single point is wrapped in an array so that ReadPath can check it. A missing
                // or malformed end gives an empty path, and the fault is skipped.
                const auto from = ReadPath(nlohmann::json::array({fa.value("from", nlohmann::json())}));
                const auto to = ReadPath(nlohmann::json::array({fa.value("to", nlohmann::json())}));
                if (from.empty() || to.empty()) continue;
                sf.faults.push_back(
                    {from[0], to[0], fa.value("distance", 0.0f), fa.value("need", 0.0f), fa.value("toValid", false)});
            }
            f.stages.push_back(std::move(sf));
        }
    }
    full_ = std::move(f);
    status_ = full_.error.empty() ? "full check done in " + Fixed(full_.ms / 1000.0) + " s" +
                                        (full_.serial != serial_ ? " (of an earlier edit)" : "")
                                  : full_.error;
}

// --- play mode -----------------------------------------------------------------------------

void LevelEditor::Play() {
    // From here the editor's own pointer handlers do nothing, as they ask for Mode::Edit. Rebuild
    // gives the player an untouched stage, whatever state the last one was in.
    mode_ = Mode::Play;
    drag_ = {};
    played_ = playCompleted_ = false;
    playMissed_ = playTouched_ = 0;
    Rebuild();
    // The handlers hold a Ref and test it, so an event that arrives after the editor is gone does
    // nothing.
    controller->StageCompletedEvent = [self = eng::Ref<LevelEditor>(this)] {
        if (self) self->playCompleted_ = true;
    };
    // The end of the stroke just sets a flag. EndPlay clears this very handler and destroys the
    // level, which must not happen inside the controller's call; Update does it on seeing the
    // flag.
    controller->PointerUpEvent = [self = eng::Ref<LevelEditor>(this)] {
        if (self) self->played_ = true;
    };
    eng::EventSystem::Get().AddWorldReceiver(controller.get());
    status_ = "PLAY: erase stage " + std::to_string(stage_ + 1) + " with one stroke";
}

// Undoes what Play set up: the controller loses the pointer and its handlers before the mode goes
// back. The message uses the counts Update last read from the registry.
void LevelEditor::EndPlay() {
    eng::EventSystem::Get().RemoveWorldReceiver(controller.get());
    controller->StageCompletedEvent = nullptr;
    controller->PointerUpEvent = nullptr;
    mode_ = Mode::Edit;
    status_ = playCompleted_ ? "played: the stroke solved stage " + std::to_string(stage_ + 1)
                             : "played: the stroke failed (" + std::to_string(playMissed_) + " valid point" +
                                   (playMissed_ == 1 ? "" : "s") + " left, " + std::to_string(playTouched_) +
                                   " keep-point" + (playTouched_ == 1 ? "" : "s") + " touched)";
    // Back to the stage as it begins: masks clear, points all there.
    Rebuild();
}

// --- the component -------------------------------------------------------------------------

void LevelEditor::Start() {
    // Each step needs the one before: the scene's objects, the opened file, the skins' radii, the
    // controller, the stage map, then the first build. When one fails, ready_ stays unset and
    // problem_ tells why.
    eng::EventSystem::Get().Install();
    if (!controller || !controller->camera || !controller->brushController) {
        problem_ = "the main scene's erasing objects are missing";
    } else if (Open()) {
        if (eraserPool && !eraserPool->eraserProperties.empty()) {
            controller->brushController->eraserProperty = eraserPool->eraserProperties.front();
            // A start so large that the first skin's radius replaces it. The skin at the front of
            // the pool also sets the brush and the default radius.
            rMin_ = 1e9f;
            for (const auto& p : eraserPool->eraserProperties)
                if (p) rMin_ = std::min(rMin_, p->detectPointRadius), rMax_ = std::max(rMax_, p->detectPointRadius);
            rDefault_ = eraserPool->eraserProperties.front()->detectPointRadius;
        }
        controller->Initialize();
        // Edit mode: the pointer is the editor's; P hands it to the controller.
        eng::EventSystem::Get().RemoveWorldReceiver(controller.get());
        // MapStages must come before Rebuild: it clears the shared registry when it is done and
        // would wipe out the points of a live level.
        if (MapStages()) {
            ready_ = true;
            Rebuild();
            status_ = "editing " + file_.path();
        }
    }
    if (!problem_.empty()) eng::Log::Error(problem_);
    // The editor listens even when it could not start; OnPointerDown checks ready_ before it does
    // anything.
    eng::EventSystem::Get().AddWorldReceiver(this);
}

void LevelEditor::OnDestroy() {
    eng::EventSystem::Get().RemoveWorldReceiver(this);
    if (childPid_ > 0) {
        // The wait after the signal blocks until the child has ended, so no dead process is left
        // over and nothing is still writing into the directory removed below.
        kill(childPid_, SIGTERM);
        int st = 0;
        waitpid(childPid_, &st, 0);
        childPid_ = -1;
    }
    std::error_code ec;
    if (!checkDir_.empty()) std::filesystem::remove_all(checkDir_, ec);
    if (!checkedCopy_.empty()) std::filesystem::remove(checkedCopy_, ec);
}

void LevelEditor::Keys() {
    using eng::Input;
    using eng::KeyCode;
    // The modifiers are asked for by key, and before TakeKeyDown in the tests below, so a press
    // with the wrong modifiers is not taken away from others.
    auto held = [](KeyCode k, int mod) { return (Input::KeyModifiers(k) & mod) != 0; };
    if (Input::TakeKeyDown(KeyCode::Tab) && stageCount_ > 0) {
        // Going back adds one less than the count, so the remainder never sees a negative number.
        // With 3 stages, Shift+Tab on the first gives (0 + 2) % 3 = 2, the last; Tab there gives 0
        // again.
        stage_ = (stage_ + (held(KeyCode::Tab, eng::kModShift) ? stageCount_ - 1 : 1)) % stageCount_;
        drag_ = {};
        status_ = "stage " + std::to_string(stage_ + 1) + " of " + std::to_string(stageCount_);
        // A stage change is no edit: it goes to Rebuild without Commit, so the undo stack and
        // serial_ stay as they are.
        Rebuild();
    }
    if (Input::TakeKeyDown(KeyCode::Delete)) {
        const Pick p = PickAt(ToWorld(Input::mousePosition()));
        if (p.ok()) {
            auto next = lists_;
            const eng::Vec2 was = World(size_t(p.list), size_t(p.point));
            next[size_t(p.list)].points.erase(next[size_t(p.list)].points.begin() + p.point);
            Commit(std::move(next), "removed " + fairness::At(was));
        } else {
            status_ = "no point under the pointer to remove";
        }
    }
    if (held(KeyCode::Z, eng::kModCtrl) && Input::TakeKeyDown(KeyCode::Z))
        held(KeyCode::Z, eng::kModShift) ? Redo() : Undo();
    if (held(KeyCode::S, eng::kModCtrl) && Input::TakeKeyDown(KeyCode::S)) Save();
    if (!held(KeyCode::P, eng::kModCtrl) && Input::TakeKeyDown(KeyCode::P)) Play();
    if (!held(KeyCode::C, eng::kModCtrl) && Input::TakeKeyDown(KeyCode::C)) StartFull();
}

// Compares points, not a flag set by edits: undoing back to the saved points counts as saved
// again.
bool LevelEditor::Unsaved() const {
    const auto& saved = file_.lists();
    if (saved.size() != lists_.size()) return true;
    for (size_t i = 0; i < lists_.size(); ++i)
        if (saved[i].points != lists_[i].points) return true;
    return false;
}

// The child is polled first, so its end is noticed in play mode too. Play mode then leaves early,
// which keeps the editing keys and the checks away from a running stroke.
void LevelEditor::Update() {
    PollFull();
    if (!ready_) return;
    // Escape over unsaved edits warns once; the next one quits without them.
    if (eng::Input::GetKeyDown(eng::KeyCode::Back)) {
        if (!quitArmed_ && Unsaved()) {
            eng::Input::TakeKeyDown(eng::KeyCode::Back);
            quitArmed_ = true;
            status_ = "WARNING: the edits are not saved; Escape again quits without them (Ctrl+S saves)";
        }
    }
    if (mode_ == Mode::Play) {
        // The counts are read on each update with the pointer down, so they are already there when
        // EndPlay writes its message.
        if (PointDetectManager* r = PointDetectManager::Current(); r && eng::Input::anyPointerDown())
            r->GetResults(playMissed_, playTouched_);
        if (played_) EndPlay();
        return;
    }
    Keys();
    // Rebuild sets 2. When a key in this same Update caused it, the count drops to 1 now and to 0
    // on the next one, so a frame lies between the build and the rules.
    if (pendingQuick_ > 0 && --pendingQuick_ == 0 && root_ && root_->activeInHierarchy()) {
        // Findings follow every edit while they are quick enough to; a stage change or a
        // slow check waits for C.
        if (quick_.ms < kAutoCheckMs || quick_.serial < 0) RunQuick();
        // The full check repeats by itself only after one has finished within kAutoCheckMs, and
        // only if the points have changed since.
        if (full_.done && full_.ms < kAutoCheckMs && full_.serial != serial_) StartFull();
    }
}

// The nearest point of the current stage within kPickRadius, measured in world units. Of two
// equally near the first found wins; with none in reach the default Pick comes back, which callers
// test with ok().
LevelEditor::Pick LevelEditor::PickAt(eng::Vec2 world) const {
    Pick best;
    float bestD = kPickRadius;
    for (size_t i = 0; i < lists_.size(); ++i) {
        if (StageOf(i) != stage_) continue;
        for (size_t k = 0; k < lists_[i].points.size(); ++k) {
            const float d = glm::length(World(i, k) - world);
            if (d < bestD) bestD = d, best = {int(i), int(k)};
        }
    }
    return best;
}

// A press on a point starts a drag and changes nothing yet; a press elsewhere in the picture adds
// a point. Picking comes before the area test, so a point outside the picture can still be taken
// hold of.
void LevelEditor::OnPointerDown(const eng::PointerEventData& e) {
    if (!ready_ || mode_ != Mode::Edit) return;
    const eng::Vec2 w = ToWorld(e.position);
    drag_ = PickAt(w);
    dragMoved_ = false;
    dragAt_ = w;
    if (drag_.ok()) return;
    if (!stagerules::kPictureArea.Contains(w)) return;  // the panels, not the picture
    const bool valid = !(eng::Input::pressModifiers() & eng::kModShift);
    // The new point goes to the first list of this stage with the right kind. Commit replaces
    // lists_, the vector this loop runs over, so the return right after it is needed.
    for (size_t i = 0; i < lists_.size(); ++i)
        if (StageOf(i) == stage_ && lists_[i].valid == valid) {
            auto next = lists_;
            next[i].points.push_back(ToLocal(i, w));
            Commit(std::move(next), std::string(valid ? "added valid point " : "added keep-point ") + fairness::At(w));
            return;
        }
    status_ = "stage " + std::to_string(stage_ + 1) + " has no " + (valid ? "valid" : "keep") +
              "-point list in the file; add one there first";
}

void LevelEditor::OnDrag(const eng::PointerEventData& e) {
    if (!drag_.ok() || mode_ != Mode::Edit) return;
    // The lists are not touched while dragging. Compose draws the point at dragAt_, and the
    // release makes one edit, so a whole drag is one step of undo.
    dragAt_ = ToWorld(e.position);
    dragMoved_ = true;
}

void LevelEditor::OnPointerUp(const eng::PointerEventData& e) {
    if (!drag_.ok() || mode_ != Mode::Edit) return;
    const Pick p = drag_;
    drag_ = {};
    // A press and release without a move is a plain click on a point and leaves no entry in the
    // history.
    if (!dragMoved_) return;
    const eng::Vec2 to = ToWorld(e.position);
    auto next = lists_;
    next[size_t(p.list)].points[size_t(p.point)] = ToLocal(size_t(p.list), to);
    // The comparison comes after rounding, so a drag that ends where it began, to the file's
    // precision, is no edit either.
    if (next[size_t(p.list)].points == lists_[size_t(p.list)].points) return;
    Commit(std::move(next), "moved a point to " + fairness::At(to));
}

// RegisterEditorScene fills level, controller and eraserPool by these names, so the names must
// match on both sides.
void LevelEditor::Reflect(eng::FieldVisitor& f) {
    f.Field("level", level);
    f.Field("levelFile", levelFile);
    f.Field("controller", controller);
    f.Field("eraserPool", eraserPool);
    f.Field("checkProgram", checkProgram);
}

// --- the editing layer ---------------------------------------------------------------------

eng::FrameView LevelEditor::Compose(const eng::FrameView& frame) {
    // The game's frame is never written to: the layer goes onto copy_, and the view returned
    // points into it, so it holds until the next Compose. Without a camera nothing can be placed
    // and the frame goes back as it came.
    if (!frame.valid() || !controller || !controller->camera) return frame;
    copy_.assign(frame.rgba, frame.rgba + size_t(frame.width) * size_t(frame.height) * 4);
    eng::FrameView v = frame;
    v.number = 0;  // the layer changes when the game's frame may not
    if (!frame.bottomUp) {
        // A frame with its top row first is copied again with the rows reversed, because Canvas
        // and FrameText both take row 0 as the bottom one.
        for (int y = 0; y < frame.height; ++y)
            std::copy_n(frame.rgba + size_t(y) * size_t(frame.width) * 4, size_t(frame.width) * 4,
                        copy_.data() + size_t(frame.height - 1 - y) * size_t(frame.width) * 4);
        v.bottomUp = true;
    }
    v.rgba = copy_.data();
    Canvas c{copy_.data(), frame.width, frame.height};
    const eng::Camera& cam = *controller->camera;
    auto S = [&](eng::Vec2 w) {
        const eng::Vec3 s = cam.WorldToScreenPoint({w.x, w.y, 0});
        return eng::Vec2(s.x, s.y);
    };
    const float unit = S({1, 0}).x - S({0, 0}).x;  // pixels a world unit
    // Text grows with the picture but not below 10 pixels: 150 pixels a unit give int(15.75) = 15,
    // while 60 would give 6 and become 10.
    const int textPx = std::max(10, int(unit * 0.105f));
    auto text = [&](const std::string& s, int x, int yTop, Rgb col) {
        texts_.Draw(copy_.data(), frame.width, frame.height, s, x, yTop, textPx, {col.r, col.g, col.b});
    };
    // Screen y counts from the bottom and the text's yTop from the top. At height 1000, a point at
    // y 300 with 20-pixel text starts at 1000 - 300 - 10 = 690, which centres the line on it.
    auto label = [&](const std::string& s, eng::Vec2 screen, Rgb col) {
        text(s, int(screen.x) + 4, frame.height - int(screen.y) - textPx / 2, col);
    };
    auto path = [&](const std::vector<eng::Vec2>& p, Rgb col, int a, int width) {
        for (size_t i = 1; i < p.size(); ++i) c.Line(S(p[i - 1]), S(p[i]), col, a, width);
    };

    if (ready_) {
        // The outline of what shows of the target, as the checker sees it.
        const fairness::TargetImage& t = quick_.target;
        // A pixel belongs to the outline when it is on the target and at least one of its four
        // neighbours is not. The loops leave out the border pixels, so those neighbours exist.
        if (!t.empty() && mode_ == Mode::Edit)
            for (int y = 1; y + 1 < t.height; ++y)
                for (int x = 1; x + 1 < t.width; ++x)
                    if (t.At(x, y) && !(t.At(x - 1, y) && t.At(x + 1, y) && t.At(x, y - 1) && t.At(x, y + 1))) {
                        const eng::Vec2 s = S(t.Centre(x, y));
                        c.Blend(int(s.x), int(s.y), kOutline, 255);
                    }
        const StageFindings* sf =
            full_.done && size_t(stage_) < full_.stages.size() ? &full_.stages[size_t(stage_)] : nullptr;
        if (sf && mode_ == Mode::Edit) {
            if (!sf->trick) {
                path(sf->scrubAcross, kAcross, sf->acrossWins ? 200 : 90, 1);
                path(sf->scrubDown, kDown, sf->downWins ? 200 : 90, 1);
                if (!sf->scrubAcross.empty())
                    label(std::string("scrub across ") + (sf->acrossWins ? "wins" : "loses"),
                          S(sf->scrubAcross.front()), sf->acrossWins ? kOk : kBad);
                if (!sf->scrubDown.empty())
                    label(std::string("scrub down ") + (sf->downWins ? "wins" : "loses"),
                          S(sf->scrubDown.front()) - eng::Vec2(0, float(textPx + 4)), sf->downWins ? kOk : kBad);
            }
            path(sf->planned, kPlanned, 230, 2);
        } else if (mode_ == Mode::Edit) {
            path(quick_.planned, kPlanned, 150, 1);
        }
        // Clearances: every keep-point's from the quick rules of this edit, else the failing
        // ones of a full check of it (a moving stage's worst phase).
        if (mode_ == Mode::Edit) {
            const bool quickFresh = quick_.serial == serial_;
            const auto& list = quickFresh || !sf ? quick_.clearances : sf->faults;
            std::vector<eng::Vec2> placed;  // labels step down past the ones they would cover
            for (const fairness::ClearanceFault& f : list) {
                const bool ok = f.distance >= f.need;
                c.Line(S(f.from), S(f.to), ok ? kOk : kBad, 255, ok ? 1 : 2);
                // The distance in units of the largest radius: 0.45 with rMax_ 0.3 shows as "1.50
                // r < 2 r". The test avoids a division by zero when no skin gave a radius.
                const float r = rMax_ > 0 ? f.distance / rMax_ : 0;
                eng::Vec2 at = (S(f.from) + S(f.to)) * 0.5f;
                // Each move starts the search over, since the new place may cover a label already
                // passed. The label only ever moves down, so the loop ends. With 20-pixel text,
                // labels closer than 80 pixels across and 22 in height count as covering each
                // other.
                for (bool moved = true; moved;) {
                    moved = false;
                    for (eng::Vec2 q : placed)
                        if (std::abs(q.x - at.x) < float(textPx * 4) && std::abs(q.y - at.y) < float(textPx + 2)) {
                            at.y = q.y - float(textPx + 2);
                            moved = true;
                        }
                }
                placed.push_back(at);
                label(Fixed(r) + " r" + (ok ? "" : " < 2 r"), at, ok ? kOk : kBad);
            }
        }
        // Points: the other stages' dimmed, this stage's with their rings.
        const eng::Vec2 mouse = eng::Input::mousePosition();
        // The same PickAt that clicks and Delete use, so the white ring marks exactly the point
        // they would take.
        const Pick hover = mode_ == Mode::Edit ? PickAt(ToWorld(mouse)) : Pick{};
        for (size_t i = 0; i < lists_.size(); ++i) {
            const bool here = StageOf(i) == stage_;
            for (size_t k = 0; k < lists_[i].points.size(); ++k) {
                eng::Vec2 w = World(i, k);
                // A dragged point is still at its old place in lists_, so its picture follows the
                // pointer from here.
                if (drag_.ok() && dragMoved_ && drag_.list == int(i) && drag_.point == int(k)) w = dragAt_;
                const eng::Vec2 s = S(w);
                if (!here) {
                    c.Dot(s, 3, kDim, 140);
                    continue;
                }
                const Rgb col = lists_[i].valid ? kValid : kKeep;
                // Dashed rings show the smallest and the largest skin, the full ring the default
                // one; `unit` turns their world radii into pixels.
                c.Ring(s, rMin_ * unit, col, 150, true);
                c.Ring(s, rDefault_ * unit, col, 230);
                c.Ring(s, rMax_ * unit, col, 150, true);
                c.Dot(s, 4.5f, col);
                if (hover.list == int(i) && hover.point == int(k)) c.Ring(s, 7, kHover, 255);
            }
        }
    }

    // The panels: above the picture the level and the keys, below it the findings.
    const int top = frame.height - int(S({0, stagerules::kPictureArea.yMax()}).y);
    const int bottom = int(S({0, stagerules::kPictureArea.yMin()}).y);
    // `top` and `bottom` are heights in pixels, while Shade takes rows from the bottom up. With
    // height 1000 and the picture's upper edge at row 850, top is 150 and rows 850 to 999 are
    // darkened.
    c.Shade(frame.height - top, frame.height, 170);
    c.Shade(0, bottom, 170);
    const int lh = textPx + 3;
    // Long lines break at a space to fit the width (the font's average glyph is about half
    // its size wide).
    const size_t fits = size_t(std::max(20, (frame.width - 12) * 100 / (textPx * 53)));
    // Splits by bytes, `fits` to a part at most. A frame 1072 wide with 20-pixel text gives 1060 *
    // 100 / 1060 = 100. The floor of 20 keeps the parts from shrinking to nothing on a narrow
    // frame.
    auto wrapped = [&](const std::string& s) {
        std::vector<std::string> out;
        size_t from = 0;
        while (s.size() - from > fits) {
            size_t cut = s.rfind(' ', from + fits);
            // Without a space to break at, the part is cut hard at the limit. Testing for `cut <=
            // from` also makes sure that each round moves forward.
            if (cut == std::string::npos || cut <= from) cut = from + fits;
            out.push_back(s.substr(from, cut - from));
            from = cut + (s[cut] == ' ' ? 1 : 0);
        }
        out.push_back(s.substr(from));
        return out;
    };
    int y = 4;
    auto line = [&](const std::string& s, Rgb col) {
        for (const std::string& part : wrapped(s)) {
            // Lines that would leave the upper plate are not drawn, but y still moves on, so no
            // later line slips into the gap.
            if (y + lh <= top) text(part, 6, y, col);
            y += lh;
        }
    };
    if (!ready_) {
        line("level editor: " + problem_, kBad);
    } else {
        line("level " + std::to_string(level) + "  " + contentPath_ + "   stage " + std::to_string(stage_ + 1) +
                 " of " + std::to_string(stageCount_) + (mode_ == Mode::Play ? "   PLAYING" : "   editing") +
                 (undo_.empty() ? "" : "   " + std::to_string(undo_.size()) + " edits"),
             kText);
        line("click: valid point   Shift+click: keep-point   drag: move   Delete: remove   Ctrl+Z / Ctrl+Shift+Z",
             kDim);
        line("Tab / Shift+Tab: stage   P: play it   C: check every rule   Ctrl+S: save", kDim);
        line("rings: radius " + Fixed(rMin_) + " (smallest skin), " + Fixed(rDefault_) + " (default), " + Fixed(rMax_) +
                 " (largest = r);  keep-points need 2 r = " + Fixed(2 * rMax_),
             kDim);
        line("quick rules " + (quick_.ms >= 0 ? Fixed(quick_.ms, 1) + " ms" : std::string("-")) +
                 (quick_.ms >= 0 && quick_.ms < kAutoCheckMs ? " (after every edit)" : " (press C)") +
                 "   full check " +
                 (full_.running ? std::string("running...")
                  : full_.done  ? Fixed(full_.ms / 1000.0) + " s" + (full_.serial == serial_ ? "" : " (earlier edit)")
                                : std::string("not run (C)")),
             kDim);
        // The colour is chosen by the wording of the message, so the words count: EndPlay's
        // "failed", Rebuild's "cannot", OnPointerDown's "has no" and a leading "WARNING" turn it
        // red. A reworded message may change colour.
        const bool bad = status_.rfind("WARNING", 0) == 0 || status_.find("failed") != std::string::npos ||
                         status_.find("cannot") != std::string::npos || status_.find("has no") != std::string::npos;
        line(status_, bad ? kBad : kOk);
        if (full_.done && size_t(stage_) < full_.stages.size()) {
            const std::string& fig = full_.stages[size_t(stage_)].figures;
            // Long figure lines wrap at the semicolons.
            size_t from = 0;
            // Cuts the figures at "; ": "a; b" becomes two lines. At the end cut is the full
            // length, so `from` passes it and the loop stops.
            while (from < fig.size()) {
                size_t cut = fig.find("; ", from);
                if (cut == std::string::npos) cut = fig.size();
                line("  " + fig.substr(from, cut - from), full_.serial == serial_ ? kText : kDim);
                from = cut + 2;
            }
        }
    }
    // Findings below the picture: the quick rules' of this edit, then the full check's.
    y = frame.height - bottom + 4;
    // The lower counterpart of `line`. It goes on with the same y, set anew just above, and stops
    // drawing at the frame's lower edge instead of the upper plate's.
    auto low = [&](const std::string& s, Rgb col) {
        for (const std::string& part : wrapped(s)) {
            if (y + lh <= frame.height) text(part, 6, y, col);
            y += lh;
        }
    };
    if (ready_) {
        const std::string stageTag = "stage " + std::to_string(stage_ + 1);
        if (quick_.lines.empty()) low("quick rules: stage " + std::to_string(stage_ + 1) + " keeps every one", kOk);
        for (const auto& l : quick_.lines) low(l, kBad);
        if (full_.done) {
            const bool stale = full_.serial != serial_;
            low(std::string("full check") + (stale ? " (of an earlier edit; C again)" : "") + ":",
                stale ? kDim : kText);
            for (size_t i = 1; i < full_.lines.size(); ++i) {
                const std::string& l = full_.lines[i];
                const bool figure = l.find("fairness:") != std::string::npos;
                if (figure) continue;  // shown above the picture
                low(l, stale ? kDim : kBad);
            }
            if (full_.lines.size() <= 1 || full_.lines[0].find(" ok") != std::string::npos)
                low("every rule holds for this level", stale ? kDim : kOk);
        }
    }
    return v;
}

// --- registration --------------------------------------------------------------------------

void RegisterEditorComponents() { eng::ComponentRegistry::Register<LevelEditor>("LevelEditor"); }

// Only registers a builder; the work is done when the scene is built. The level number is captured
// by value, so it is still there by then.
void RegisterEditorScene(int level) {
    eng::SceneManager::Register(kSceneName, [level](eng::Scene& scene) {
        std::string why;
        nlohmann::json roots = MainSceneErasingObjects(why);
        if (roots.is_null()) {
            eng::Log::Error("level editor: ", why);
            return;
        }
        // The editor joins the main scene's erasing objects as one more root, so its "controller"
        // field can name one of them, "Erasing".
        roots.push_back({{"name", "LevelEditor"},
                         {"components",
                          {{{"type", "LevelEditor"},
                            {"level", level},
                            {"controller", "Erasing"},
                            {"eraserPool", "erase/eraser_pool.json"}}}}});
        auto tpl = eng::Template::FromJson(std::move(roots), "scenes/main.json");
        if (tpl) tpl->InstantiateAll(&scene);
    });
}

LevelEditor* LiveEditor() { return eng::FindObjectOfType<LevelEditor>(); }

// Reads the source directory's path from the content directory's ".source" file and joins
// contentPath to it. Trailing line ends and spaces are cut off first, since they would become part
// of the path. An empty result, for no such note or no such file, makes Open edit the built copy.
std::string SourceOf(const std::string& contentPath) {
    namespace fs = std::filesystem;
    std::string dir;
    if (!ReadWholeFile((fs::path(eng::Assets::ContentDir()) / ".source").string(), dir)) return "";
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r' || dir.back() == ' ')) dir.pop_back();
    std::error_code ec;
    const fs::path file = fs::path(dir) / contentPath;
    return fs::is_regular_file(file, ec) ? file.string() : "";
}

}  // namespace scr
