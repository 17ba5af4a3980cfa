// ENG_ASSERT: a programmer's error stops the program where it happens.
//
//     ENG_ASSERT(mask.format() == TextureFormat::R8, "masks are one 8-bit channel");
//     if (mask.format() != TextureFormat::R8) return;   // optimised builds carry on
//
// For broken contracts between pieces of code (a call in the wrong order, an argument no
// caller may pass), never for bad content, stored records or input: those log one line and
// carry on. On in debug and sanitizer builds (SCRUBLA_ASSERTS, set by the build): a failed
// check prints the condition, where it is and the message, and aborts. In optimised builds
// it compiles to nothing, so the code after it must still survive what it guards.
#pragma once

namespace eng {
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line, const char* message);
}  // namespace eng

#if defined(SCRUBLA_ASSERTS) && SCRUBLA_ASSERTS
#define ENG_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::eng::AssertFailed(#condition, __FILE__, __LINE__, message))
#else
#define ENG_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
