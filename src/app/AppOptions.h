// The game's command line: the engine's options (eng::CommandLineOptions) and the game's
// own, read in one place at start-up.
//
//     const scr::AppCommandLine cl = scr::ParseCommandLine(argc, argv);
//     if (!cl.ok) { print cl.message; exit 2; }
//     if (cl.options.engine.help) { print scr::Usage(); exit 0; }
// The game's own options: --autoplay N (the built-in player plays N levels), --check-levels
// (prove every level, print a report, exit) and --due-reminders (show the reminders that
// are due, then exit). They are listed in --help among the engine's, where they always were.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/CommandLine.h"

namespace scr {

inline constexpr const char* kProgramName = "scrubla";
inline constexpr const char* kWindowTitle = "Scrubla";

struct AppOptions {
    eng::CommandLineOptions engine;
    int autoplay = -1;  // levels for the built-in player; -1: off
    bool checkLevels = false;
    bool dueReminders = false;
    std::string checkFile;     // --check-file: one level file (content path) for --check-levels
    std::string findingsFile;  // --findings: that level's findings as JSON
    int edit = 0;              // --edit N: the level editor on designed level N
    bool watch = false;        // --watch: reload what changes on disk while playing
    std::string newLevel;      // --new-level NAME: scaffold a level from NAME_*.svg
    std::string description;   // --description TEXT: its English description
};

struct AppCommandLine {
    bool ok = true;
    std::string message;  // the error when !ok
    AppOptions options;
};

AppCommandLine ParseCommandLine(int argc, const char* const* argv);
AppCommandLine ParseCommandLine(const std::vector<std::string>& args);  // without the program name
std::string Usage();

}  // namespace scr
