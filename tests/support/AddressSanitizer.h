#pragma once
// ZINDLE_TEST_ASAN is 1 when the build runs under the address sanitizer: GCC defines
// __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer) instead.
#if defined(__SANITIZE_ADDRESS__)
#define ZINDLE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZINDLE_TEST_ASAN 1
#endif
#endif
#ifndef ZINDLE_TEST_ASAN
#define ZINDLE_TEST_ASAN 0
#endif
