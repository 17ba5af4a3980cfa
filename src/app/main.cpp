/*
 * Parses the command line and runs a single mode, whose result becomes the exit code. A parse
 * error exits with 2, and help and version take precedence over the other modes.
 */
#include <cstdio>

#include "app/App.h"
#include "services/DueReminders.h"

int main(int argc, char** argv) {
    const eng::CommandLineResult cl = eng::CommandLine::Parse(argc, argv);
    if (!cl.ok) {
        std::fprintf(stderr, "scrubla: %s\n", cl.message.c_str());
        return 2;
    }
    if (cl.options.help) {
        std::fputs(eng::CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (cl.options.version) {
        std::puts("scrubla " SCRUBLA_VERSION);
        return 0;
    }
    if (cl.options.checkLevels) return scr::RunLevelCheck(cl.options);
    if (cl.options.dueReminders) return scr::RunDueReminders(cl.options);
    return scr::RunGame(cl.options);
}
