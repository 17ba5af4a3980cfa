// DataDirectory: the folder where the game keeps what it remembers about the player
// (preference store, device identifier).
//
// Resolved in this order: the folder set with Set (from --data-dir), else
// $XDG_DATA_HOME/scrubla, else $HOME/.local/share/scrubla. Ensure() creates it (mode 0700)
// and returns it, or an empty string when it cannot be created (one error line).
// Traps: set it before the first preference is read; PlayerPrefs::SetDataDirectory also
// closes an open store so the next access opens the new folder.
#pragma once

#include <string>

namespace eng::DataDirectory {
void Set(const std::string& dir);  // empty = back to the default
std::string Get();                 // resolved path, not created
std::string Ensure();              // created (with parents) or "" on failure

// A running game holds the folder: an advisory lock on "running.lock" in it, kept until
// the process ends (or Release). Claim returns "" when this process holds it now, else
// why not ("in use by another running game (process 1234)"). Commands that only read or
// replace their own file (--due-reminders, --check-levels) take no such lock.
std::string Claim();
void Release();
}  // namespace eng::DataDirectory
