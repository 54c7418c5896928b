// The "#0.0" figure: half away from zero, on the value's 15 significant digits.
#include <gtest/gtest.h>

#include "app/OneDecimalText.h"

namespace {

TEST(OneDecimalTextTest, RoundsHalfAwayFromZeroToOneDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.25, "0.3"},  // half-to-even would give 0.2
        {0.35, "0.4"},  // stored as 0.34999999999999998
        {0.15, "0.2"},  // stored as 0.14999999999999999
        {0.05, "0.1"},   {0.04, "0.0"},    {0.0, "0.0"},     {0.96, "1.0"},         {9.95, "10.0"},
        {2.7, "2.7"},    {12.345, "12.3"}, {99.96, "100.0"}, {1234.05, "1234.1"},   {0.0001, "0.0"},
        {-0.25, "-0.3"}, {-0.04, "0.0"},   {5e-324, "0.0"},  {0.2499999999, "0.2"},  // below the half by more than the 15-digit view hides
    };
    for (const auto& c : cases) EXPECT_EQ(OneDecimalText(c.value), c.text) << c.value;
}

}  // namespace
