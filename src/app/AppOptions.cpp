/*
 * Adds the game's own options to the engine's command line and reads both in one pass. Each parse
 * fills a local AppOptions through handlers that refer to it, the engine's parser returns its own
 * options separately, and From joins the two into one result. The usage text is built from the
 * same option table, so an option added there reaches parsing and help together.
 */
#include "app/AppOptions.h"

namespace scr {
namespace {

// The game's options, writing into `o`.
std::vector<eng::CommandLineOption> GameOptions(AppOptions& o) {
    // The handlers hold a reference to `o`, so it must stay alive and in place until parsing is
    // over. Those that just store a value or set a flag return an empty string; the number options
    // pass on what PositiveInt returns.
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
        {"--check-file", true, "PATH", "with --check-levels: check only this level file (a content path)",
         "--check-levels",
         [&o](const std::string& v) {
             o.checkFile = v;
             // Naming a file implies the check itself, so --check-file PATH works without
             // --check-levels beside it.
             o.checkLevels = true;
             return std::string();
         }},
        {"--findings", true, "FILE", "with --check-file: also write the level's findings as JSON", "--check-file",
         [&o](const std::string& v) {
             o.findingsFile = v;
             return std::string();
         }},
        {"--edit", true, "N", "open designed level N in the level editor (see docs/content.md, \"Making a level\")",
         "--findings",
         [&o](const std::string& v) {
             return eng::CommandLine::PositiveInt(v, o.edit, "a level number of at least 1");
         }},
        {"--watch", false, "", "reload the level, its art, the texts and the skins when their files change", "--edit",
         [&o](const std::string&) {
             o.watch = true;
             return std::string();
         }},
        {"--new-level", true, "NAME", "make a level from the SVG files NAME_back, NAME_target1.. in art/levels",
         "--watch",
         [&o](const std::string& v) {
             o.newLevel = v;
             return std::string();
         }},
        {"--description", true, "TEXT", "with --new-level: the level's English description", "--new-level",
         [&o](const std::string& v) {
             o.description = v;
             return std::string();
         }},
    };
}

AppCommandLine From(const eng::CommandLineResult& engine, AppOptions game) {
    AppCommandLine r;
    r.ok = engine.ok;
    r.message = engine.message;
    r.options = std::move(game);
    // Must follow the move above, which replaces the whole AppOptions, its default `engine`
    // included. The other way round, the parsed engine options would be overwritten.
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
    // The table's handlers need an object to refer to, even though the usage text has no use for
    // its values.
    AppOptions unused;
    return eng::CommandLine::Usage(kProgramName, GameOptions(unused));
}

}  // namespace scr
