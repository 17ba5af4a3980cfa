// RunGame: the whole life of the game process after the command line is read:
// start-up, the main loop, and an orderly quit. Returns the process exit code
// (0 done, 1 the game could not run, 2 a bad option value such as an unknown scene).
#pragma once

#include "app/AppOptions.h"
#include "engine/platform/CommandLine.h"

namespace scr {
int RunGame(const AppOptions& options);
// --check-levels: the level checker over the content folder, headless; 0 when every
// level passed, 1 when one failed, 2 when the content folder is missing.
int RunLevelCheck(const AppOptions& options);
// --new-level NAME: the level scaffold (editor/NewLevel.h).
int RunNewLevel(const AppOptions& options);
}  // namespace scr
