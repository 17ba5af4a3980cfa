/*
 * Get works the path out anew on each call, from gOverride or else the environment, and Ensure
 * then creates it. gMutex guards the override alone and is released before any folder is made.
 */
#include "engine/persist/DataDirectory.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace eng::DataDirectory {
namespace {
std::mutex gMutex;
std::string gOverride;

bool MakeDirs(const std::string& path) {
    // Walk the components so a fresh home still gets ~/.local/share/scrubla.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        // For /a/b this makes /a, then /a/b; starting at 1 skips the empty part before the leading
        // slash.
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    // mkdir reports EEXIST for a plain file too, so the final path must still prove to be a
    // folder.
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
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/scrubla";
    if (const char* home = std::getenv("HOME"); home && home[0])
        return std::string(home) + "/.local/share/scrubla";
    // Relative, so it depends on the directory the process runs in.
    return "./scrubla-data";
}

std::string Ensure() {
    std::string dir = Get();
    if (MakeDirs(dir)) return dir;
    Log::Error("Data folder cannot be created: ", dir, " (", std::strerror(errno), ")");
    return {};
}

}  // namespace eng::DataDirectory
