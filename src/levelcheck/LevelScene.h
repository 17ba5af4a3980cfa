// LevelScene: one level template played alone, on the game's own erasing setup (camera,
// eraser, erasing controller, detection registry and mask pool, the very objects of the
// main scene file), stage after stage, without HUD, sound or services.
//
// Every content/levels/level_*.json is a scene of its file stem:
//     scrubla --scene level_05                 # play it with the mouse
//     scrubla --headless --scene level_05 --autoplay 1 --record solve.strokes
// With --autoplay the built-in player solves every stage and prints one line. The level
// checker drives the same scene with a script of its own (LevelPlay::check).
// Traps: the level must keep to the main camera's view (orthographic size 4.8); the
// eraser's skin is the pool's first, as a new player has it.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "erase/EraseAutoplayer.h"
#include "erase/EraserProperty.h"
#include "erase/ErasingController.h"
#include "game/LevelController.h"
#include "levelcheck/Fairness.h"

namespace scr {

// How one skin fared on a stage.
struct SkinRun {
    std::string id;
    float radius = 0;
    bool across = false, down = false;  // a person's scrub won that way
    bool downTried = false;             // down is tried when across lost, and by the first skin
    std::string acrossWhy, downWhy;     // else what went wrong ("touches keep-point (x, y)")
    bool planned = false;               // the planned stroke won
    std::string plannedWhy;
};

// What the checker asks of one stage and what came of it.
struct StageCheck {
    bool hasInvalidPoints = false;
    bool trick = false;
    bool moving = false;                      // its points move; checked over their loop
    int loopFrames = 0;                       // that loop (0: none found within the watch)
    std::vector<std::string> pointProblems;   // rules the points and the picture break
    std::vector<std::string> carelessPassed;  // careless strokes that completed the stage
    std::vector<SkinRun> skins;
    fairness::ClearanceFigures clearance;
    float rMax = 0;
    // For drawing the findings on the picture: the clearances that break the rule (at the
    // first phase that breaks it), the first skin's planned stroke and its scrub paths.
    std::vector<fairness::ClearanceFault> faults;
    std::vector<eng::Vec2> plannedPath, scrubAcross, scrubDown;
    bool solved = false;
    std::string reason;  // why the planned stroke did not solve it
};

class LevelPlay : public eng::Component {
public:
    std::string levelTemplate;  // content path of the level
    eng::Ref<ErasingController> controller;
    std::shared_ptr<EraserPropertyPool> eraserPool;
    // 0: a player plays; >0: the built-in player solves every stage (the command line's
    // --autoplay when set).
    int autoplay = 0;
    // Checker mode: each stage's points and picture are judged (levelcheck/StageRules.h,
    // levelcheck/Fairness.h) and, with every skin of the pool, it gets the careless
    // strokes, a person's scrub across and down, and the planned stroke (each win put
    // back as the stage began); the pool's first skin plays last and leaves it solved.
    bool check = false;
    // Autoplay prints its line and quits the game at the end (tools that drive the scene
    // themselves turn it off).
    bool report = true;

    // Filled as the level runs.
    bool loaded = false;
    bool finished = false;  // every stage complete, or a stage could not be solved
    std::string error;      // why the level could not be played at all
    std::vector<StageCheck> stages;
    int stagesCompleted = 0;  // stages whose picture has moved on to the next state
    LevelController* level() const { return level_; }

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine Run();
    eng::Routine PlayStage(int index);
    eng::Routine CheckStage(int index);
    eng::Routine Stroke(std::function<bool(EraseAutoplayer&)> start);
    eng::Routine Restore(int index);
    std::vector<PointGroup> registered_;  // the stage's groups as it began
    void Report();
    LevelController* level_ = nullptr;
    int stageIndex_ = 0;
    long startFrame_ = 0;
    bool stageDone_ = false;
    bool strokeDone_ = false;
    EraseAutoplayer::Result strokeResult_;
};

// The main scene file's Main Camera, Detect, Eraser and Erasing nodes (null, `why` set,
// when it lacks one).
nlohmann::json MainSceneErasingObjects(std::string& why);
// Builds the level scene into `scene`; false (one error line) when the main scene's
// erasing objects or the level cannot be made.
bool BuildLevelScene(eng::Scene& scene, const std::string& levelTemplate, bool check = false);
// Registers level_NN for every levels/level_NN.json of the content folder.
void RegisterLevelScenes();
void RegisterLevelPlayComponent();

}  // namespace scr
