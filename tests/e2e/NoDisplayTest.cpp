// The game window with no screen to show it: one sentence naming --headless, exit 3, at
// once, instead of a game playing unseen (or exit 2, kept for bad options).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Run.h"
#include "support/ZindleProcess.h"

// The cases share one data directory and differ only in the environment and arguments they add.
// Each must end the same way, so a display that is named but not served counts as no display at
// all.
TEST(NoDisplayTest, AWindowWithNoUsableDisplayIsRefusedInOneSentence) {
    e2e::DataDir dir;
    // SDL's dummy audio driver needs no sound device, so the outcome depends on the display alone.
    const std::vector<std::string> base = {"-SDL_VIDEODRIVER", "-DISPLAY", "-WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"};
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"no display at all", {}, {}},
        {"no display, a timed run", {}, {"--seconds", "5"}},
        {"an X display nobody serves", {"DISPLAY=:59531"}, {}},
        {"an X display over TCP nobody serves", {"DISPLAY=127.0.0.1:59531"}, {}},
        {"a Wayland display nobody serves", {"WAYLAND_DISPLAY=zindle-test-none"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = base;
        // The case's own entries go after the base, so DISPLAY=:59531 follows the "-DISPLAY" entry
        // in the list.
        env.insert(env.end(), c.env.begin(), c.env.end());
        std::vector<std::string> args{"--data-dir", dir.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testsupport::RunZindleProcess(args, env);
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
        // Exactly one newline means one finished line; a second line of diagnostics would fail
        // here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
