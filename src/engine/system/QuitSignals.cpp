#include "engine/system/QuitSignals.h"

#include <signal.h>

#include <cstdio>

namespace eng::QuitSignals {
namespace {
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t gPending = 0;
volatile sig_atomic_t gLast = 0;
struct sigaction gOld[kCount] {};
bool gInstalled = false;

void Handler(int sig) {
    // The number is stored first, so whoever sees the flag finds it set.
    gLast = sig;
    gPending = 1;
}
}  // namespace

void Install() {
    // A second pass would save our own handler as the old one, and Uninstall could not restore the
    // original.
    if (gInstalled) return;
    struct sigaction sa {};
    sa.sa_handler = Handler;
    // While one quit signal is handled the others wait; none is lost, all set the flag.
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &sa, &gOld[i]);
    gInstalled = true;
}

void Uninstall() {
    if (!gInstalled) return;
    for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &gOld[i], nullptr);
    gInstalled = false;
}

bool Pending() { return gPending != 0; }
void Clear() { gPending = 0; }
int LastSignal() { return gLast; }

const char* Name(int sig) {
    switch (sig) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: {
            static thread_local char buf[24];
            std::snprintf(buf, sizeof buf, "signal %d", sig);
            return buf;
        }
    }
}

}  // namespace eng::QuitSignals
