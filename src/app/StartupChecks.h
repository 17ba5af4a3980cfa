// StartupChecks: every path the command line names is checked before the first frame.
// A run that could not log, find its content, save the player's progress or write its
// screenshot stops at once with one line naming the path and the reason (exit 2),
// instead of failing after the whole run or playing on without saving.
//
//     if (!scr::CheckPaths(options)) return 2;   // may fill in options.contentDir
// Order: --log first (so the other lines reach the file too), then the content folder,
// the data folder and its store, the screenshot. Probes leave no file behind; the log
// file is then made by the log itself (mode 0600).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/CommandLine.h"

namespace scr {

bool CheckPaths(eng::CommandLineOptions& options);

// The folders searched for content when --content-dir is not given: the build's own,
// then the build folder around the binary, then beside it.
std::vector<std::string> ContentDirCandidates();

}  // namespace scr
