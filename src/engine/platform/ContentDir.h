// ContentDir: where the game's content folder is when no --content-dir is given.
//
//     std::string dir = eng::ContentDir::Find();        // "" when no candidate exists
//     if (dir.empty()) Log::Error(eng::ContentDir::NotFoundMessage());
// Looked at in order:
//   1. the build's content folder, reached from the running binary's own folder, so a
//      build tree can be moved or copied and still runs;
//   2. share/scrubla/content of the prefix the binary is installed under, also reached
//      from the binary (a .deb unpacked anywhere, or a relocated install);
//   3. the same folder under the configured install prefix;
//   4. the build's content folder by its absolute path (tools and tests built elsewhere
//      in the tree).
// Traps: the binary's folder comes from /proc/self/exe; where that cannot be read only
// 3 and 4 are tried.
#pragma once

#include <string>
#include <vector>

namespace eng::ContentDir {
// The places above, in order, for a binary living in `binaryDir` (duplicates dropped).
std::vector<std::string> Candidates(const std::string& binaryDir);
// The folder of the running binary, or "" when it cannot be told.
std::string BinaryDir();
// The first candidate for the running binary that holds a scenes/ folder; "" when none
// does.
std::string Find();
// One line naming every place that was looked at.
std::string NotFoundMessage();
}  // namespace eng::ContentDir
