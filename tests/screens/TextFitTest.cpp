// Texts that can grow stay on one line in their boxes: the shrink-to-fit size search, and
// the balance counters of the menu and the daily-task screen with long amounts, measured
// with the headless width estimate (the render tests measure the drawn pixels).
#include <gtest/gtest.h>

#include <map>

#include "screens/MenuFixture.h"
#include "platform/ui/EstimatedTextMeasure.h"
#include "platform/ui/UiSystem.h"
#include "scenes/UiLayoutKit.h"

namespace {

using menutest::MenuTest;

// Width = characters x size x 0.5; counts every measurement.
class CountingMeasure : public eng::TextMeasure {
public:
    float LineWidth(std::string_view text, int pixelSize, bool) override {
        ++calls;
        return static_cast<float>(text.size()) * static_cast<float>(pixelSize) * 0.5f;
    }
    int calls = 0;
};

TEST(TextFit, LargestSizeThatFitsBetweenTheBounds) {
    eng::UiText t;
    t.fontSize = 60;
    t.minFontSize = 30;
    t.text = "12345678";  // 4 x size wide
    CountingMeasure m;
    EXPECT_EQ(t.ShownFontSize(100, 1.0f, m), 60) << "without bestFit the size is the authored one";
    t.bestFit = true;
    const struct {
        float box;
        float pixelsPerUnit;
        int shown;
    } cases[] = {
        {400, 1.0f, 60},                                    // fits at the maximum
        {240, 1.0f, 60},                                    // exactly
        {239, 1.0f, 59}, {180, 1.0f, 45}, {121, 1.0f, 30},  // the minimum fits
        {100, 1.0f, 30},                                    // nothing fits: the minimum, on one line
        {180, 0.5f, 44},                                    // a smaller screen measures in its own pixels (22 px)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("box " + std::to_string(c.box));
        EXPECT_EQ(t.ShownFontSize(c.box, c.pixelsPerUnit, m), c.shown);
        // The result is the largest fitting size: one size more would not fit.
        if (c.shown < t.fontSize && c.shown > t.minFontSize) {
            EXPECT_GT(m.LineWidth(t.text, static_cast<int>(std::lround((c.shown + 1) * c.pixelsPerUnit)), false),
                      c.box * c.pixelsPerUnit);
        }
    }
    m.calls = 0;
    t.ShownFontSize(180, 1.0f, m);
    EXPECT_LE(m.calls, 8) << "a bisection, not a walk through every size";
}

// Screen rectangle of a UI object, in reference units.
struct Rect {
    glm::vec2 mn, mx;
};
Rect RectOf(eng::Engine& e, const eng::GameObject& o) {
    Rect r;
    EXPECT_TRUE(e.Get<eng::UiSystem>().ScreenRect(o, r.mn, r.mx)) << o.name();
    return r;
}

// The amount fits its box on one line, above its minimum size, and keeps clear of its icon.
void ExpectFitsBesideIcon(eng::Engine& e, const eng::UiText& amount, int minimum) {
    eng::EstimatedTextMeasure m;
    const Rect box = RectOf(e, amount.gameObject());
    const int shown = amount.ShownFontSize(box.mx.x - box.mn.x, 1.0f, m);
    EXPECT_GE(shown, minimum) << amount.text;
    EXPECT_LE(m.LineWidth(amount.text, shown, amount.bold), box.mx.x - box.mn.x) << amount.text;
    const eng::Transform* icon = amount.transform().parent()->Find("Icon");
    ASSERT_NE(icon, nullptr);
    const Rect i = RectOf(e, icon->gameObject());
    EXPECT_GE(box.mn.x - i.mx.x, uikit::kIconTextGap - 0.01f) << amount.text << ": the text box touches the icon";
}

TEST_F(MenuTest, LongBalancesStayOnOneLineBesideTheirIcons) {
    const struct {
        const char* symbol;
        const char* cash;
        const char* shown;
    } cases[] = {
        {"Rp", "12000", "Rp12.00k"}, {"$", "10000", "$10000.0"}, {"Rp", "9000", "Rp9000.0"},
        {"$", "999", "$999.00"},     {"R$", "12.5", "R$12.50"},  {"$", "0.1", "$0.10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        java.cash = c.cash;
        java.symbol = c.symbol;
        java.coins = 1234567;
        java.AnswerBalance(true);
        menutest::Scene& s = LoadLevel(3);
        ASSERT_EQ(TextOf(s.menu->moneyText), c.shown);
        ExpectFitsBesideIcon(engine, *s.menu->moneyText.Get(), 40);
        ExpectFitsBesideIcon(engine, *s.menu->goldText.Get(), 40);
        s.daily->gameObject().SetActive(true);
        s.daily->goldUIObj.Get()->SetActive(true);  // as a cash reward shows it
        s.daily->UpdateGold();
        ASSERT_EQ(TextOf(s.daily->myMoneyText), c.shown);
        ExpectFitsBesideIcon(engine, *s.daily->myMoneyText.Get(), 40);
        ExpectFitsBesideIcon(engine, *s.daily->myGoldText.Get(), 40);
    }
}

}  // namespace
