/*
 * Plays a level on the main scene's own erasing objects and, in check mode, judges its stages.
 * BuildLevelScene puts a LevelPlay component beside those objects; its Start readies the
 * controller and begins Run, which makes the level's template and takes the stages in order. A
 * stage is finished by hand, by a planned stroke, or by CheckStage, which tries many strokes and
 * fills the stage's StageCheck. Strokes hand back their outcome through the shared strokeDone_ and
 * strokeResult_, so they must run one at a time. An unsolved stage ends the run, and Report closes
 * it.
 */
#include "levelcheck/LevelScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "levelcheck/SkinReach.h"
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
    // A count set on the component wins over the requested one. From here on, 0 or less means a
    // person plays, unless check is set.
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

// Stops at the first error or unsolved stage, and every way out sets finished and calls Report. An
// entry is added to stages as a stage begins, so after an early stop the list's length is the
// number of the stage that stopped it, which Report prints.
eng::Routine LevelPlay::Run() {
    co_await eng::NextFrame{};  // the controller takes the camera matrix on its first frame
    // Taken after the first wait, so the frame count in Report leaves that frame out.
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
        // Added before PlayStage, which keeps a reference to this entry across its waits; the
        // reference holds because the vector grows nowhere else in the loop.
        stages.emplace_back();
        // Cleared before StartStage, so that a completion signalled from then on is not wiped out.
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

// Picks one of three ways to play: check comes first, whatever autoplay says, then the planned
// stroke when autoplay is positive, else waiting for the player. Run reads the answer from solved,
// and reason says why a stage was not solved.
eng::Routine LevelPlay::PlayStage(int index) {
    StageCheck& stage = stages[static_cast<size_t>(index)];
    if (!check && autoplay <= 0) {
        eng::WaitUntil solvedByHand{[this] { return stageDone_; }};
        co_await solvedByHand;
        stage.solved = true;
        co_return;
    }
    if (check) {
        co_await CheckStage(index);
        co_return;
    }
    auto* bot = gameObject()->GetComponent<EraseAutoplayer>();
    if (!bot) bot = gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = controller;
    bot->releaseOnceFailed = false;
    auto done = [this](const EraseAutoplayer::Result& r) {
        strokeDone_ = true;
        strokeResult_ = r;
    };
    // Cleared before Play, so that a callback arriving while Play is still running counts. When
    // Play returns false there is nothing to wait for.
    strokeDone_ = false;
    eng::WaitUntil plannedOver{[this] { return strokeDone_; }};
    if (bot->Play(done)) co_await plannedOver;
    stage.solved = strokeResult_.completed;
    if (autoplay > 0 && report) eng::Autoplay::Progress();
    if (!stage.solved)
        stage.reason = !strokeResult_.planned ? "no stroke solves it: " + strokeResult_.reason
                                              : "the planned stroke did not complete it";
}

// Runs one stroke begun by `start` and returns when its callback has set strokeDone_. `start`
// returns false when no stroke began; then the freshly reset strokeResult_ stands. Callers'
// lambdas may capture their locals by reference, because the caller stays suspended in its
// co_await until this routine ends.
eng::Routine LevelPlay::Stroke(std::function<bool(EraseAutoplayer&)> start) {
    auto* bot = gameObject()->GetComponent<EraseAutoplayer>();
    if (!bot) bot = gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = controller;
    strokeDone_ = false;
    strokeResult_ = {};
    // Each wait is a named local of its own: g++ 12 mishandles temporaries with captures
    // in a co_await inside a loop, and a wait gives its predicate away.
    eng::WaitUntil over{[this] { return strokeDone_; }};
    if (start(*bot)) co_await over;
}

// Gives the next stroke an untouched stage: the point groups saved in registered_ go back, the
// points are reset and the stage starts again with the same masks. CheckStage must have filled
// registered_ first.
eng::Routine LevelPlay::Restore(int index) {
    if (PointDetectManager* registry = PointDetectManager::Current()) {
        registry->pointGroups = registered_;
        registry->ResetPoints();
    }
    controller->StartStage(level_->GetStage(index).rendererMasks);
    co_await eng::NextFrame{};
}

namespace {

// An empty text means the stroke completed the stage, and CheckStage relies on that to tell a win
// from a loss. A touched keep-point is named before a missed valid point when both happened.
std::string Outcome(const EraseAutoplayer::Result& r) {
    if (r.completed) return "";
    if (r.touchedInvalid) return "touches keep-point " + fairness::At(r.touched);
    if (r.missedValid) return "misses valid point " + fairness::At(r.missed);
    return r.reason.empty() ? "does not complete it" : r.reason;
}

// Counts 60 frames to the second, the step the finger samples use too: 90 frames give "1.50 s".
std::string Seconds(int frames) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.2f s", double(frames) / 60.0);
    return buf;
}

}  // namespace

// Works in three parts: rules on masks and points, then the picture at phases of the points' loop,
// then strokes with every chosen skin. The first two add to pointProblems without stopping, so one
// run lists as much as it can. Only the planned stroke of the last skin decides solved, and so
// whether Run goes on to the next stage.
eng::Routine LevelPlay::CheckStage(int index) {
    StageCheck& st = stages[static_cast<size_t>(index)];
    const LevelController::Stage& stage = level_->GetStage(index);
    st.trick = stage.trick;
    PointDetectManager* registry = PointDetectManager::Current();
    if (!registry || !controller->brushController || !controller->camera) {
        st.reason = "the level scene has no detection registry, eraser or camera";
        co_return;
    }
    // Copied before any stroke is played, since Restore puts this copy back ahead of each one.
    registered_ = registry->pointGroups;
    const eng::Rect screen = controller->camera->WorldRect();
    std::vector<std::shared_ptr<EraserProperty>> skins;
    if (eraserPool)
        for (const auto& skin : eraserPool->eraserProperties)
            if (skin) skins.push_back(skin);
    if (skins.empty()) {
        st.reason = "the eraser pool has no skin";
        co_return;
    }
    for (const auto& skin : skins) st.rMax = std::max(st.rMax, skin->detectPointRadius);
    // SCRUBLA_CHECK_SKINS=id,id plays only those skins (the sanitizer build's quicker run);
    // the first skin always plays, and r_max stays the whole pool's.
    if (const char* only = std::getenv("SCRUBLA_CHECK_SKINS"); only && *only) {
        // Commas at both ends make whole ids match: "a,bc" becomes ",a,bc,", in which ",b," is not
        // found. Spaces are not trimmed, so "a, bc" would not select bc.
        const std::string list = std::string(",") + only + ",";
        std::vector<std::shared_ptr<EraserProperty>> kept{skins.front()};
        for (size_t i = 1; i < skins.size(); ++i)
            if (list.find("," + skins[i]->id + ",") != std::string::npos) kept.push_back(skins[i]);
        skins = kept;
    }
    // The pool's first skin (a new player's) plays last, so it leaves the stage solved.
    std::rotate(skins.begin(), skins.begin() + 1, skins.end());

    // Hint masks: each one of the stage's layers, none twice.
    for (auto& p : stagerules::HintMaskProblems(stage)) st.pointProblems.push_back(std::move(p));

    // After the rotation skins.back() is the pool's first skin: A, B, C have become B, C, A. Code
    // below that uses back() or tests j + 1 == skins.size() means that skin.
    const StrokeProblem first = StrokeProblem::FromRegistry(*registry, skins.back()->detectPointRadius, screen);
    st.hasInvalidPoints = !first.invalidPoints.empty();
    // No straight swipe may win with the widest skin either.
    StrokeProblem widest = first;
    widest.radius = st.rMax;
    for (auto& p : stagerules::PointProblems(widest, stage)) st.pointProblems.push_back(std::move(p));

    // Points on an animated object: watch their loop, then judge the picture at phases
    // spread over it.
    bool anyMoving = false;
    // A group counts as moving only when it is not marked static and has a transform to follow.
    for (const PointGroup& g : registry->pointGroups) anyMoving = anyMoving || (!g.isStatic && g.transform);
    LoopFinder watch;
    if (anyMoving)
        for (int f = 0; f < EraseAutoplayer::kMaxWatchFrames; ++f) {
            // The watch ends at the first of three things: a period is found, nothing has moved
            // after kStillFrames samples, or kMaxWatchFrames samples are taken.
            if (watch.Add(MovingPointPositions(*registry)) > 0) break;
            if (!watch.moved() && f + 1 >= EraseAutoplayer::kStillFrames) break;
            co_await eng::NextFrame{};
        }
    st.moving = watch.moved();
    st.loopFrames = watch.period();
    // When the points moved but no period was found, the whole watched stretch stands in for the
    // loop. 0 means still points, and switches off the waits further down.
    const int loop = st.moving ? (st.loopFrames > 0 ? st.loopFrames : int(watch.frames().size())) : 0;
    const int phases = st.moving ? 12 : 1;
    // The target is the part the hint names (its hint masks); the stage's other erasable
    // layers are decoys the eraser visibly changes, so keep-points may sit on them.
    const auto& target = stage.hintMasks.empty() ? stage.rendererMasks : stage.hintMasks;
    fairness::TargetImage seen;  // everywhere the target shows over the loop
    bool clearanceBroken = false;
    for (int k = 0; k < phases; ++k) {
        // The first phase is judged at once and the later ones a whole number of frames apart: a
        // loop of 100 frames gives steps of 100 / 12 = 8, so phases at 0, 8, 16 up to 88.
        for (int f = 0; k > 0 && f < loop / phases; ++f) co_await eng::NextFrame{};
        const fairness::TargetImage now = fairness::RenderVisibleTarget(target);
        // Gathered in every phase, even after one has broken the rules, because the person's
        // scrubs below are laid over everything seen here. That is why the `continue` comes after
        // this and not before.
        seen.Add(now);
        const StrokeProblem here = StrokeProblem::FromRegistry(*registry, first.radius, screen);
        std::vector<fairness::ClearanceFault> faults;
        const auto lines =
            fairness::ClearanceProblems(now, here.validPoints, here.invalidPoints, st.rMax, &st.clearance, &faults);
        if (clearanceBroken) continue;  // the first phase that breaks the rules is reported
        st.faults = std::move(faults);
        // With a loop of 120 frames, a fault in phase k = 3 falls on frame 3 x 10 = 30 and reads
        // "at 0.50 s of its 2.00 s loop".
        for (const auto& line : lines)
            st.pointProblems.push_back(
                line + (st.moving ? " at " + Seconds(k * (loop / phases)) + " of its " + Seconds(loop) + " loop" : ""));
        clearanceBroken = !lines.empty();
    }

    if (const char* dir = std::getenv("SCRUBLA_CHECK_SHOTS"); dir && *dir) {
        char name[96];
        // The first stage of levels/level_05.json gives "/level_05_stage_1.png"; the slash joins
        // it to the folder. A name too long for the buffer is cut short.
        std::snprintf(name, sizeof name, "/%s_stage_%d.png",
                      std::filesystem::path(levelTemplate).stem().string().c_str(), index + 1);
        fairness::SaveSeen(seen, first.validPoints, first.invalidPoints,
                           fairness::PersonScrub(seen, skins.back()->detectPointRadius, true, screen), st.rMax,
                           dir + std::string(name));
    }
    // Ids of the skins that won, by careless stroke; the index matches carelessNames and the
    // careless array in the loop.
    std::vector<std::string> carelessWins[2];
    const char* const carelessNames[2] = {"a straight swipe through the valid points", "a scrub of the whole picture"};
    for (size_t j = 0; j < skins.size(); ++j) {
        const auto& skin = skins[j];
        controller->brushController->SetProperty(skin);
        SkinRun run;
        run.id = skin->id;
        run.radius = skin->detectPointRadius;
        const StrokeProblem problem = StrokeProblem::FromRegistry(*registry, run.radius, screen);
        // Careless strokes are expected to fail by touching invalid points, so a stage with none
        // is not asked. The swipe also needs valid points to take its bounds from.
        if (st.hasInvalidPoints && !problem.validPoints.empty()) {
            const std::vector<eng::Vec2> careless[2] = {
                stagerules::StraightSwipe(stagerules::BoundsOf(problem.validPoints)), stagerules::ZigZag()};
            for (int c = 0; c < 2; ++c) {
                co_await Restore(index);
                co_await Stroke([&](EraseAutoplayer& bot) {
                    bot.releaseOnceFailed = true;
                    return bot.PlayPath(careless[c], [this](const EraseAutoplayer::Result& r) {
                        strokeDone_ = true;
                        strokeResult_ = r;
                    });
                });
                if (strokeResult_.completed) carelessWins[c].push_back(skin->id);
            }
        }
        // A skin that wins across need not try down, but the first skin tries both ways.
        if (!st.trick)
            for (int dir = 0; dir < 2; ++dir) {
                const bool across = dir == 0;
                if (!across && run.across && j + 1 < skins.size()) break;
                if (!across) run.downTried = true;
                const std::vector<eng::Vec2> scrub = fairness::PersonScrub(seen, run.radius, across, screen);
                // Of all the skins' scrubs, just those of the pool's first skin are kept in the
                // stage's findings.
                if (j + 1 == skins.size()) (across ? st.scrubAcross : st.scrubDown) = scrub;
                std::string why = "finds nothing to scrub";
                if (!scrub.empty()) {
                    co_await Restore(index);
                    co_await Stroke([&](EraseAutoplayer& bot) {
                        bot.releaseOnceFailed = true;
                        // Sampled at a finger's speed, one sample per 1/60 s, unlike the careless
                        // strokes, which go to PlayPath as bare paths.
                        return bot.PlayFinger(FingerSamples(scrub, kFingerSpeed, 1.0f / 60.0f),
                                              [this](const EraseAutoplayer::Result& r) {
                                                  strokeDone_ = true;
                                                  strokeResult_ = r;
                                              });
                    });
                    why = Outcome(strokeResult_);
                }
                (across ? run.across : run.down) = why.empty();
                if (scrub.empty()) break;
                (across ? run.acrossWhy : run.downWhy) = why;
            }
        // Undoes the last scrub so that the planner starts from the full stage. With a loop of 120
        // frames and 4 skins, the waits that follow are 0, 30, 60 and 90 frames. Nothing is
        // restored after the planned stroke, which is what leaves the stage solved for Run.
        co_await Restore(index);
        // Moving points: each skin starts its stroke at another phase of their loop.
        for (int f = 0; loop > 0 && f < int(j) * loop / int(skins.size()); ++f) co_await eng::NextFrame{};
        co_await Stroke([&](EraseAutoplayer& bot) {
            bot.releaseOnceFailed = false;
            return bot.Play([this](const EraseAutoplayer::Result& r) {
                strokeDone_ = true;
                strokeResult_ = r;
            });
        });
        run.planned = strokeResult_.completed;
        if (j + 1 == skins.size()) st.plannedPath = strokeResult_.path;
        if (!run.planned)
            run.plannedWhy = !strokeResult_.planned
                                 ? "no stroke solves it with " + skin->id + ": " + strokeResult_.reason
                                 : "the planned stroke did not complete it with " + skin->id + " (it " +
                                       Outcome(strokeResult_) + ")";
        // Kept in playing order, so st.skins.back() is the pool's first skin too.
        st.skins.push_back(run);
    }
    for (int c = 0; c < 2; ++c)
        if (!carelessWins[c].empty()) {
            // Joins the ids so that a careless stroke gives one problem line, however many skins
            // won with it.
            std::string who;
            for (const auto& id : carelessWins[c]) who += (who.empty() ? "" : ", ") + id;
            st.carelessPassed.push_back(std::string(carelessNames[c]) +
                                        " solved it; its invalid points must stop careless strokes (with " + who + ")");
        }
    // Winning in one direction is enough for a skin; it is reported when both flags are still
    // false.
    if (!st.trick)
        for (const SkinRun& run : st.skins)
            if (!run.across && !run.down) {
                char r[16];
                std::snprintf(r, sizeof r, "%.2f", run.radius);
                st.pointProblems.push_back("a person's scrub loses with " + run.id + " (radius " + r + "): across it " +
                                           run.acrossWhy + "; down it " + run.downWhy);
            }
    // The last run is left out because its failure goes into st.reason below, and would otherwise
    // be told twice.
    for (const SkinRun& run : st.skins)
        if (!run.planned && run.id != st.skins.back().id) st.pointProblems.push_back(run.plannedWhy);
    // The last run is the first skin's, whose stroke leaves the stage solved.
    st.solved = st.skins.back().planned;
    if (!st.solved) st.reason = st.skins.back().plannedWhy;
}

// Called once at each end of the run. In check mode it stays silent, without autoplay it logs an
// error if there is one, and with autoplay it prints one result line and passes the verdict to
// Autoplay::Finish.
void LevelPlay::Report() {
    if (check || autoplay <= 0 || !report) {
        // The checker reports its own findings; a player or tool gets the line.
        if (!check && !error.empty()) eng::Log::Error(levelTemplate, ": ", error);
        return;
    }
    const long frames = eng::Engine::Get().frame() - startFrame_;
    // The count is compared as well, so a level with no stages, or one that stopped partway, is
    // not complete.
    const bool complete = error.empty() && !stages.empty() && stages.back().solved &&
                          static_cast<int>(stages.size()) == (level_ ? level_->StageCount() : 0);
    std::string why = error;
    if (why.empty() && !stages.empty() && !stages.back().solved)
        why = "stage " + std::to_string(stages.size()) + ": " + stages.back().reason;
    std::printf("autoplay %s: %s, %zu stages, %ld frames%s%s\n", levelTemplate.c_str(),
                complete ? "level complete" : "level NOT complete", stages.size(), frames, why.empty() ? "" : ", ",
                why.c_str());
    // Flushed first, so the line is out whatever Finish goes on to do.
    std::fflush(stdout);
    eng::Autoplay::Finish(complete);
}

// These names are the keys BuildLevelScene writes into the component's JSON, so a rename must be
// made in both places. It does not write autoplay, which therefore keeps its default and can be
// filled in by Start.
void LevelPlay::Reflect(eng::FieldVisitor& f) {
    f.Field("levelTemplate", levelTemplate);
    f.Field("controller", controller);
    f.Field("eraserPool", eraserPool);
    f.Field("autoplay", autoplay);
    f.Field("check", check);
}

// Returns copies of the main scene's root objects named in kErasingObjects, or a null value with
// the reason in `why`. Only the top level of the document is searched, so these objects must stay
// roots there.
nlohmann::json MainSceneErasingObjects(std::string& why) {
    auto main = eng::Assets::Load<eng::Template>(kMainSceneFile);
    if (!main || !main->document().is_array()) {
        why = std::string(kMainSceneFile) + " is not a scene file";
        return nullptr;
    }
    // An array of its own: BuildLevelScene adds to it, and the loaded main scene's document must
    // not change with it.
    nlohmann::json roots = nlohmann::json::array();
    for (const auto& node : main->document())
        for (const char* name : kErasingObjects)
            if (node.is_object() && node.value("name", "") == name) roots.push_back(node);
    if (roots.size() != std::size(kErasingObjects)) {
        why = std::string(kMainSceneFile) + " lacks one of Main Camera, Detect, Eraser, Erasing";
        return nullptr;
    }
    return roots;
}

// Builds one scene out of the erasing objects plus a LevelPlay object that names the level to
// play. Returns false when the main scene's objects cannot be had or the scene cannot be made; the
// level's own template is loaded later, in Run, so a bad level shows up there.
bool BuildLevelScene(eng::Scene& scene, const std::string& levelTemplate, bool check) {
    std::string why;
    nlohmann::json roots = MainSceneErasingObjects(why);
    if (roots.is_null()) {
        eng::Log::Error("level scene: ", why);
        return false;
    }
    // "Erasing" names one of the roots copied above, so renaming that object in the main scene
    // means changing it here and in kErasingObjects.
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

// Has to run before BuildLevelScene makes its template, which asks for the component by this same
// text.
void RegisterLevelPlayComponent() { eng::ComponentRegistry::Register<LevelPlay>("LevelPlay"); }

// Makes each level file a scene of its own under the file's stem, so levels/level_05.json becomes
// the scene "level_05". The level is built only when that scene is made, not here.
void RegisterLevelScenes() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(eng::Assets::ContentDir()) / "levels";
    std::vector<std::string> stems;
    // With the error code given, a folder that cannot be opened yields an empty range instead of
    // an exception, and no scene is registered.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && stem.rfind("level_", 0) == 0 && stem != "level_index")
            stems.push_back(stem);
    }
    // Directory order is unspecified; sorting makes the order of registration the same everywhere.
    std::sort(stems.begin(), stems.end());
    for (const std::string& stem : stems) {
        // Names already taken are left alone, so calling this again adds just the new files.
        if (eng::SceneManager::IsRegistered(stem)) continue;
        const std::string path = "levels/" + stem + ".json";
        // The path is captured by value because the callback outlives this loop. `check` is left
        // at its default.
        eng::SceneManager::Register(stem, [path](eng::Scene& s) { BuildLevelScene(s, path); });
    }
}

}  // namespace scr
