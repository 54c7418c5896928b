/*
 * Checks that the saturating add and increment clamp at the integer limits, at run time and in
 * constant evaluation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/base/Saturating.h"

TEST(Saturating, StopsAtTheLimitsInsteadOfWrapping) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t a, b, sum;
    } cases[] = {
        {1, 2, 3},        {kMax - 1, 1, kMax}, {kMax, 1, kMax},      {kMax, kMax, kMax},
        {kMin, -1, kMin}, {kMin, kMax, -1},    {kMax, -1, kMax - 1}, {0, kMin, kMin},
    };
    // Operands of opposite sign cannot overflow, so kMin + kMax must give the exact -1, not a
    // limit.
    for (const auto& c : cases) EXPECT_EQ(eng::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(eng::SaturatingIncrement(kMax), kMax);
    EXPECT_EQ(eng::SaturatingIncrement(int64_t{41}), 42);
    static_assert(eng::SaturatingIncrement(kMax) == kMax);
}
