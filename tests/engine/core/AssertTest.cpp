#include <gtest/gtest.h>

#include "engine/core/Assert.h"

namespace {

int calls = 0;
bool Counted(bool v) {
    ++calls;
    return v;
}

#if defined(SCRUBLA_ASSERTS) && SCRUBLA_ASSERTS
// Debug and sanitizer builds: a broken contract stops at once and says where and why.
TEST(AssertDeathTest, AFailedCheckStopsWithTheConditionAndTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ENG_ASSERT(Counted(false), "masks are one 8-bit channel"),
                 "assertion failed: Counted\\(false\\) \\(.*AssertTest.cpp:[0-9]+\\): masks are one 8-bit channel");
}

TEST(Assert, APassingCheckCarriesOn) {
    calls = 0;
    ENG_ASSERT(Counted(true), "never shown");
    EXPECT_EQ(calls, 1);
}
#else
// Optimised builds: the check costs nothing, not even the condition's evaluation.
TEST(Assert, OptimisedBuildsEvaluateNothing) {
    calls = 0;
    ENG_ASSERT(Counted(false), "never shown");
    EXPECT_EQ(calls, 0);
}
#endif

}  // namespace
