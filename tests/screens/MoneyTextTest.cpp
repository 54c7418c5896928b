// The money text after the currency symbol and the countdown text of the reward day.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "screens/DailyRewardItem.h"
#include "screens/MainMenu.h"

namespace {

// Exact-text checks of two static formatters, which need no engine or scene. Each row pairs an
// amount with its expected text, and a failing row prints the amount.
struct MoneyCase {
    float gold;
    const char* text;
};

// Each bound belongs to the range below it: 999 keeps two decimals and 10000 keeps one, while
// 10000.5 is divided by 1000 and shows 10.00k.
TEST(MoneyText, ThreeRangesWithStrictBounds) {
    const MoneyCase cases[] = {
        {0.0f, "0.00"},       {3.5f, "3.50"},       {999.0f, "999.00"},      // two decimals up to 999
        {999.5f, "999.5"},    {1234.56f, "1234.6"}, {10000.0f, "10000.0"},   // one decimal up to 10000
        {12345.0f, "12.35k"}, {10000.5f, "10.00k"}, {250000.0f, "250.00k"},  // thousands above
    };
    for (const auto& c : cases) EXPECT_EQ(MainMenu::GetMoneyStr(c.gold), c.text) << c.gold;
}

// The unrounded amount picks the range, so 9999.96 shows 10000.0 and not 10.00k. Thousands are
// rounded once, after dividing: 12344.9 gives 12.3449, then 12.34k.
TEST(MoneyText, RoundsHalfAwayFromZeroAtTheLastDecimal) {
    // The amounts as written: 1.005 is stored as 1.00499999..., and still shows 1.01.
    const MoneyCase cases[] = {
        {0.004f, "0.00"},      {0.005f, "0.01"},     {0.125f, "0.13"},       {1.005f, "1.01"},
        {2.675f, "2.68"},      {0.994f, "0.99"},     {9.995f, "10.00"},      {99.999f, "100.00"},
        {1.1f, "1.10"},        {0.1f, "0.10"},       {1234.55f, "1234.6"},   {1234.549f, "1234.5"},
        {9999.96f, "10000.0"}, {12344.9f, "12.34k"}, {99999.99f, "100.00k"},
    };
    for (const auto& c : cases) EXPECT_EQ(MainMenu::GetMoneyStr(c.gold), c.text) << c.gold;
}

// NaN fails every ordered comparison, so range checks alone cannot sort it.
TEST(MoneyText, NoNumberShowsZero) {
    EXPECT_EQ(MainMenu::GetMoneyStr(std::numeric_limits<float>::quiet_NaN()), "0.00");
    EXPECT_EQ(MainMenu::GetMoneyStr(-0.001f), "0.00");  // no "-0.00"
    EXPECT_EQ(MainMenu::GetMoneyStr(-1.5f), "-1.50");
}

// Hours never roll over into days: 90000 seconds stay 25 hours.
TEST(CountdownText, HoursMinutesSecondsTwoDigitsAtLeast) {
    EXPECT_EQ(DailyRewardItem::GetLeftTimeStr(0), "00:00:00");
    EXPECT_EQ(DailyRewardItem::GetLeftTimeStr(59), "00:00:59");
    EXPECT_EQ(DailyRewardItem::GetLeftTimeStr(3725), "01:02:05");
    EXPECT_EQ(DailyRewardItem::GetLeftTimeStr(79200), "22:00:00");
    EXPECT_EQ(DailyRewardItem::GetLeftTimeStr(90000), "25:00:00");
    EXPECT_EQ(DailyRewardItem::GetLeftTimeStr(360000), "100:00:00");
}

}  // namespace
