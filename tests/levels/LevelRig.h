// LevelRig: the erasing part of the main scene (camera, point registry, eraser, erasing
// controller, pointer input) with one shipped level template instantiated into it, so a
// test can play its stages through the real pointer path.
//
//     LevelRig rig;  rig.SetUp();
//     LevelController* lc = rig.Open(7);          // designed level 7, from the catalogue
//     rig.StartStage(0);
//     bool done = rig.PlayPlanned();                // the autoplayer's stroke
//     bool ok = rig.PlayStroke({{-2, 0}, {2, 0}});  // any polyline, in world units
// Traps: Open() reads the built content folder, so the content target must be built;
// frames are 1/15 s long, so the eraser reaches each waypoint within one frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Types.h"
#include "erase/ErasingController.h"
#include "erase/StrokePlanner.h"
#include "game/LevelCatalogue.h"
#include "game/LevelController.h"
#include "levelcheck/StageRules.h"

namespace leveltest {

// Where a level picture may draw and the eraser may go (world units).
using scr::stagerules::kPictureArea;

class LevelRig {
public:
    void SetUp();
    void TearDown();

    std::shared_ptr<scr::LevelIndexData> index;
    scr::ErasingController* ctrl = nullptr;
    scr::LevelController* level = nullptr;
    int judged = 0, failures = 0;

    // Instantiates designed level `designed`; null (and a test failure) when it cannot.
    scr::LevelController* Open(int designed);
    void StartStage(int stage);
    // The registry's points of the moment, as the autoplayer sees them.
    scr::StrokeProblem Problem() const;
    // Press at the first point, drag through the rest, release at the last; true when
    // the controller judged the stage complete.
    bool PlayStroke(const std::vector<eng::Vec2>& path);
    bool PlayPlanned(std::string* reason = nullptr);
    void Step(int frames = 1);
    // Draws the frame and writes it as a PNG (for contact sheets).
    void Shoot(const std::string& file);

private:
    eng::GameObject* holder_ = nullptr;
};

}  // namespace leveltest
