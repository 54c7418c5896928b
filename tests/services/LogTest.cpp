/*
 * Checks what the Log calls leave in the engine's log: no line while logging is off, exactly one
 * line per call while a ScopedEnable is alive. Each test builds its own headless engine and
 * compares recent() before and after a call.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "services/Log.h"

namespace {

eng::EngineOptions Headless() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

TEST(Log, OffByDefaultWritesNothing) {
    eng::Engine e(Headless());
    EXPECT_FALSE(Log::LOG_ENABLED);
    const size_t before = e.log().recent().size();
    Log::print("a", 3);
    Log::printc("a", 3);
    EXPECT_EQ(e.log().recent().size(), before);
}

TEST(Log, LinesWhenEnabled) {
    eng::Engine e(Headless());
    Log::ScopedEnable on;
    struct Case {
        std::function<void()> call;
        std::string line;
    };
    // A space follows every argument, even an empty or the last one: "op", "", "", "3" gives "op",
    // three spaces, then "3 ".
    const Case cases[] = {
        {[] { Log::printc("a", 3); }, "<color=#0C7325>a 3 </color>"},
        {[] { Log::print("a", 3); }, "a 3 "},
        {[] { Log::print(); }, ""},
        {[] { Log::print(std::string("x"), 1.5f, 0.1, true, -7, 'c'); }, "x 1.5 0.1 true -7 c "},
        {[] { Log::printc("__upload104Statistics", 2009, "op", "", "", "3"); },
         "<color=#0C7325>__upload104Statistics 2009 op   3 </color>"},
    };
    for (const auto& c : cases) {
        const size_t before = e.log().recent().size();
        c.call();
        ASSERT_EQ(e.log().recent().size(), before + 1) << c.line;
        // The platform log may decorate a line (time, level); the text itself ends it.
        const std::string& got = e.log().recent().back();
        // Stops the test before the subtraction below could wrap around on a line shorter than the
        // expected text.
        ASSERT_GE(got.size(), c.line.size());
        EXPECT_EQ(got.substr(got.size() - c.line.size()), c.line);
    }
    // The shared builder is cleared between lines.
    Log::print("b");
    const std::string& last = e.log().recent().back();
    EXPECT_EQ(last.find("a 3"), std::string::npos);
}

}  // namespace
