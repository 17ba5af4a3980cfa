// PlayerPrefs: the preference store. Typed int, float and string values by key, kept in
// an SQLite file "prefs.db" in the data folder (DataDirectory.h), file mode 0600.
//
//     eng::PlayerPrefs::SetInt("sound", 1);
//     int sound = eng::PlayerPrefs::GetInt("sound", 1);   // default when absent
//     eng::PlayerPrefs::Save();                             // one atomic transaction
//
// Values live in memory; nothing reaches the disk until Save, which writes every change
// since the last save in one transaction: a process killed at any moment leaves either
// the old or the new values on disk. Call Save when the game pauses or quits.
// One typed value per key: SetFloat on a key holding an int replaces it, and GetInt on a
// key holding a float or a string returns the default.
// Open failures are told apart. A corrupt file, or an SQLite file whose prefs table is
// not ours, is moved aside ("prefs.db.corrupt-<time>", never deleted), one error line is
// logged and a fresh store is used. A file we may not write (permissions, read-only
// media) is read if it can be and never touched: the run plays from memory after one
// warning, and Save reports false; so is anything but a plain file in its place (a FIFO,
// a folder, a link), which is not even opened. A file another process holds at start-up
// stays in memory too. A save that finds the file locked by another process keeps its
// changes for the next save (after one warning) instead of holding up the frame;
// SaveAtQuit waits a bounded time for the lock, saying what it waits for.
// A row of a form we cannot read (a blob, an unknown kind) reads as absent and is kept:
// the save that replaces its key first copies it to "<key>_unreadable[_N]".
// Main loop use; calls are serialised by a lock, so another thread does no harm.
#pragma once

#include <string>

namespace eng {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the changes since the last Save; false (and one error line) when they could
    // not be written, in which case they stay pending for the next Save.
    static bool Save();
    // The last save of the run: like Save, but a lock of another process is waited for,
    // up to `waitSeconds`.
    static bool SaveAtQuit(double waitSeconds);
    // Why the last save failed, naming the file ("/d/prefs.db is locked by another
    // process"); "" when it went through.
    static std::string SaveProblem();

    // The folder from --data-dir (empty = default). Closes an open store first, dropping
    // unsaved changes, so call it at start-up.
    static void SetDataDirectory(const std::string& dir);
    // Full path of the store file.
    static std::string FilePath();
    // Writes `text` to a new private file beside the store, "prefs.db.<name>-<time>[-N]"
    // (never over an existing one). Its path, or "" when it could not be written.
    static std::string WriteBesideStore(const std::string& name, const std::string& text);
    // Drops the in-memory store without saving (as if the process ended); the next call
    // reopens the file. For tests and for handing the file to another process.
    static void Close();
};

}  // namespace eng
