// ALSA's own error lines are kept for the log instead of reaching the terminal.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "platform/audio/AlsaMessages.h"

namespace {

TEST(AlsaMessages, TheLibrarysErrorLinesAreKeptNotPrinted) {
    if (!eng::AlsaMessages::Capture()) GTEST_SKIP() << "no ALSA library here";
    eng::AlsaMessages::Take();
    // An error of the library's own: opening a PCM that no configuration defines.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << "Capture keeps the library loaded";
    using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
    auto open = reinterpret_cast<PcmOpen>(dlsym(lib, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);
    void* pcm = nullptr;
    testing::internal::CaptureStderr();
    const int rc = open(&pcm, "zindle_no_such_pcm", 0, 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_LT(rc, 0);
    EXPECT_EQ(printed, "");
    const auto lines = eng::AlsaMessages::Take();
    ASSERT_FALSE(lines.empty());
    bool named = false;
    for (const auto& l : lines) {
        EXPECT_EQ(l.rfind("ALSA: ", 0), 0u) << l;
        named |= l.find("zindle_no_such_pcm") != std::string::npos;
    }
    EXPECT_TRUE(named) << lines.front();
    EXPECT_TRUE(eng::AlsaMessages::Take().empty()) << "taken once";
    dlclose(lib);  // the reference NOLOAD took; Capture's own stays
}

}  // namespace
