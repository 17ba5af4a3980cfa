// LevelController: the root component of every level template. A level is one or more
// stages played in order; each stage names the erasable layers the player must clear.
//
//     { "name": "Level_03", "components": [ { "type": "LevelController",
//         "description": "Let the sun out", "designId": 3,
//         "stages": [ { "rendererMasks": ["Level_03/Cloud"], "hintMasks": ["Level_03/Cloud"],
//                       "objectDisabled": "Level_03/Sun_Hidden", "objectEnabled": "Level_03/Sun_Shown" } ] } ],
//       "children": [ ... ] }
// The game controller instantiates the template, hands GetStage(i).rendererMasks to the
// erasing engine, and calls GetStage(i).OnCompleted() when the stroke solves it, which
// swaps the picture to its next state.
// Traps: GetStage does not check its index (callers stay below StageCount()). A template
// without stages cannot be played; Problem() says why, and the game refuses to start it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "erase/RendererMask.h"

namespace scr {

class LevelController : public eng::Component {
public:
    struct Stage {
        std::vector<eng::Ref<RendererMask>> rendererMasks;
        std::vector<eng::Ref<RendererMask>> hintMasks;
        eng::Ref<eng::GameObject> objectDisabled;
        eng::Ref<eng::GameObject> objectEnabled;
        // An announced trick stage: the obvious target is the wrong one, so a plain scrub
        // of what looks erasable is meant to lose (the level checker spares it that test).
        bool trick = false;

        void OnCompleted();
        void Reflect(eng::FieldVisitor& f);
    };

    std::string description = "No description ?";
    int designId = 0;
    std::vector<Stage> stages = std::vector<Stage>(1);

    Stage& GetStage(int idx) { return stages[size_t(idx)]; }
    int StageCount() const { return int(stages.size()); }
    // Empty when the level can be played; otherwise what is wrong with it: no stage, a
    // stage without layers, or one whose detection points give nothing to erase or more
    // than a stage may hold (read from the instantiated level, before it is played).
    std::string Problem() const;

    void Reflect(eng::FieldVisitor& f) override;

private:
    std::string PointsProblem() const;
};

}  // namespace scr
