/*
 * Resolves the data folder, creates it on demand and holds it for one process through a file lock.
 * Ensure builds on Get, and Claim on Ensure. One mutex guards the override and the lock
 * descriptor; it is not recursive, so no function may call Get while holding it.
 */
#include "engine/persist/DataDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace eng::DataDirectory {
namespace {
std::mutex gMutex;
std::string gOverride;
int gLock = -1;  // the open lock file while this process holds the folder

bool MakeDirs(const std::string& path) {
    // Walk the components so a fresh home still gets ~/.local/share/scrubla.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        // "/a/b" makes "/a", then "/a/b"; starting at 1 skips the empty part before the leading
        // slash.
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir gives for a plain file, so the final path must prove to be a
    // folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

void Set(const std::string& dir) {
    std::lock_guard<std::mutex> lock(gMutex);
    gOverride = dir;
    while (gOverride.size() > 1 && gOverride.back() == '/') gOverride.pop_back();
}

std::string Get() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gOverride.empty()) return gOverride;
    }
    // Only absolute XDG paths count, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/scrubla";
    if (const char* home = std::getenv("HOME"); home && home[0]) return std::string(home) + "/.local/share/scrubla";
    return "./scrubla-data";
}

std::string Ensure() {
    std::string dir = Get();
    if (MakeDirs(dir)) return dir;
    Log::Error("Data folder cannot be created: ", dir, " (", std::strerror(errno), ")");
    return {};
}

std::string Claim() {
    // Runs before gMutex is taken, because Get locks it too.
    const std::string dir = Ensure();
    if (dir.empty()) return "the data folder cannot be created";
    std::lock_guard<std::mutex> lock(gMutex);
    if (gLock >= 0) return {};
    const std::string path = dir + "/running.lock";
    // Close-on-exec: a program the game starts must not keep the folder held.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return path + " cannot be opened (" + std::strerror(errno) + ")";
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return path + " is not a regular file";
    }
    // The kernel drops this lock when the process dies, so a leftover file from a crash blocks
    // nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since pread and close may overwrite errno.
        const int err = errno;
        char pid[32] = "";
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK) return path + " cannot be locked (" + std::strerror(err) + ")";
        // An empty or failed read only leaves the process number out of the message.
        std::string holder(pid, n > 0 ? size_t(n) : 0);
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        return "in use by another running game" + (holder.empty() ? std::string() : " (process " + holder + ")");
    }
    const std::string me = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held, so a refused process leaves the holder's number alone.
    // Without the truncation, "678" over "12345" would leave a stray "5" line.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t w = ::pwrite(fd, me.data(), me.size(), 0);
    }
    // The descriptor stays open on purpose: closing it would give up the folder.
    gLock = fd;
    return {};
}

void Release() {
    std::lock_guard<std::mutex> lock(gMutex);
    // Closing drops the lock; the file itself stays for the next Claim.
    if (gLock >= 0) ::close(gLock);
    gLock = -1;
}

}  // namespace eng::DataDirectory
