#include "engine/system/QuitSignals.h"

#include <signal.h>

namespace eng::QuitSignals {
namespace {
volatile sig_atomic_t gPending = 0;
volatile sig_atomic_t gLast = 0;
struct sigaction gOldInt {};
struct sigaction gOldTerm {};
bool gInstalled = false;

void Handler(int sig) {
    if (gPending) {
        // Nobody polled the first one: the loop is stuck, stop the hard way.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    gLast = sig;
    gPending = 1;
}
}  // namespace

void Install() {
    if (gInstalled) return;
    struct sigaction sa {};
    sa.sa_handler = Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, &gOldInt);
    ::sigaction(SIGTERM, &sa, &gOldTerm);
    gInstalled = true;
}

void Uninstall() {
    if (!gInstalled) return;
    ::sigaction(SIGINT, &gOldInt, nullptr);
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    gInstalled = false;
}

bool Pending() {
    return gPending != 0;
}
void Clear() {
    gPending = 0;
}
int LastSignal() {
    return gLast;
}

}  // namespace eng::QuitSignals
