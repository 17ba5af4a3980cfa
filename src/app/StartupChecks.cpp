#include "app/StartupChecks.h"

#include "engine/platform/ContentDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"

namespace scr {
namespace {

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

bool IsDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bare "shot.png" has an empty parent and gives ".", while "out/shot.png" gives "out".
std::string ParentOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// "" when `path` can be written; otherwise why not. A file made only to find out is
// removed again.
std::string ProbeFile(const std::string& path) {
    if (IsDir(path)) return "it is a folder";
    // Opened without O_CREAT or O_TRUNC, so a file that already exists is tested without losing
    // its contents.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return "";
    }
    // Only a missing file goes on to the creation test; any other error, such as a denied
    // permission, is the answer itself.
    if (errno != ENOENT) return Reason();
    const std::string parent = ParentOf(path);
    if (!IsDir(parent)) return "its folder " + parent + " does not exist";
    // O_EXCL makes the call fail if the file has appeared in the meantime, so the unlink below
    // removes only a file made here.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Reason();
    ::close(fd);
    ::unlink(path.c_str());
    return "";
}

bool CheckLog(const std::string& path) {
    // An empty path means the option was not given, so there is nothing to check.
    if (path.empty()) return true;
    if (std::string why = ProbeFile(path); !why.empty()) {
        eng::Log::Error("--log: cannot write ", path, " (", why, ")");
        return false;
    }
    eng::Log::SetFile(path);
    return true;
}

// stat succeeds on a folder whose entries may not be listed, so this opens it. On failure errno is
// left for the caller's Reason().
bool Readable(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    ::closedir(d);
    return true;
}

bool CheckContent(eng::CommandLineOptions& o) {
    // A folder that differs from the default was chosen on the command line: it is accepted or
    // refused as it is, with no search for another. The default leads to the candidate search
    // below, where the first match wins.
    if (o.contentDir != eng::CommandLine::DefaultContentDir()) {
        std::string why;
        if (!fs::exists(o.contentDir))
            why = "does not exist";
        else if (!IsDir(o.contentDir))
            why = "is not a folder";
        else if (!Readable(o.contentDir))
            why = "cannot be read (" + Reason() + ")";
        if (why.empty()) return true;
        eng::Log::Error("--content-dir: ", o.contentDir, " ", why);
        return false;
    }
    std::string looked;
    for (const std::string& dir : ContentDirCandidates()) {
        // The build makes the folder (with its CMake files) before it fills it.
        if (IsDir(dir + "/scenes") && Readable(dir)) {
            o.contentDir = dir;
            return true;
        }
        // Collects the rejected folders so that the error can name every place that was searched.
        looked += (looked.empty() ? "" : ", ") + dir;
    }
    eng::Log::Error("no game content found (looked in ", looked,
                    "); build it with scripts/play or name it with --content-dir DIR");
    return false;
}

bool CheckDataDir() {
    const std::string dir = eng::DataDirectory::Get();
    if (fs::exists(dir) && !IsDir(dir)) {
        eng::Log::Error("data folder ", dir, " is a file, not a folder (choose one with --data-dir DIR)");
        return false;
    }
    // Ensure says itself why the folder cannot be made.
    if (eng::DataDirectory::Ensure().empty()) return false;
    const std::string probe = dir + "/.write-check-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        eng::Log::Error("data folder ", dir, " cannot be written (", Reason(),
                        "); progress could not be saved (choose another with --data-dir DIR)");
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    const std::string store = dir + "/prefs.db";
    if (fs::exists(fs::symlink_status(store))) {
        // Anything but a plain file (a FIFO would block the open for ever) is refused
        // before anything opens it.
        struct stat st {};
        if (::lstat(store.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            eng::Log::Error("preference store ", store, " is not a file (",
                            S_ISDIR(st.st_mode)    ? "a folder"
                            : S_ISLNK(st.st_mode)  ? "a symbolic link"
                            : S_ISFIFO(st.st_mode) ? "a FIFO"
                                                   : "a special file",
                            "); it was left untouched");
            return false;
        }
        const int s = ::open(store.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        // A store we may only read is played from memory (the store says so itself);
        // anything else in its place (a folder, a link) cannot be played at all.
        if (s < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) return true;
        if (s < 0) {
            eng::Log::Error("preference store ", store, " cannot be opened read-write (", Reason(),
                            "); it was left untouched");
            return false;
        }
        ::close(s);
    }
    return true;
}

bool CheckScreenshot(const std::string& path) {
    if (path.empty()) return true;
    if (std::string why = ProbeFile(path); !why.empty()) {
        eng::Log::Error("--screenshot: cannot write ", path, " (", why, ")");
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ContentDirCandidates() {
    // Beside the build folder, then the install prefix's share folder (ContentDir.h).
    return eng::ContentDir::Candidates(eng::ContentDir::BinaryDir());
}

bool CheckPaths(eng::CommandLineOptions& o) {
    return CheckLog(o.logFile) && CheckContent(o) && CheckDataDir() && CheckScreenshot(o.screenshot);
}

}  // namespace scr
