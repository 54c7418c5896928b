// The three screens drawn by the GL renderer (SDL's offscreen driver; skipped where no GL
// context can be made) and read back: the countdown ring in the reward's tint, the wheel
// with its slots, the pop-up with its amount. Set ZINDLE_SCREENSHOT_DIR to keep the PNGs.
#include <cstdlib>
#include <filesystem>

#include "screens/EndScreensFixture.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "support/OffscreenWindow.h"
#include "platform/ui/UiSystem.h"
#include "platform/store/KeyValueStore.h"

namespace endscreens {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class EndScreensRender : public EndScreensTest {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        std::string why;
        window = testsupport::OffscreenWindow(kWidth, kHeight, &why);
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
        e.store().SetString(KestroSDK::KeyLocalKestroCurrencyFlag, "$");
    }

    eng::render::Image Draw(const char* name) {
        window->Render(e);
        eng::render::Image img = eng::render::ReadFramebuffer(kWidth, kHeight);
        if (const char* dir = std::getenv("ZINDLE_SCREENSHOT_DIR")) {
            std::string why;
            eng::render::SavePng(std::filesystem::path(dir) / (std::string(name) + ".png"), img, &why);
        }
        return img;
    }
    // Pixels of an object's screen rectangle (top-left origin) that satisfy pred.
    template <class Pred>
    int CountIn(const eng::render::Image& img, const eng::GameObject& o, Pred pred) {
        glm::vec2 mn, mx;
        if (!e.Get<eng::UiSystem>().ScreenRect(o, mn, mx)) return -1;
        const float s = static_cast<float>(kWidth) / eng::UiSystem::kReferenceWidth;
        int n = 0;
        for (int y = static_cast<int>(mn.y * s); y < static_cast<int>(mx.y * s); ++y)
            for (int x = static_cast<int>(mn.x * s); x < static_cast<int>(mx.x * s); ++x)
                n += pred(img.At(x, kHeight - 1 - y)) ? 1 : 0;
        return n;
    }

    // Reference units of the win card below its cheer line, down to the card's bottom edge.
    float CardBelowCheer() {
        eng::Transform* inner = win->levelText.Get()->transform().parent();
        glm::vec2 cardMin, cardMax, cheerMin, cheerMax;
        EXPECT_TRUE(e.Get<eng::UiSystem>().ScreenRect(inner->Find("Card")->gameObject(), cardMin, cardMax));
        EXPECT_TRUE(e.Get<eng::UiSystem>().ScreenRect(inner->Find("Cheer")->gameObject(), cheerMin, cheerMax));
        return cheerMin.y - cardMin.y;
    }

    std::unique_ptr<eng::render::GlWindow> window;
};

bool Greenish(std::array<uint8_t, 4> p) { return p[1] > 180 && p[0] < 140 && p[2] < 140; }
bool Bright(std::array<uint8_t, 4> p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

TEST_F(EndScreensRender, CountdownRingWheelAndPopupAreDrawn) {
    LoadLevel(4, 42, 80);  // a cash level
    GameController::GameOver();
    Run(2.5);
    const eng::render::Image countdown = Draw("game_over_continue");
    // Half the ring is filled in the cash tint; the continue label is readable white.
    EXPECT_GT(CountIn(countdown, *over->leftTimeObj.Get(), Greenish), 500);
    EXPECT_GT(CountIn(countdown, over->continueBtn.Get()->gameObject(), Bright), 100);
    EXPECT_GT(CountIn(countdown, over->leftReasonText.Get()->gameObject(), Bright), 200);

    over->thanksBtn.Get()->Click();
    Run(2.5);
    const eng::render::Image overFace = Draw("game_over_over");
    EXPECT_GT(CountIn(overFace, over->curScoreText.Get()->gameObject(), Bright), 300);

    hud->DisableGameOverPanel();
    GameController::WinGame();
    Run(1);
    const eng::render::Image popup = Draw("win_cash_popup");
    EXPECT_GT(CountIn(popup, win->moneyText.Get()->gameObject(), Greenish), 200);
    win->moneyClick.Get()->Click();
    Run(0.3);
    Draw("win_star_flight");

    LoadLevel(14);
    GameController::ShowLuckyRoll();
    Frames(2);
    Draw("lucky_roll_ready");
    roll->okBtn.Get()->Click();
    Frames(40);
    Draw("lucky_roll_spinning");
    while (roll->gameState != LuckyRollCtrl::kStopped) Frames(1);
    Frames(10);
    const eng::render::Image stopped = Draw("lucky_roll_stopped");
    // The wheel face is drawn in several sector colours under its slots.
    std::set<int> hues;
    CountIn(stopped, roll->circleImage.Get()->gameObject(), [&](std::array<uint8_t, 4> p) {
        hues.insert((p[0] / 64) * 16 + (p[1] / 64) * 4 + p[2] / 64);
        return false;
    });
    EXPECT_GE(hues.size(), 6u);
}

// The gift box of the win screen: red box, yellow ribbon.
bool GiftRed(std::array<uint8_t, 4> p) { return p[0] > 170 && p[1] < 90 && p[2] < 90; }

TEST_F(EndScreensRender, WinShowsTheGiftOnlyWhenTheLevelHasAReward) {
    // Level 2 pays nothing with this table: no pop-up follows, so no gift is shown.
    LoadLevel(1);
    GameController::WinGame();
    Run(1.5);
    const eng::render::Image none = Draw("win_no_reward");
    ASSERT_NE(win->giftObj.Get(), nullptr);
    EXPECT_FALSE(Shown(win->moneyEffect));
    EXPECT_FALSE(Shown(win->goldEffect));
    EXPECT_EQ(CountIn(none, win->giftObj.Get()->transform().parent()->gameObject(), GiftRed), 0);
    // The card closes up under its texts: no empty lower half where the gift would be.
    const float emptyWithout = CardBelowCheer();

    // Level 3 pays cash: the gift stands behind the pop-up and shows once it is collected.
    LoadLevel(2);
    GameController::WinGame();
    Run(1.5);
    ASSERT_TRUE(Shown(win->moneyEffect));
    win->moneyClick.Get()->Click();
    Run(0.3);
    const eng::render::Image paid = Draw("win_reward_collected");
    EXPECT_GT(CountIn(paid, *win->giftObj.Get(), GiftRed), 1000);
    const float emptyWith = CardBelowCheer();
    EXPECT_LT(emptyWithout, 200.0f);
    EXPECT_GT(emptyWith, 450.0f) << "the gift has its room";
}

}  // namespace
}  // namespace endscreens
