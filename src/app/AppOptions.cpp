#include "app/AppOptions.h"

namespace scr {
namespace {

// The game's options, writing into `o`.
std::vector<eng::CommandLineOption> GameOptions(AppOptions& o) {
    return {
        {"--autoplay", true, "N", "let the built-in player solve N levels, print a summary and quit", "--screenshot",
         [&o](const std::string& v) {
             return eng::CommandLine::PositiveInt(v, o.autoplay, "a whole number of levels of at least 1");
         }},
        {"--due-reminders", false, "", "show the daily reminders that are due, then exit (for a user timer)", "--seed",
         [&o](const std::string&) {
             o.dueReminders = true;
             return std::string();
         }},
        {"--check-levels", false, "", "check every level (catalogue, texts, assets, strokes), print a report and exit",
         "--dump-targets",
         [&o](const std::string&) {
             o.checkLevels = true;
             return std::string();
         }},
    };
}

AppCommandLine From(const eng::CommandLineResult& engine, AppOptions game) {
    AppCommandLine r;
    r.ok = engine.ok;
    r.message = engine.message;
    r.options = std::move(game);
    r.options.engine = engine.options;
    return r;
}

}  // namespace

AppCommandLine ParseCommandLine(int argc, const char* const* argv) {
    AppOptions game;
    const auto engine = eng::CommandLine::Parse(argc, argv, GameOptions(game));
    return From(engine, std::move(game));
}

AppCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    AppOptions game;
    const auto engine = eng::CommandLine::Parse(args, GameOptions(game));
    return From(engine, std::move(game));
}

std::string Usage() {
    AppOptions unused;
    return eng::CommandLine::Usage(kProgramName, GameOptions(unused));
}

}  // namespace scr
