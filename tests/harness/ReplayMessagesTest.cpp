// The replay's messages count in words that agree with their numbers.
#include <gtest/gtest.h>

#include "harness/ReplaySession.h"

namespace {

TEST(ReplayMessages, CountsAgreeWithTheirNouns) {
    struct Case {
        uint64_t n;
        const char* noun;
        const char* text;
    };
    for (const Case& c : {Case{0, "checkpoint", "0 checkpoints"}, Case{1, "checkpoint", "1 checkpoint"},
                          Case{2, "checkpoint", "2 checkpoints"}, Case{1, "frame", "1 frame"},
                          Case{5400000, "frame", "5400000 frames"}, Case{1, "data file", "1 data file"}})
        EXPECT_EQ(ReplaySession::Count(c.n, c.noun), c.text);
}

}  // namespace
