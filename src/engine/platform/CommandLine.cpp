/*
 * Turns program arguments into a CommandLineOptions by looking each one up in a table of options.
 * A table entry carries both its help text and the function that checks and stores its value, so
 * Parse and Usage work from the same list. AllOptions builds that list anew for each call, merging
 * the app's options into the engine's. Parse fills a result of its own and stops at the first
 * error. The rest of the program sees the options only after SetCurrent has copied them into the
 * one shared object that Current returns.
 */
#include "engine/platform/CommandLine.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>

#include "engine/platform/ContentDir.h"

namespace eng {
namespace {

// Built on the first call, so the search for the content folder runs once here and code that asks
// before SetCurrent still gets a usable contentDir.
CommandLineOptions& CurrentOptions() {
    static CommandLineOptions o = [] {
        CommandLineOptions d;
        d.contentDir = CommandLine::DefaultContentDir();
        return d;
    }();
    return o;
}

// Takes the whole string or fails: from_chars skips no leading spaces and reports a number too
// large for T as an error.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty() || s[0] == '+' || (s[0] == '-' && std::is_unsigned_v<T>)) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Without the end test "12px" would pass as 12. In that case `out` has already been written,
    // which is why callers parse into a local first.
    return ec == std::errc() && end == s.data() + s.size();
}

bool EndsWithPng(const std::string& s) {
    // At least one character must stand before the extension: "a.png" passes, ".png" alone does
    // not.
    if (s.size() < 5) return false;
    std::string ext = s.substr(s.size() - 4);
    // The cast matters for bytes above 127: tolower is undefined for a negative char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// One row of the table. The two text pointers are borrowed: for an app's option they point into
// its CommandLineOption, so a row must not outlive the list it was made from.
struct Option {
    bool takesValue;
    const char* valueName;
    const char* help;
    // Returns an error text, or "" when the value was taken.
    std::function<std::string(const std::string& value, CommandLineOptions& o)> apply;
};

// The order here is the order in Usage, and these names are the ones an app's `listedAfter` can
// refer to.
const std::vector<std::pair<std::string, Option>>& Options() {
    static const std::vector<std::pair<std::string, Option>> opts = {
        {"--help",
         {false, "", "show this help and exit",
          [](const std::string&, CommandLineOptions& o) {
              o.help = true;
              return std::string();
          }}},
        {"--data-dir",
         {true, "DIR", "folder for the player's saved data (default $XDG_DATA_HOME/scrubla)",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a folder");
              o.dataDir = v;
              return std::string();
          }}},
        {"--content-dir",
         {true, "DIR", "folder of the game's content (default: the build's content folder)",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a folder");
              o.contentDir = v;
              return std::string();
          }}},
        {"--scene",
         {true, "NAME", "start in this scene of the registry",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a scene name");
              o.scene = v;
              return std::string();
          }}},
        {"--frames",
         {true, "N", "run N frames, then quit",
          [](const std::string& v, CommandLineOptions& o) {
              return CommandLine::PositiveInt(v, o.frames, "a whole number of frames of at least 1");
          }}},
        {"--headless",
         {false, "", "no window: frames are only drawn into memory (and --screenshot)",
          [](const std::string&, CommandLineOptions& o) {
              o.headless = true;
              return std::string();
          }}},
        {"--screenshot",
         {true, "FILE.png", "write the last frame to FILE.png before quitting",
          [](const std::string& v, CommandLineOptions& o) {
              // Refused here, while parsing, so a wrong extension shows up before any frame is
              // run.
              if (!EndsWithPng(v)) return "expects a file name ending in .png, got \"" + v + "\"";
              o.screenshot = v;
              return std::string();
          }}},
        {"--safe-area",
         {true, "T,B,L,R", "simulate a notch: TOP,BOTTOM,LEFT,RIGHT insets in pixels",
          [](const std::string& v, CommandLineOptions& o) {
              auto s = ParseSafeAreaInsets(v);
              if (!s) return "expects TOP,BOTTOM,LEFT,RIGHT in whole pixels, got \"" + v + "\"";
              o.safeArea = s;
              return std::string();
          }}},
        {"--size",
         {true, "WxH", "window (or headless frame) size in pixels, e.g. 1080x2340 (default 540x960)",
          [](const std::string& v, CommandLineOptions& o) {
              // Splits at the first small x: "1080x2340" gives 1080 and 2340, while "100x200x3"
              // fails because "200x3" is not a number.
              const size_t x = v.find('x');
              int w = 0, h = 0;
              // Both limits are themselves allowed. Width and height stay in locals until every
              // test has passed, so o.size is never half set.
              if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                  w < CommandLine::kMinSize || h < CommandLine::kMinSize || w > CommandLine::kMaxSize ||
                  h > CommandLine::kMaxSize)
                  return "expects WIDTHxHEIGHT in pixels, each " + std::to_string(CommandLine::kMinSize) + " to " +
                         std::to_string(CommandLine::kMaxSize) + ", got \"" + v + "\"";
              o.size = Vec2i(w, h);
              return std::string();
          }}},
        {"--seed",
         {true, "N", "seed the game's random numbers (0 .. 18446744073709551615)",
          [](const std::string& v, CommandLineOptions& o) {
              // Unsigned, so "-1" is refused and does not wrap round to a huge seed. A seed of 0
              // is still a given seed: the optional tells it from no seed at all.
              uint64_t n = 0;
              if (!ParseNumber(v, n)) return "expects a whole number of at least 0, got \"" + v + "\"";
              o.seed = n;
              return std::string();
          }}},
        {"--log",
         {true, "FILE", "also append the log to FILE",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a file name");
              o.logFile = v;
              return std::string();
          }}},
        {"--version",
         {false, "", "print the version and exit",
          [](const std::string&, CommandLineOptions& o) {
              o.version = true;
              return std::string();
          }}},
        {"--record",
         {true, "FILE", "write every pointer event and the random seed to FILE, for --replay",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a file name");
              o.recordFile = v;
              return std::string();
          }}},
        {"--replay",
         {true, "FILE", "play the pointer events of a --record file back, then quit",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a file name");
              o.replayFile = v;
              return std::string();
          }}},
        {"--dump-targets",
         {true, "DIR", "write every live render target (brush, masks) as PNG into DIR at the end",
          [](const std::string& v, CommandLineOptions& o) {
              if (v.empty()) return std::string("expects a folder");
              o.dumpTargetsDir = v;
              return std::string();
          }}},
        {"--fps",
         {false, "", "show the frame-rate label from the start (F3 toggles it)",
          [](const std::string&, CommandLineOptions& o) {
              o.fpsOverlay = true;
              return std::string();
          }}},
    };
    return opts;
}

// The engine's options with the app's, each app option after the one it names.
std::vector<std::pair<std::string, Option>> AllOptions(const std::vector<CommandLineOption>& extra) {
    std::vector<std::pair<std::string, Option>> all;
    std::vector<bool> placed(extra.size(), false);
    // Marks the option as placed before any test, so one that is turned down here is not tried
    // again by the last loop.
    auto add = [&](size_t i) {
        const CommandLineOption& e = extra[i];
        placed[i] = true;
        // Parse refuses every argument that lacks the two dashes, so an option named without them
        // could never be met.
        if (e.name.rfind("--", 0) != 0) return;
        for (const auto& [n, o] : all)
            if (n == e.name) return;  // the engine's comes first
        // The texts are borrowed from `extra` but `apply` is copied. An option without an `apply`
        // accepts its value and does nothing with it.
        all.push_back({e.name,
                       {e.takesValue, e.valueName.c_str(), e.help.c_str(),
                        [apply = e.apply](const std::string& v, CommandLineOptions&) {
                            return apply ? apply(v) : std::string();
                        }}});
    };
    // App options that name the same engine option keep their order in `extra`, because each is
    // appended as the inner loop reaches it.
    for (const auto& [name, o] : Options()) {
        all.push_back({name, o});
        for (size_t i = 0; i < extra.size(); ++i)
            if (!placed[i] && extra[i].listedAfter == name) add(i);
    }
    // What is left named nothing, an unknown option or another app option: only the engine's names
    // are compared above.
    for (size_t i = 0; i < extra.size(); ++i)
        if (!placed[i]) add(i);
    return all;
}

// The result points into `all`, so the table must stay alive and unchanged while it is used. Null
// when the name is unknown.
const Option* FindOption(const std::vector<std::pair<std::string, Option>>& all, const std::string& name) {
    for (const auto& [n, o] : all)
        if (n == name) return &o;
    return nullptr;
}

}  // namespace

std::string CommandLine::PositiveInt(const std::string& v, int& out, const char* what) {
    // Parsed into a local so that `out` keeps its old value on an error, for instance a default of
    // -1 when "0" is given.
    int n = 0;
    if (!ParseNumber(v, n) || n < 1) return std::string("expects ") + what + ", got \"" + v + "\"";
    out = n;
    return "";
}

std::string CommandLine::DefaultContentDir() { return ContentDir::Find(); }

const CommandLineOptions& CommandLine::Current() { return CurrentOptions(); }
// Assigns into the same object, so references obtained earlier from Current() see the new options.
void CommandLine::SetCurrent(const CommandLineOptions& options) { CurrentOptions() = options; }

CommandLineResult CommandLine::Parse(int argc, const char* const* argv, const std::vector<CommandLineOption>& extra) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name. A null entry becomes an empty string, since a
    // std::string cannot be built from null.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return Parse(args, extra);
}

CommandLineResult CommandLine::Parse(const std::vector<std::string>& args,
                                     const std::vector<CommandLineOption>& extra) {
    // Kept in a local for the whole loop because `opt` points into it.
    const auto all = AllOptions(extra);
    CommandLineResult r;
    // Set before the loop so that --content-dir can replace it.
    r.options.contentDir = DefaultContentDir();
    // Returns a copy of the result; options taken before the error are still in it, so callers
    // have to look at `ok` first.
    auto fail = [&](std::string msg) {
        r.ok = false;
        r.message = std::move(msg) + " (see --help)";
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // rfind with position 0 only tests the start of the string. A single dash, as in "-h", is
        // refused too.
        if (arg.rfind("--", 0) != 0) return fail("unexpected argument \"" + arg + "\"");
        // Only the first equals sign splits: "--log=a=b" is the option --log with the value "a=b".
        // Without one, substr takes the whole argument as the name.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const Option* opt = FindOption(all, name);
        if (!opt) return fail("unknown option " + name);
        std::string value;
        if (opt->takesValue) {
            if (eq != std::string::npos) {
                // May be empty, as in "--scene=", which is left to the option's `apply` to judge.
                // This form is also the way to give a value that itself starts with two dashes.
                value = arg.substr(eq + 1);
            } else {
                // "--scene --frames 3" is a missing value, not a scene called "--frames".
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                    return fail(name + " needs a value " + opt->valueName);
                // Moves past the value so the loop does not read it as an option. A single dash is
                // let through: "--frames -1" gets as far as PositiveInt, which refuses it.
                value = args[++i];
            }
        } else if (eq != std::string::npos) {
            return fail(name + " takes no value");
        }
        // The error text is worded to follow the name: "--frames 0" ends as --frames expects a
        // whole number of frames of at least 1, got "0" (see --help).
        if (std::string err = opt->apply(value, r.options); !err.empty()) return fail(name + " " + err);
    }
    return r;
}

std::string CommandLine::Usage(const std::string& program, const std::vector<CommandLineOption>& extra) {
    std::string s = "usage: " + program + " [options]\n\noptions:\n";
    for (const auto& [name, o] : AllOptions(extra)) {
        std::string left = "  " + name + (o.takesValue ? std::string(" ") + o.valueName : "");
        // Help texts line up at column 26: "  --screenshot FILE.png" is 23 characters and gets 3
        // spaces. A longer left side keeps two spaces before its help and breaks the column.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        s += left + o.help + "\n";
    }
    return s;
}

}  // namespace eng
