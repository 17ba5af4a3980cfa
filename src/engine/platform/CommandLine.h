// CommandLine: the options every program on the engine understands, read in one place at
// start-up, and the options an app adds to them.
//
//     int levels = -1;
//     std::vector<eng::CommandLineOption> mine = {{"--levels", true, "N", "play N levels", "--frames",
//         [&](const std::string& v) { return eng::CommandLine::PositiveInt(v, levels, "a count"); }}};
//     auto r = eng::CommandLine::Parse(argc, argv, mine);
//     if (!r.ok) { print r.message; exit 2; }      // unknown or malformed option
//     if (r.options.help) { print eng::CommandLine::Usage("mygame", mine); exit 0; }
//     eng::CommandLine::SetCurrent(r.options);     // others read it: CommandLine::Current()
// Values follow their option ("--frames 10") or an equals sign ("--frames=10"); a repeated
// option keeps its last value. Everything else about an option (does the scene exist, can
// the screenshot be written) is checked by the game at start-up, before its first frame.
// --safe-area simulates a notch: "TOP,BOTTOM,LEFT,RIGHT" pixel insets (engine/system/Screen.h).
// --size WxH opens the window (or draws headless frames) at that size, each side
// kMinSize..kMaxSize pixels: "1080x2340" is a 9:19.5 phone, "1440x1920" a 3:4 tablet.
// An app's option is listed in Usage after the engine option it names in `listedAfter`
// (at the end when that is empty or unknown); its `apply` runs when it is met and returns
// "" or what is wrong with the value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/Screen.h"

namespace eng {

struct CommandLineOptions {
    bool help = false;
    std::string dataDir;  // empty: the default data folder
    std::string scene;    // empty: the app's default scene
    int frames = -1;      // -1: until quit
    bool headless = false;
    std::string screenshot;  // a .png path, written after the last frame
    std::optional<SafeAreaInsets> safeArea;
    std::optional<Vec2i> size;  // window (or headless frame) in pixels; unset: the app's default
    std::string contentDir;     // the build's content folder unless given
    std::optional<uint64_t> seed;
    std::string logFile;
    bool version = false;
    std::string recordFile;  // pointer events, frame by frame, for --replay
    std::string replayFile;
    std::string dumpTargetsDir;  // every live render target as PNG after the last frame
    bool fpsOverlay = false;     // start with the frame-rate label shown (F3 toggles it)
};

// An option an app adds to the engine's (see the top of this file).
struct CommandLineOption {
    std::string name;  // "--levels"
    bool takesValue = false;
    std::string valueName;  // "N", shown in Usage
    std::string help;
    std::string listedAfter;  // an engine option's name
    std::function<std::string(const std::string& value)> apply;
};

struct CommandLineResult {
    bool ok = true;
    std::string message;  // the error when !ok
    CommandLineOptions options;
};

namespace CommandLine {
inline constexpr int kMinSize = 100, kMaxSize = 8192;
CommandLineResult Parse(int argc, const char* const* argv, const std::vector<CommandLineOption>& extra = {});
// Without the program name.
CommandLineResult Parse(const std::vector<std::string>& args, const std::vector<CommandLineOption>& extra = {});
std::string Usage(const std::string& program, const std::vector<CommandLineOption>& extra = {});
// A whole number of at least 1 into `out`; "" or "expects WHAT, got ..." (for an option's apply).
std::string PositiveInt(const std::string& value, int& out, const char* what);
// The first content folder found (engine/platform/ContentDir.h); "" when none is.
std::string DefaultContentDir();
// The options the running game was started with (defaults until SetCurrent).
const CommandLineOptions& Current();
void SetCurrent(const CommandLineOptions& options);
}  // namespace CommandLine

}  // namespace eng
