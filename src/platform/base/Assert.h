#pragma once
// ENG_ASSERT(condition, message): a programmer error, as opposed to bad data (logged and
// replaced by a safe value) or a broken install (one clear message at start-up). A failed
// assertion prints the condition, place and message on stderr; builds other than Release
// (the tests, the sanitizer build, debugging) then abort, so the fault is caught where
// it happens rather than as a null dereference somewhere later.
//
//   ENG_ASSERT(g_current != nullptr, "no engine is current");
namespace eng {

[[noreturn]] void AssertAbort();
void AssertReport(const char* condition, const char* file, int line, const char* message);

}  // namespace eng

#ifdef ZINDLE_ASSERT_ABORT
#define ENG_ASSERT(condition, message)                                      \
    do {                                                                    \
        if (!(condition)) {                                                 \
            ::eng::AssertReport(#condition, __FILE__, __LINE__, (message)); \
            ::eng::AssertAbort();                                           \
        }                                                                   \
    } while (false)
#else
#define ENG_ASSERT(condition, message)                                                    \
    do {                                                                                  \
        if (!(condition)) ::eng::AssertReport(#condition, __FILE__, __LINE__, (message)); \
    } while (false)
#endif
