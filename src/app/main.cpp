/*
 * Parses the command line once and hands the options to a single mode, whose return value becomes
 * the exit code; a bad command line exits with 2 before any mode starts.
 */
#include <cstdio>

#include "app/App.h"
#include "app/AppOptions.h"
#include "services/DueReminders.h"

int main(int argc, char** argv) {
    const scr::AppCommandLine cl = scr::ParseCommandLine(argc, argv);
    if (!cl.ok) {
        std::fprintf(stderr, "scrubla: %s\n", cl.message.c_str());
        return 2;
    }
    if (cl.options.engine.help) {
        std::fputs(scr::Usage().c_str(), stdout);
        return 0;
    }
    if (cl.options.engine.version) {
        std::puts("scrubla " SCRUBLA_VERSION);
        return 0;
    }
    // The first match wins: with newLevel and checkLevels both set, only RunNewLevel runs.
    if (!cl.options.newLevel.empty()) return scr::RunNewLevel(cl.options);
    if (cl.options.checkLevels) return scr::RunLevelCheck(cl.options);
    if (cl.options.dueReminders) return scr::RunDueReminders(cl.options.engine);
    return scr::RunGame(cl.options);
}
