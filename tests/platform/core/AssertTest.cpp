// Programmer errors stop the test build at the place of the fault, with a message.
#include <gtest/gtest.h>

#include "platform/base/Assert.h"
#include "platform/core/Engine.h"

TEST(AssertDeathTest, CurrentEngineWithNoneAliveAbortsNamingTheFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(eng::Engine::CurrentOrNull(), nullptr);
    EXPECT_DEATH(eng::Engine::Current(), "assertion failed: g_current != nullptr .*no engine alive");
}

TEST(AssertDeathTest, HoldingConditionDoesNothing) {
    int evaluated = 0;
    ENG_ASSERT(++evaluated == 1, "evaluated once");
    EXPECT_EQ(evaluated, 1);
}
