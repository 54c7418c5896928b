#include "platform/base/RuntimeLibrary.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// zlib is linked into every build, so its runtime library is on any machine that runs this.
constexpr const char* kPresent = "libz.so.1";

TEST(RuntimeLibraryTest, MissingLibraryIsNamedInTheFailure) {
    std::string failure;
    RuntimeLibrary lib = RuntimeLibrary::Open("libzindle-no-such-library.so.9", false, failure);
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(failure.rfind("libzindle-no-such-library.so.9 cannot be loaded: ", 0), 0u) << failure;
    // Nothing resolves from a library that is not there, and the first failure stands.
    const char* (*version)() = nullptr;
    lib.Resolve("zlibVersion", version, failure);
    EXPECT_EQ(version, nullptr);
    EXPECT_NE(failure.find("cannot be loaded"), std::string::npos) << failure;
}

TEST(RuntimeLibraryTest, ResolvesPresentSymbolsAndKeepsTheFirstMissingOne) {
    std::string failure;
    RuntimeLibrary lib = RuntimeLibrary::Open(kPresent, false, failure);
    ASSERT_TRUE(lib.IsOpen()) << failure;
    const char* (*version)() = nullptr;
    lib.Resolve("zlibVersion", version, failure);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_NE(version(), nullptr);

    void (*first)() = nullptr;
    void (*second)() = nullptr;
    lib.Resolve("zindle_no_such_function", first, failure);
    lib.Resolve("zindle_another_missing_one", second, failure);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(failure, std::string(kPresent) + " has no zindle_no_such_function");
    lib.Close();
    EXPECT_FALSE(lib.IsOpen());
}

}  // namespace
}  // namespace eng
