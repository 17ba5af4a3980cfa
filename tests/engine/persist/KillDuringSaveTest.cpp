// Child processes save generation after generation and die at a chosen disk operation
// (every write, sync, truncate and delete of the store counts), so kills land at every
// point of a save: before, inside and after the commit. The parent then checks that the
// file holds one whole generation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "support/TempDir.h"

using eng::PlayerPrefs;

namespace {

// A pass-through file system layer that kills the process at its n-th changing call.
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gShim;
int gCountdown = 0;

void Tick() {
    if (--gCountdown == 0) ::raise(SIGKILL);
}

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct
};
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    Tick();
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) {
    Tick();
    return Real(f)->pMethods->xTruncate(Real(f), s);
}
int Sync(sqlite3_file* f, int flags) {
    Tick();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceChars(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

sqlite3_io_methods MakeMethods() {
    sqlite3_io_methods m{};
    m.iVersion = 1;  // no shared memory: the store runs with a rollback journal
    m.xClose = Close;
    m.xRead = Read;
    m.xWrite = Write;
    m.xTruncate = Truncate;
    m.xSync = Sync;
    m.xFileSize = FileSize;
    m.xLock = Lock;
    m.xUnlock = Unlock;
    m.xCheckReservedLock = CheckLock;
    m.xFileControl = FileControl;
    m.xSectorSize = SectorSize;
    m.xDeviceCharacteristics = DeviceChars;
    return m;
}
const sqlite3_io_methods kMethods = MakeMethods();

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    int rc = gReal->xOpen(gReal, name, shim->real, flags, out);
    shim->base.pMethods = rc == SQLITE_OK ? &kMethods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    Tick();  // deleting the journal is the commit itself
    return gReal->xDelete(gReal, name, syncDir);
}

void InstallKillerVfs(int killAt) {
    gReal = sqlite3_vfs_find(nullptr);
    gShim = *gReal;
    gShim.iVersion = 1;
    gShim.zName = "killer";
    gShim.szOsFile = static_cast<int>(sizeof(ShimFile)) + gReal->szOsFile;
    gShim.xOpen = Open;
    gShim.xDelete = Delete;
    gCountdown = killAt;
    sqlite3_vfs_register(&gShim, 1);
}

constexpr int kKeys = 30;

void SaveGeneration(int g) {
    for (int k = 0; k < kKeys; ++k) PlayerPrefs::SetInt("k" + std::to_string(k), g);
    PlayerPrefs::SetString("text", "generation " + std::to_string(g) + std::string(300, '.'));
    PlayerPrefs::SetFloat("half", g + 0.5f);
    PlayerPrefs::SetInt("gen", g);
    PlayerPrefs::Save();
}

[[noreturn]] void Child(int killAt, int fd) {
    eng::LogCapture quiet;
    InstallKillerVfs(killAt);
    int g = PlayerPrefs::GetInt("gen", 0);
    for (int i = 0; i < 3; ++i) {
        SaveGeneration(++g);
        if (::write(fd, &g, sizeof g) != sizeof g) ::_exit(3);
    }
    ::_exit(0);
}

TEST(KillDuringSaveTest, StoreHoldsTheOldOrTheNewGeneration) {
    TempDir dir;
    PlayerPrefs::SetDataDirectory(dir.path);
    std::mt19937 rng(std::random_device{}());
    // Three saves take about 45 changing calls, the first open a few more.
    std::uniform_int_distribution<int> killAt(1, 45);
    int killed = 0;
    int lastGen = 0;
    const int kChildren = 40;
    for (int trial = 0; trial < kChildren; ++trial) {
        PlayerPrefs::Close();  // no open connection may cross the fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        int at = killAt(rng);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Child(at, fds[1]);
        }
        ::close(fds[1]);
        int done = lastGen, g = 0;
        while (::read(fds[0], &g, sizeof g) == sizeof g) done = g;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status))
            ++killed;
        else
            ASSERT_EQ(WEXITSTATUS(status), 0);

        SCOPED_TRACE("kill at operation " + std::to_string(at));
        eng::LogCapture cap;
        int gen = PlayerPrefs::GetInt("gen", 0);
        // The child may have died after its commit but before telling us.
        ASSERT_TRUE(gen == done || gen == done + 1) << "stored " << gen << ", last reported " << done;
        for (int k = 0; k < kKeys; ++k) ASSERT_EQ(PlayerPrefs::GetInt("k" + std::to_string(k), 0), gen);
        if (gen > 0) {
            ASSERT_EQ(PlayerPrefs::GetString("text"), "generation " + std::to_string(gen) + std::string(300, '.'));
            ASSERT_EQ(PlayerPrefs::GetFloat("half"), gen + 0.5f);
        }
        ASSERT_EQ(cap.Count(eng::LogLevel::Error), 0);  // never judged corrupt
        lastGen = gen;
    }
    EXPECT_GT(killed, kChildren / 2);  // most kills land inside the saves
    EXPECT_GT(lastGen, 0);
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    PlayerPrefs::Close();
    PlayerPrefs::SetDataDirectory("");
}

}  // namespace
