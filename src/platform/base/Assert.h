#pragma once
// ENG_ASSERT(condition, message): a programmer error, as opposed to bad data (logged and
// replaced by a safe value) or a broken install (one clear message at start-up). A failed
// assertion prints the condition, place and message on stderr and aborts, in every build
// Release included: the asserts guard memory safety (a null engine, a dead object), and
// going on would turn the fault into a dereference somewhere later.
//
//   ENG_ASSERT(g_current != nullptr, "no engine is current");
namespace eng {

[[noreturn]] void AssertAbort();
void AssertReport(const char* condition, const char* file, int line, const char* message);

}  // namespace eng

#define ENG_ASSERT(condition, message)                                      \
    do {                                                                    \
        if (!(condition)) {                                                 \
            ::eng::AssertReport(#condition, __FILE__, __LINE__, (message)); \
            ::eng::AssertAbort();                                           \
        }                                                                   \
    } while (false)
