#include "engine/persist/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"

namespace eng {
namespace {

enum class Kind : int { Int = 0, Float = 1, String = 2 };

struct Value {
    Kind kind = Kind::Int;
    int i = 0;
    float f = 0;
    std::string s;
};

// Why a store file could not be used, which decides what happens to it: a corrupt file
// (or one of another shape) is moved aside for a fresh one; a file we may not write is
// read if it can be and left exactly as it is; a busy one is another process's.
enum class OpenResult { Ok, Corrupt, Unwritable, Busy };

struct Store {
    bool opened = false;  // an open was attempted (a failed one is not retried)
    sqlite3* db = nullptr;
    std::string path;
    std::map<std::string, Value> values;
    std::set<std::string> dirty;  // keys changed since the last save (set or deleted)
    bool clearAll = false;        // DeleteAll since the last save
    bool readOnly = false;        // playing from memory, the file untouched; told once
    bool busyTold = false;        // the lock of another process was told (once a streak)
    std::string problem;          // why the last save failed, naming the file; "" after one went
    // Keys whose stored row has a form we cannot read: their row is copied to a backup
    // key before a save replaces or deletes it.
    std::set<std::string> unreadable;

    ~Store() { CloseDb(); }
    void CloseDb() {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
};

std::mutex gMutex;
Store gStore;

const char* kFileName = "prefs.db";
// A save point waits this long for another process's lock before it leaves the changes
// for the next save, so a locked store never holds up a frame for long.
constexpr int kSavePointWaitMs = 100;
// Reading the store at start-up may wait longer: the whole record depends on it.
constexpr int kOpenWaitMs = 2000;
const char* kSidecars[] = {"-journal", "-wal", "-shm"};

std::string DbError(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// One statement, bound and run; SQL text is fixed, values always go through bindings.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() { return stmt_; }
    void Text(int i, const std::string& s) {
        if (ok()) rc_ = sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void Int(int i, int64_t v) {
        if (ok()) rc_ = sqlite3_bind_int64(stmt_, i, v);
    }
    void Real(int i, double v) {
        if (ok()) rc_ = sqlite3_bind_double(stmt_, i, v);
    }
    // Returns true while there is a row.
    bool Step() {
        if (!ok()) return false;
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool Exec(sqlite3* db, const char* sql, int* rcOut = nullptr) {
    Statement st(db, sql);
    while (st.Step()) {
    }
    if (rcOut) *rcOut = st.rc();
    return st.rc() == SQLITE_DONE;
}

OpenResult Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return OpenResult::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT: return OpenResult::Corrupt;
        default: return OpenResult::Unwritable;  // permissions, read-only media, disk trouble
    }
}

// The table must be the one we create: a view, another primary key or other columns
// would fail every save, run after run.
bool HasOurSchema(sqlite3* db, bool& exists) {
    exists = false;
    Statement type(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'");
    if (!type.Step()) return type.rc() == SQLITE_DONE;
    exists = true;
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(type.get(), 0));
    if (!t || std::strcmp(t, "table") != 0) return false;
    Statement info(db, "PRAGMA table_info(prefs)");
    std::map<std::string, int> columns;  // name -> position in the primary key
    while (info.Step()) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
        columns[name ? name : ""] = sqlite3_column_int(info.get(), 5);
    }
    return columns.size() == 3 && columns.count("key") && columns["key"] == 1 && columns.count("kind") &&
           columns["kind"] == 0 && columns.count("value") && columns["value"] == 0;
}

// Creates the file ourselves so it is born 0600 (SQLite would use the umask).
bool PrepareFile(const std::string& path, std::string& problem) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

// Opens the file and reads every value. A read-only open only reads (for a store we may
// not write); the normal open also proves that it can write, so a store that cannot take
// a save is found now and not at the first save.
OpenResult TryOpen(Store& s, std::string& problem, bool readOnly = false) {
    if (!readOnly && !PrepareFile(s.path, problem)) return OpenResult::Unwritable;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(s.path.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        problem = DbError(s.db, rc);
        s.CloseDb();
        return Classify(rc);
    }
    sqlite3_busy_timeout(s.db, kOpenWaitMs);
    auto fail = [&](int code) {
        problem = DbError(s.db, code);
        s.CloseDb();
        s.values.clear();
        s.unreadable.clear();
        return Classify(code);
    };
    auto failAs = [&](OpenResult r, const std::string& why) {
        problem = why;
        s.CloseDb();
        s.values.clear();
        s.unreadable.clear();
        return r;
    };
    // SQLite quietly opens a write-protected file read-only.
    if (!readOnly && sqlite3_db_readonly(s.db, "main") == 1)
        return failAs(OpenResult::Unwritable, "the file is read-only");
    // A rollback journal with full syncs: a commit is on disk or not at all, even when the
    // process dies between two writes of it.
    if (!readOnly) {
        if (!Exec(s.db, "PRAGMA journal_mode=DELETE", &rc) && rc != SQLITE_ROW) return fail(rc);
        if (!Exec(s.db, "PRAGMA synchronous=FULL", &rc)) return fail(rc);
    }
    {
        Statement check(s.db, "PRAGMA quick_check");
        if (!check.Step()) return fail(check.rc());
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0)
            return failAs(OpenResult::Corrupt, verdict ? verdict : "integrity check failed");
    }
    bool exists = false;
    if (!HasOurSchema(s.db, exists)) return failAs(OpenResult::Corrupt, "its prefs table is not one of ours");
    if (!exists && !readOnly &&
        !Exec(s.db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
              "NULL, value)",
              &rc))
        return fail(rc);
    if (!exists) return OpenResult::Ok;

    Statement rows(s.db, "SELECT key, kind, value FROM prefs");
    while (rows.Step()) {
        sqlite3_stmt* r = rows.get();
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(r, 0)));
        int kind = sqlite3_column_int(r, 1);
        int type = sqlite3_column_type(r, 2);
        Value v;
        if (kind == static_cast<int>(Kind::Int) && type == SQLITE_INTEGER && sqlite3_column_int64(r, 2) >= INT32_MIN &&
            sqlite3_column_int64(r, 2) <= INT32_MAX) {
            v.kind = Kind::Int;
            v.i = static_cast<int>(sqlite3_column_int64(r, 2));
        } else if (kind == static_cast<int>(Kind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            v.kind = Kind::Float;
            v.f = static_cast<float>(sqlite3_column_double(r, 2));
        } else if (kind == static_cast<int>(Kind::String) && type == SQLITE_TEXT) {
            v.kind = Kind::String;
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
            v.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(r, 2)));
        } else {
            s.unreadable.insert(key);
            continue;
        }
        s.values[key] = std::move(v);
    }
    if (rows.rc() != SQLITE_DONE) return fail(rows.rc());
    if (!readOnly) {
        // Touches a page and takes it back: the journal and the file must both be writable.
        if (!Exec(s.db, "BEGIN IMMEDIATE", &rc)) return fail(rc);
        const bool wrote = Exec(s.db, "CREATE TABLE prefs_write_probe(x)", &rc);
        Exec(s.db, "ROLLBACK");
        if (!wrote) return fail(rc);
    }
    if (!s.unreadable.empty()) {
        std::string keys;
        for (const auto& k : s.unreadable) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
        Log::Warning("Preference store ", s.path, ": ", s.unreadable.size(), " entries of an unknown form (", keys,
                     ") are kept as they are and read as absent");
    }
    return OpenResult::Ok;
}

std::string AsideName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    for (int n = 1; ::access(name.c_str(), F_OK) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

// The journal moves too: left beside a fresh file it would be rolled back into it.
bool MoveAside(const std::string& path, std::string& aside) {
    aside = AsideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) return false;
    for (const char* ext : kSidecars) ::rename((path + ext).c_str(), (aside + ext).c_str());
    return true;
}

void Open(Store& s) {
    if (s.opened) return;
    s.opened = true;
    s.values.clear();
    s.dirty.clear();
    s.clearAll = false;
    s.readOnly = false;
    s.busyTold = false;
    s.problem.clear();
    s.unreadable.clear();
    std::string dir = DataDirectory::Ensure();
    if (dir.empty()) return;  // Ensure logged it; the store lives in memory
    s.path = dir + "/" + kFileName;
    // Anything but a plain file in its place (a FIFO would block the open for ever, a
    // folder or a link is somebody else's) is left exactly as it is.
    struct stat st {};
    if (::lstat(s.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        s.readOnly = true;
        s.problem = s.path + " is not a regular file";
        Log::Error("Preference store ", s.path, " is not a regular file (",
                   S_ISDIR(st.st_mode)    ? "a folder"
                   : S_ISLNK(st.st_mode)  ? "a symbolic link"
                   : S_ISFIFO(st.st_mode) ? "a FIFO"
                                          : "a special file",
                   "); it is left untouched and preferences stay in memory this run");
        return;
    }

    std::string problem;
    OpenResult r = TryOpen(s, problem);
    if (r == OpenResult::Ok) return;
    if (r == OpenResult::Busy) {
        s.problem = s.path + " was locked by another process when the game started";
        Log::Error("Preference store ", s.path, " is in use by another process (", problem,
                   "); preferences stay in memory this run");
        return;
    }
    if (r == OpenResult::Unwritable) {
        // What can be read is played with; nothing is written, the file stays as it is.
        std::string why;
        if (TryOpen(s, why, true) != OpenResult::Ok) s.values.clear();
        s.CloseDb();
        s.unreadable.clear();
        s.readOnly = true;
        s.problem = s.path + " cannot be written (" + problem + ")";
        Log::Warning("Preference store ", s.path, " cannot be written (", problem,
                     "): playing from memory, progress will not be saved this run");
        return;
    }
    std::string aside;
    if (!MoveAside(s.path, aside)) {
        Log::Error("Preference store ", s.path, " is unreadable (", problem, ") and cannot be moved aside (",
                   std::strerror(errno), "); preferences stay in memory this run");
        return;
    }
    std::string second;
    if (TryOpen(s, second) != OpenResult::Ok) {
        Log::Error("Preference store ", s.path, " is unreadable (", problem, "), kept as ", aside,
                   "; a fresh one cannot be created (", second, "); preferences stay in memory this run");
        return;
    }
    Log::Error("Preference store ", s.path, " is unreadable (", problem, "); kept as ", aside,
               ", starting with a fresh store");
}

Value* Find(Store& s, const std::string& key, Kind kind) {
    auto it = s.values.find(key);
    return it != s.values.end() && it->second.kind == kind ? &it->second : nullptr;
}

void Put(Store& s, const std::string& key, Value v) {
    s.values[key] = std::move(v);
    s.dirty.insert(key);
}

bool KeyExists(sqlite3* db, const std::string& key) {
    Statement q(db, "SELECT 1 FROM prefs WHERE key = ?1");
    q.Text(1, key);
    return q.Step();
}

// Copies a row we could not read to the first free "<key>_unreadable[_N]", inside the
// caller's transaction.
bool CopyRowAside(sqlite3* db, const std::string& key, std::string& backup, int& rc) {
    backup = key + "_unreadable";
    for (int n = 2; KeyExists(db, backup); ++n) backup = key + "_unreadable_" + std::to_string(n);
    Statement copy(db, "INSERT INTO prefs(key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1");
    copy.Text(1, key);
    copy.Text(2, backup);
    copy.Step();
    rc = copy.rc();
    return rc == SQLITE_DONE;
}

bool WritePending(Store& s, std::string& problem, bool& busy) {
    int rc = SQLITE_OK;
    busy = false;
    if (!Exec(s.db, "BEGIN IMMEDIATE", &rc)) {
        problem = DbError(s.db, rc);
        busy = Classify(rc) == OpenResult::Busy;
        return false;
    }
    bool ok = true;
    std::vector<std::pair<std::string, std::string>> keptAside;
    for (auto it = s.dirty.begin(); ok && !s.clearAll && it != s.dirty.end(); ++it) {
        if (!s.unreadable.count(*it)) continue;
        std::string backup;
        if (!(ok = CopyRowAside(s.db, *it, backup, rc))) break;
        keptAside.emplace_back(*it, backup);
    }
    if (ok && s.clearAll) ok = Exec(s.db, "DELETE FROM prefs", &rc);
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) {
        auto found = s.values.find(*it);
        if (found == s.values.end()) {
            Statement del(s.db, "DELETE FROM prefs WHERE key = ?1");
            del.Text(1, *it);
            del.Step();
            ok = del.rc() == SQLITE_DONE;
            rc = del.rc();
            continue;
        }
        const Value& v = found->second;
        Statement put(s.db,
                      "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        put.Text(1, *it);
        put.Int(2, static_cast<int>(v.kind));
        switch (v.kind) {
            case Kind::Int: put.Int(3, v.i); break;
            case Kind::Float: put.Real(3, v.f); break;
            case Kind::String: put.Text(3, v.s); break;
        }
        put.Step();
        ok = put.rc() == SQLITE_DONE;
        rc = put.rc();
    }
    if (ok) ok = Exec(s.db, "COMMIT", &rc);
    if (!ok) {
        problem = DbError(s.db, rc);
        busy = Classify(rc) == OpenResult::Busy;
        Exec(s.db, "ROLLBACK");
        return false;
    }
    for (const auto& [key, backup] : keptAside) {
        s.unreadable.erase(key);
        Log::Warning("Preference store ", s.path, ": the unreadable value of \"", key, "\" is kept under \"", backup,
                     "\"");
    }
    if (s.clearAll) s.unreadable.clear();
    return true;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    Value* v = Find(gStore, key, Kind::Int);
    return v ? v->i : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    Value* v = Find(gStore, key, Kind::Float);
    return v ? v->f : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    Value* v = Find(gStore, key, Kind::String);
    return v ? v->s : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    Put(gStore, key, std::move(v));
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    Put(gStore, key, std::move(v));
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    Value v;
    v.kind = Kind::String;
    v.s = value;
    Put(gStore, key, std::move(v));
}

bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    return gStore.values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    if (gStore.values.erase(key)) gStore.dirty.insert(key);
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard<std::mutex> lock(gMutex);
    Open(gStore);
    gStore.values.clear();
    gStore.dirty.clear();
    gStore.clearAll = true;
}

namespace {

enum class SaveOutcome { Saved, Busy, Failed };

// One attempt, with gMutex held; a failure that is another process's lock is quiet here.
SaveOutcome SaveLocked(Store& s) {
    Open(s);
    if (s.dirty.empty() && !s.clearAll) return SaveOutcome::Saved;
    if (!s.db) {
        // Told once: when the store opened, or at the first save that found none. A store
        // that was locked at the start is not opened later: its values were never read, so
        // this run's would overwrite the player's.
        if (s.readOnly || !s.problem.empty()) return SaveOutcome::Failed;
        s.problem = "no usable store file in " + DataDirectory::Get();
        Log::Error("Preferences not saved: ", s.problem);
        return SaveOutcome::Failed;
    }
    std::string problem;
    bool busy = false;
    sqlite3_busy_timeout(s.db, kSavePointWaitMs);
    if (!WritePending(s, problem, busy)) {
        if (busy) {
            s.problem = s.path + " is locked by another process";
            return SaveOutcome::Busy;
        }
        s.problem = s.path + ": " + problem;
        Log::Error("Preferences not saved to ", s.problem);
        return SaveOutcome::Failed;
    }
    s.dirty.clear();
    s.clearAll = false;
    s.busyTold = false;
    s.problem.clear();
    return SaveOutcome::Saved;
}

}  // namespace

bool PlayerPrefs::Save() {
    std::lock_guard<std::mutex> lock(gMutex);
    const SaveOutcome r = SaveLocked(gStore);
    if (r == SaveOutcome::Busy && !gStore.busyTold) {
        gStore.busyTold = true;
        Log::Warning("Preference store ", gStore.path,
                     " is locked by another process; the changes are kept and saved at the next save point");
    }
    return r == SaveOutcome::Saved;
}

bool PlayerPrefs::SaveAtQuit(double waitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    bool told = false;
    while (true) {
        {
            std::lock_guard<std::mutex> lock(gMutex);
            const SaveOutcome r = SaveLocked(gStore);
            if (r != SaveOutcome::Busy) return r == SaveOutcome::Saved;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            if (!told) {
                told = true;
                Log::Warning("waiting up to ", waitSeconds, " s for the preference store ", gStore.path,
                             ", which another process holds locked");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSavePointWaitMs));
    }
}

std::string PlayerPrefs::SaveProblem() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gStore.problem;
}

void PlayerPrefs::SetDataDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(gMutex);
    gStore.CloseDb();
    gStore.opened = false;
    DataDirectory::Set(dir);
}

std::string PlayerPrefs::WriteBesideStore(const std::string& name, const std::string& text) {
    std::string dir = DataDirectory::Ensure();
    if (dir.empty()) return "";
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = dir + "/" + kFileName + "." + name + "-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string path = n == 1 ? base : base + "-" + std::to_string(n);
        // O_EXCL: an earlier backup of the same second is never replaced.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        const bool ok = done == text.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (ok) return path;
        ::unlink(path.c_str());
        return "";
    }
    return "";
}

std::string PlayerPrefs::FilePath() { return DataDirectory::Get() + "/" + kFileName; }

void PlayerPrefs::Close() {
    std::lock_guard<std::mutex> lock(gMutex);
    gStore.CloseDb();
    gStore.opened = false;
    gStore.values.clear();
    gStore.dirty.clear();
    gStore.clearAll = false;
}

}  // namespace eng
