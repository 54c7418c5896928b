// Shrink-to-fit texts drawn by the GL renderer (SDL's offscreen driver; skipped where no
// GL context can be made) and read back: a long balance stays on one line inside its box,
// where the same text without the option wraps onto two. Also: the headless width
// estimate never claims a fit that the font denies.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextCache.h"
#include "platform/render/Window.h"
#include "support/OffscreenWindow.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EstimatedTextMeasure.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace {

constexpr int kWidth = 540;  // half the reference screen: 2 units a pixel
constexpr int kHeight = 960;

struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};
Ink InkOf(const eng::render::Image& img) {
    Ink k;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const auto p = img.At(x, y);
            if (p[0] < 120) continue;
            k.x0 = std::min(k.x0, x);
            k.x1 = std::max(k.x1, x);
            k.y0 = std::min(k.y0, y);
            k.y1 = std::max(k.y1, y);
            ++k.count;
        }
    return k;
}

class TextFitRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override {
        std::string why;
        window = testsupport::OffscreenWindow(kWidth, kHeight, &why);
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
        auto* cam = engine.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<eng::Camera>()->backgroundColor = {0, 0, 0, 1};
        auto* canvas = engine.CreateGameObject("Ui");
        canvas->AddComponent<eng::Canvas>();
        auto* o2 = engine.CreateGameObject("Amount", &canvas->transform());
        o2->AddComponent<eng::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {kBox.x, kBox.y});
        text = o2->AddComponent<eng::UiText>();
        text->fontSize = 60;
        text->bold = true;
        text->color = {1, 1, 1, 1};
    }
    eng::render::Image Draw() {
        window->Render(engine);
        return eng::render::ReadFramebuffer(kWidth, kHeight);
    }

    // The menu's balance box, in reference units; 145 x 50 pixels here.
    static inline const glm::vec2 kBox{290, 100};
    eng::Engine engine;
    std::unique_ptr<eng::render::GlWindow> window;
    eng::UiText* text = nullptr;
};

TEST_F(TextFitRender, LongBalanceStaysOnOneLineInsideItsBox) {
    const int boxX0 = (kWidth - static_cast<int>(kBox.x / 2)) / 2, boxX1 = boxX0 + static_cast<int>(kBox.x / 2);
    const int boxY0 = (kHeight - static_cast<int>(kBox.y / 2)) / 2, boxY1 = boxY0 + static_cast<int>(kBox.y / 2);
    for (const char* s : {"Rp12.00k", "$10000.0", "Rp9000.0", "$999.00", "R$12.50"}) {
        SCOPED_TRACE(s);
        text->text = s;
        text->bestFit = false;
        const Ink wrapped = InkOf(Draw());
        text->bestFit = true;
        text->minFontSize = 30;
        const Ink fitted = InkOf(Draw());
        ASSERT_GT(fitted.count, 100);
        // Inside the box (a pixel of antialiasing at the edges).
        EXPECT_GE(fitted.x0, boxX0 - 1);
        EXPECT_LE(fitted.x1, boxX1 + 1);
        EXPECT_GE(fitted.y0, boxY0 - 1);
        EXPECT_LE(fitted.y1, boxY1 + 1);
        // One line: the glyphs stand no taller than a line of the authored size (30 px).
        EXPECT_LE(fitted.y1 - fitted.y0, 30);
        // The longest ones wrap without the option, the shorter ones show the same.
        if (std::string(s).size() >= 8)
            EXPECT_GT(wrapped.y1 - wrapped.y0, 40) << "expected the unfitted text to wrap";
        else
            EXPECT_EQ(wrapped.y1 - wrapped.y0, fitted.y1 - fitted.y0);
    }
}

TEST(TextMeasureEstimate, NeverNarrowerThanTheFont) {
    eng::render::TextCache fonts;
    std::string why;
    if (!fonts.Init(&why)) GTEST_SKIP() << why;
    eng::EstimatedTextMeasure estimate;
    for (const char* s : {"Rp12.00k", "$10000.0", "Rp9000.0", "$999.00", "R$12.50", "1234567", "Daily Tasks",
                          "Enjoying Zindle?", "Sorry.no videos.Please try later.", "LEVEL REWARDS", "Welcome Gift",
                          "You won!", "Level 120", "Candy", "Tetris"}) {
        for (bool bold : {false, true}) {
            for (int px : {24, 60, 120}) {
                const float font = fonts.LineWidth(s, px, bold);
                const float est = estimate.LineWidth(s, px, bold);
                EXPECT_GT(font, 0.0f) << s;
                EXPECT_GE(est, font) << s << " at " << px << (bold ? " bold" : "");
                EXPECT_LE(est, font * 1.25f) << s << " at " << px << ": too wide to be useful";
            }
        }
    }
}

// Icons of the emoji font draw in their own colours, icons of the icon font in the image's
// tint; both fill their element.
TEST_F(TextFitRender, EmojiAndIconFontIconsDraw) {
    text->text.clear();
    auto* canvas = engine.Find("Ui");
    auto place = [&](const char* name, const char* sprite, glm::vec2 offset, glm::vec4 color) {
        auto* o = engine.CreateGameObject(name, &canvas->transform());
        o->AddComponent<eng::RectTransform>()->Place({0.5f, 0.5f}, offset, {400, 400});
        auto* image = o->AddComponent<eng::UiImage>();
        image->sprite = sprite;
        image->color = color;
    };
    place("Leaf", "item_leaf", {0, 500}, {1, 1, 1, 1});
    place("Cog", "icon_cog", {0, -500}, {1, 0, 0, 1});
    const eng::render::Image img = Draw();
    int green = 0, red = 0, other = 0;
    // The leaf: pixel rows 130..330 (400 units above the centre, 200 pixels tall).
    for (int y = 130; y < 330; ++y)
        for (int x = 170; x < 370; ++x) {
            const auto p = img.At(x, y);
            green += p[1] > 120 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
        }
    for (int y = 630; y < 830; ++y)
        for (int x = 170; x < 370; ++x) {
            const auto p = img.At(x, y);
            red += p[0] > 180 && p[1] < 60 && p[2] < 60;
            other += p[1] > 100;
        }
    EXPECT_GT(green, 2000) << "the leaf emoji in its own green";
    EXPECT_GT(red, 4000) << "the cog in the image's red";
    EXPECT_EQ(other, 0);
}

}  // namespace
