/*
 * Turns each message into one escaped line and, under a single mutex, hands it either to the
 * innermost LogCapture or to stderr and the log file. Captures form a stack linked through
 * previous_ with gCapture on top, so they must end in the reverse order of their creation.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace eng {
namespace {
std::mutex gMutex;
std::string gLastError;
LogCapture* gCapture = nullptr;
std::ofstream gFile;
LogLevel gStderrLevel = LogLevel::Info;

const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "";
}
}  // namespace

std::string Log::Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable. The unsigned cast
        // matters: as a negative char they would fail the first test.
        if (c >= 0x20 && c != 0x7f && c != '\\') {
            out += ch;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // Doubled so that a backslash and an n in the text cannot be mistaken for an escaped
            // newline.
            case '\\': out += "\\\\"; break;
            default: {
                static const char* hex = "0123456789abcdef";
                out += "\\x";
                // High four bits first: 0x1b gives 1 and 11, written as \x1b.
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    return out;
}

void Log::Write(LogLevel level, const std::string& raw) {
    // Names and texts from content reach the log as they are: escaped, a newline or a
    // terminal sequence in one cannot forge a line or repaint the terminal.
    const std::string text = Escape(raw);
    std::lock_guard<std::mutex> lock(gMutex);
    // Recorded before the capture check, so captured errors count for LastError too.
    if (level == LogLevel::Error) gLastError = text;
    if (gCapture) {
        gCapture->lines_.push_back({level, text});
        // A captured line skips the file as well as stderr, and is kept whatever its level.
        return;
    }
    if (level >= gStderrLevel) std::fprintf(stderr, "[%s] %s\n", Prefix(level), text.c_str());
    // The stderr level does not apply here; the file gets every level.
    if (gFile.is_open()) {
        gFile << '[' << Prefix(level) << "] " << text << '\n';
        gFile.flush();
    }
}

void Log::SetFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(gMutex);
    // An ofstream that is still open would fail to open another path.
    if (gFile.is_open()) gFile.close();
    if (path.empty()) return;
    // Born 0600 whatever the umask: the log names the player's folders and files.
    if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    gFile.open(path, std::ios::app);
}

void Log::SetStderrLevel(LogLevel level) { gStderrLevel = level; }

std::string Log::LastError() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLastError;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(gMutex);
    previous_ = gCapture;
    gCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(gMutex);
    gCapture = previous_;
}

// Searches the escaped text, so a tab must be looked for as a backslash and a t.
bool LogCapture::Contains(const std::string& fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace eng
