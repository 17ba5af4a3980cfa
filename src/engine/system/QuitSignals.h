// QuitSignals: SIGINT, SIGTERM, SIGHUP and SIGQUIT become a flag that the main loop
// polls, so a game stopped from outside (Ctrl+C, `timeout`, a closed terminal, a session
// ending) quits the normal way and saves the player's record.
//
//     eng::QuitSignals::Install();                 // first thing at start-up
//     ... each frame: eng::Application::PollQuitSignals();
//
// The handler only sets the flag (async-signal-safe), however many signals come and in
// whatever rhythm: `timeout` and process-group kills deliver two at once, and a signal
// that arrives while the save runs must not cut it. A game that hangs is stopped with
// SIGKILL. Keep the handlers installed until the process exits; a signal that finds the
// default action after the save would still end the game with a failure code.
#pragma once

namespace eng::QuitSignals {
void Install();
void Uninstall();  // restores the previous handlers
bool Pending();
void Clear();
// The number of the last signal received (0 when none).
int LastSignal();
// "SIGTERM" and the like, for log lines; "signal N" for others.
const char* Name(int sig);
}  // namespace eng::QuitSignals
