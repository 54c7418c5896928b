/*
 * Checks that a block of named colours behaves the same whether an entry sits in its inline slots
 * or past them. One block is filled, overwritten, copied and cleared in turn, and each step relies
 * on the state left by the one before.
 */
#include <gtest/gtest.h>

#include "platform/scene/Material.h"

namespace {

TEST(PropertyBlockTest, ColoursBySetOrderBeyondTheInlineOnesAndCopiesKeepThem) {
    eng::MaterialPropertyBlock block;
    EXPECT_TRUE(block.isEmpty());
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), grey(0.5f);
    block.SetColor("_Color", red);
    block.SetColor("_Tint", green);
    block.SetColor("_Rim", blue);    // past the inline ones
    block.SetColor("_Color", grey);  // replaced in place
    block.SetColor("_Rim", red);
    EXPECT_FALSE(block.isEmpty());
    EXPECT_EQ(block.FindColor("_Color"), grey);
    EXPECT_EQ(block.FindColor("_Tint"), green);
    EXPECT_EQ(block.FindColor("_Rim"), red);
    EXPECT_FALSE(block.FindColor("_Other").has_value());
    // FindColor tells a missing name from a stored zero colour; GetColor gives zero for both.
    EXPECT_EQ(block.GetColor("_Other"), glm::vec4(0.0f));
    eng::MaterialPropertyBlock copy;
    copy.SetColor("_Old", blue);
    // Assignment replaces the target's entries rather than merging them, so "_Old" must vanish.
    copy = block;
    EXPECT_EQ(copy.FindColor("_Rim"), red);
    EXPECT_FALSE(copy.FindColor("_Old").has_value());
    block.Clear();
    EXPECT_TRUE(block.isEmpty());
    EXPECT_FALSE(block.FindColor("_Color").has_value());
    EXPECT_FALSE(block.FindColor("_Rim").has_value());
    block.SetColor("_Rim", green);  // a cleared block starts over inline
    EXPECT_EQ(block.FindColor("_Rim"), green);
    EXPECT_EQ(copy.FindColor("_Color"), grey);
}

}  // namespace
