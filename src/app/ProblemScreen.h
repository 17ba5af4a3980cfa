// ProblemScreen: the one line that says why the game cannot play, over everything else, so
// a start with broken content does not leave the player before an empty picture.
//
//     scr::ShowProblemScreen("levels/level_index.json: subIndices[3] is -1 (level 4); no level can start");
// Takes no input; the app then stops with exit code 2.
#pragma once

#include <string>

namespace scr {

void ShowProblemScreen(const std::string& line);

}  // namespace scr
