// StageRules: what makes a stage well made, as the level checker and the level tests
// judge it. A stage's points, read from the registry at its start (StrokeProblem), must:
//   - give something to erase and something to keep (else scrubbing everything wins);
//   - lie inside the picture area, valid ones on a visible texel of a layer to erase;
//   - defeat every straight swipe across the picture that passes over all valid points.
// Played through the pointer path, the straight swipe through the valid points and a
// scrub of the whole picture must then be undone.
//     for (auto& why : scr::stagerules::PointProblems(problem, stage)) report(why);
#pragma once

#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "erase/RendererMask.h"
#include "erase/StrokePlanner.h"
#include "game/LevelController.h"

namespace scr::stagerules {

// Where a level picture may draw and the eraser may go (world units).
inline const eng::Rect kPictureArea{-2.6f, -3.2f, 5.2f, 6.0f};

eng::Rect BoundsOf(const std::vector<eng::Vec2>& points);
// A player who swipes straight across the picture through the middle of what must go.
std::vector<eng::Vec2> StraightSwipe(const eng::Rect& validBounds);
// Every straight swipe across the whole picture, every 3 degrees, that passes over all
// the valid points.
std::vector<std::vector<eng::Vec2>> SwipesOverAllValid(const StrokeProblem& problem);
// A player who scrubs the whole picture, row by row.
std::vector<eng::Vec2> ZigZag();
// True when `world` falls on a visible texel of one of the masked sprites.
bool OnLayer(const std::vector<eng::Ref<RendererMask>>& masks, eng::Vec2 world);
// Hint masks that are not among the stage's rendererMasks, or listed twice.
std::vector<std::string> HintMaskProblems(const LevelController::Stage& stage);
// What is wrong with the stage's points as they stand, before any stroke.
std::vector<std::string> PointProblems(const StrokeProblem& problem, const LevelController::Stage& stage);

}  // namespace scr::stagerules
