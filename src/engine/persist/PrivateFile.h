// PrivateFile: small files of the data folder, read and replaced safely.
//
//     std::string text, why;
//     if (eng::ReadRegularFile(path, 1 << 20, text, why) == eng::ReadResult::Ok) ...
//     if (!eng::ReplaceFile(path, text, why)) Log::Error("cannot write ", path, ": ", why);
// ReplaceFile writes a fresh temporary file beside `path` (mode 0600, never through a
// link, a name no other writer uses), syncs it and renames it over `path`, so a reader
// (another process included) sees the old text or the new one, never a mix.
// ReadRegularFile refuses what is not a plain file (a FIFO would block the reader for
// ever, a link may point anywhere) and a file larger than `maxBytes`, without reading it.
// KeepAside links or copies a damaged file to "<path>.<what>-<UTC time>[-N]" so nothing
// is lost when the game starts afresh; it returns the new name, or "".
#pragma once

#include <cstddef>
#include <string>

namespace eng {

enum class ReadResult { Ok, Missing, Refused };

ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why);
bool ReplaceFile(const std::string& path, const std::string& text, std::string& why);
std::string KeepAside(const std::string& path, const std::string& what);

}  // namespace eng
