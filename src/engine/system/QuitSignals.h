// QuitSignals: SIGINT and SIGTERM become a flag that the main loop polls, so an
// interrupted game still quits normally and saves the player's record.
//
//     eng::QuitSignals::Install();                 // once, at start-up
//     ... each frame: eng::Application::PollQuitSignals();
//
// The handler only sets the flag (async-signal-safe). A second signal while the first is
// still pending restores the default action and re-raises it, so a hung game can still be
// stopped from the terminal.
#pragma once

namespace eng::QuitSignals {
void Install();
void Uninstall();  // restores the previous handlers
bool Pending();
void Clear();
// The number of the last signal received (0 when none).
int LastSignal();
}  // namespace eng::QuitSignals
