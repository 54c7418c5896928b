/*
 * Reports a failed check on stderr, flushed at once so the text survives an abort that follows.
 */
#include "platform/base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace eng {

void AssertAbort() { std::abort(); }

void AssertReport(const char* condition, const char* file, int line, const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
    std::fflush(stderr);
}

}  // namespace eng
