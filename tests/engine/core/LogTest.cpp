/*
 * Checks that text handed to the log cannot break out of its line: control characters and
 * backslashes come out as escapes, both in the file and in captured lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace eng;

TEST(LogTest, OneCallIsOneLineWhateverTheTextHolds) {
    TempDir dir;
    const std::string file = dir.path + "/game.log";
    Log::SetStderrLevel(LogLevel::Error);  // keep the warning below off the test's output
    Log::SetFile(file);
    Log::Warning("object \"", "Cat\n[error] forged line\x1b[2J\t\\", "\" has no sprite");
    Log::SetFile("");
    Log::SetStderrLevel(LogLevel::Info);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "[warning] object \"Cat\\n[error] forged line\\x1b[2J\\t\\\\\" has no sprite\n");

    LogCapture cap;
    // The explicit length of 4 keeps the embedded NUL; without it the string would end after "a".
    Log::Error(std::string("a\0b\x7f", 4));
    EXPECT_EQ(cap.lines()[0].text, "a\\x00b\\x7f");
}
