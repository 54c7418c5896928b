// The JVM runs under the address sanitizer, but LeakSanitizer's scan at exit crashes on the
// JVM's threads (and the JVM never frees its own blocks): this binary checks no leaks.
#include "support/AddressSanitizer.h"

#if ZINDLE_TEST_ASAN
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
