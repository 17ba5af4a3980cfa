#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace eng {

void AssertFailed(const char* condition, const char* file, int line, const char* message) {
    // Straight to stderr as well: a test's log capture must not swallow why it stopped.
    std::fprintf(stderr, "assertion failed: %s (%s:%d): %s\n", condition, file, line, message);
    std::fflush(stderr);
    Log::Error("assertion failed: ", condition, " (", file, ":", line, "): ", message);
    std::abort();
}

}  // namespace eng
