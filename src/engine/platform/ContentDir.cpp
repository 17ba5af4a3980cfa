/*
 * Finds the game's content folder by trying a short list of places, the ones relative to the
 * running binary first. Find and NotFoundMessage both walk the list from Candidates, so the error
 * names the places that were tried.
 */
#include "engine/platform/ContentDir.h"

#include <algorithm>
#include <filesystem>

// The build sets these; the fallbacks keep a stray compile of this file working.
#ifndef SCRUBLA_CONTENT_FROM_BINARY
#define SCRUBLA_CONTENT_FROM_BINARY "../../content"
#endif
#ifndef SCRUBLA_INSTALLED_CONTENT_FROM_BINARY
#define SCRUBLA_INSTALLED_CONTENT_FROM_BINARY "../share/scrubla/content"
#endif
#ifndef SCRUBLA_INSTALLED_CONTENT_DIR
#define SCRUBLA_INSTALLED_CONTENT_DIR "/usr/local/share/scrubla/content"
#endif
#ifndef SCRUBLA_DEFAULT_CONTENT_DIR
#define SCRUBLA_DEFAULT_CONTENT_DIR "content"
#endif

namespace eng::ContentDir {
namespace fs = std::filesystem;

std::vector<std::string> Candidates(const std::string& binaryDir) {
    std::vector<std::string> out;
    auto add = [&](const fs::path& p) {
        // Resolves ".." in the text alone, so it works for folders that do not exist and lets
        // equal places compare equal: a binary in /usr/local/bin leads to
        // /usr/local/share/scrubla/content, the fallback install folder, which is then listed
        // once.
        const std::string s = p.lexically_normal().string();
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    if (!binaryDir.empty()) {
        add(fs::path(binaryDir) / SCRUBLA_CONTENT_FROM_BINARY);
        add(fs::path(binaryDir) / SCRUBLA_INSTALLED_CONTENT_FROM_BINARY);
    }
    add(SCRUBLA_INSTALLED_CONTENT_DIR);
    add(SCRUBLA_DEFAULT_CONTENT_DIR);
    return out;
}

std::string BinaryDir() {
    std::error_code ec;
    // With an error code a failed read gives an empty path and does not throw.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "";
    return exe.parent_path().string();
}

std::string Find() {
    // Keeps is_directory from throwing; a place that cannot be examined counts as absent.
    std::error_code ec;
    // A folder counts once it holds scenes: the build makes the folder before filling it.
    for (const std::string& dir : Candidates(BinaryDir()))
        if (fs::is_directory(fs::path(dir) / "scenes", ec)) return dir;
    return "";
}

std::string NotFoundMessage() {
    std::string places;
    for (const std::string& dir : Candidates(BinaryDir())) places += (places.empty() ? "" : ", ") + dir;
    return "no content folder found (looked in " + places + "; set one with --content-dir DIR)";
}

}  // namespace eng::ContentDir
