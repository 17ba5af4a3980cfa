// The game's log: information, warning and error lines.
//
// Lines go to stderr (and to the log file once SetFile is called). One call is one line:
// control characters and backslashes in the text are escaped (\n, \t, \x1b, \\), so
// content strings quoted in a message cannot break it up. Tests capture the escaped
// lines with a LogCapture, which also keeps them off stderr while it lives:
//     eng::LogCapture cap;  DoThing();  EXPECT_TRUE(cap.Contains("SFX Id duplicate: "));
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Write(LogLevel level, const std::string& text);
// The text as a line shows it.
std::string Escape(const std::string& text);
// Also append every line to this file (created if absent). Empty path stops it.
void SetFile(const std::string& path);
// Lines below this level are not printed to stderr (captures still see them).
void SetStderrLevel(LogLevel level);
// The last error line written (as it shows), for a screen that must say why it stopped.
std::string LastError();

template <class... A>
std::string Concat(const A&... a) {
    std::ostringstream s;
    (s << ... << a);
    return s.str();
}
template <class... A>
void Info(const A&... a) {
    Write(LogLevel::Info, Concat(a...));
}
template <class... A>
void Warning(const A&... a) {
    Write(LogLevel::Warning, Concat(a...));
}
template <class... A>
void Error(const A&... a) {
    Write(LogLevel::Error, Concat(a...));
}
}  // namespace Log

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(const std::string& fragment) const;
    int Count(LogLevel level) const;
    void clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, const std::string&);
    std::vector<LogLine> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace eng
