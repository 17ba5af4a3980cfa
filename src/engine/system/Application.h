// Application: what the game asks of the process and the desktop.
//
//     eng::Application::OpenURL("https://example.org/page");  // desktop opener, no shell
//     eng::Application::Quit();                                // the main loop ends after this
//     frame if (eng::Application::InternetReachable()) ...
//
// Links: only http://, https:// and market:// links are opened, each handed to xdg-open as
// one argument of an argument vector; anything else (other schemes, spaces, control
// characters, over 2048 bytes) gets one warning line and is not opened.
// Pause: the platform layer reports focus and minimising; the game is paused while the
// window is unfocused or minimised, and components hear OnApplicationPause(true/false)
// once per change.
// Quit signals: the main loop calls PollQuitSignals() once a frame after
// QuitSignals::Install(); a SIGINT or SIGTERM then becomes a normal quit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

namespace Application {

// Same as Engine::Get().RequestQuit().
void Quit();
// False when the link was refused or the opener could not be started.
bool OpenURL(const std::string& url);
// The argument vector that opens `url`, or empty when the link is refused.
std::vector<std::string> OpenLinkCommand(const std::string& url);

// Called by the platform layer. Pausing notifies every component.
void SetFocused(bool focused);
void SetMinimised(bool minimised);
bool isFocused();

// Turns a pending SIGINT/SIGTERM into Quit(); true when it did.
bool PollQuitSignals();

// True when any interface other than loopback is up and has an address.
bool InternetReachable();
// Tests (and an --offline switch) may pin the answer; nullopt asks the system again.
void SetInternetReachableOverride(std::optional<bool> reachable);

// Forgets focus and minimise state (tests; the engine's own pause flag is reset by Engine::Reset).
void ResetState();

}  // namespace Application

// Starts `argv[0]` (looked up in PATH) with the arguments, without a shell. Returns the
// child's pid, or -1 (with one error line). SpawnProcess leaves the reaping to the
// caller (waitpid); SpawnDetached reaps in the background.
int SpawnProcess(const std::vector<std::string>& argv);
int SpawnDetached(const std::vector<std::string>& argv);

}  // namespace eng
