// CommandLine: the game's options, read in one place at start-up.
//
//     auto r = eng::CommandLine::Parse(argc, argv);
//     if (!r.ok) { print r.message; exit 2; }      // unknown or malformed option
//     if (r.options.help) { print eng::CommandLine::Usage(); exit 0; }
//     eng::CommandLine::SetCurrent(r.options);     // others read it: CommandLine::Current()
// Values follow their option ("--frames 10") or an equals sign ("--frames=10"); a repeated
// option keeps its last value. Everything else about an option (does the scene exist, can
// the screenshot be written) is checked by the game at start-up, before its first frame.
// --safe-area simulates a notch: "TOP,BOTTOM,LEFT,RIGHT" pixel insets (engine/system/Screen.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/Screen.h"

namespace eng {

struct CommandLineOptions {
    bool help = false;
    std::string dataDir;      // empty: the default data folder
    std::string scene;        // empty: the app's default scene
    int frames = -1;          // -1: until quit
    bool headless = false;
    std::string screenshot;   // a .png path, written after the last frame
    int autoplay = -1;        // levels for the built-in player; -1: off
    std::optional<SafeAreaInsets> safeArea;
    std::string contentDir;   // the build's content folder unless given
    std::optional<uint64_t> seed;
    std::string logFile;
    bool version = false;
    std::string recordFile;   // pointer events, frame by frame, for --replay
    std::string replayFile;
    std::string dumpTargetsDir;  // every live render target as PNG after the last frame
    bool fpsOverlay = false;     // start with the frame-rate label shown (F3 toggles it)
    bool checkLevels = false;    // prove every level by machine, print a report, exit
    bool dueReminders = false;  // show the reminders that are due, then exit
};

struct CommandLineResult {
    bool ok = true;
    std::string message;  // the error when !ok
    CommandLineOptions options;
};

namespace CommandLine {
CommandLineResult Parse(int argc, const char* const* argv);
CommandLineResult Parse(const std::vector<std::string>& args);  // without the program name
std::string Usage();
// The first content folder found (engine/platform/ContentDir.h); "" when none is.
std::string DefaultContentDir();
// The options the running game was started with (defaults until SetCurrent).
const CommandLineOptions& Current();
void SetCurrent(const CommandLineOptions& options);
}  // namespace CommandLine

}  // namespace eng
