// The game's screens as the program shows them, drawn by the GL renderer (SDL's offscreen
// driver; skipped where no GL context can be made) at 540 x 960: the whole program (start
// scene, game scene with the shipped levels, stand-in Java side, simulated ad network
// with its overlay) driven to each screen. Checks read the pixels: text contrast against
// what is drawn behind it, balances on one line. Set ZINDLE_SCREENSHOT_DIR to keep the
// PNGs (docs/screens/ is made this way).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ads/AdCtrl.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "gameplay/PlayerController.h"
#include "harness/ProcessState.h"
#include "platform/ads/simulated/AdOverlay.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/java/standins/CashScreenOverlay.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/scene/ParticleEffect.h"
#include "support/OffscreenWindow.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGridLayout.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "screens/MainMenu.h"
#include "screens/SettingsWindow.h"
#include "widgets/MessageBox.h"
#include "screens/RewarLevelCtrl.h"
#include "screens/RewardDailyCtrl.h"
#include "screens/UIController.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

double Linear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }
double Contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

class ScreensRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string why;
        window = testsupport::OffscreenWindow(kWidth, kHeight, &why);
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
    }
    void TearDown() override {
        engine.reset();
        ResetProcessStateForTests();
    }

    // The program from its start scene, with the stand-in cash account given.
    void Start(const char* symbol, double cash, int32_t coins, bool giftTaken = true) {
        ResetProcessStateForTests();
        eng::EngineOptions o;
        o.headless = false;
        o.seed = 1;
        engine = std::make_unique<eng::Engine>(o);
        eng::JavaSideConfig cfg;
        cfg.cash.currencySymbol = symbol;
        cfg.cash.startCash = cash;
        cfg.cash.startCoins = coins;
        cfg.cash.readyDelay = 0.1;
        cfg.cash.latency = 0.1;
        eng::JavaSide::Install(*engine, cfg);
        eng::SimulatedAdOptions ads;
        ads.overlay = true;
        network = eng::SimulatedAdNetwork::Install(*engine, ads);
        if (giftTaken) engine->store().SetInt(MainMenu::KeyFirstReward, 1);
        engine->store().SetInt("comentgrade", 5);  // rated already: no request over the menu
        RegisterStartScene(*engine);
        RegisterGameScene(*engine);
        engine->scenes().LoadSceneNow(kStartSceneName);
        Run(3.0);
        ASSERT_NE(GameController::instance.Get(), nullptr);
    }
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) engine->Frame(1.0f / 60.0f);
    }
    eng::render::Image Draw(const char* name = nullptr) {
        window->Render(*engine);
        eng::render::Image img = eng::render::ReadFramebuffer(kWidth, kHeight);
        if (const char* dir = std::getenv("ZINDLE_SCREENSHOT_DIR"); dir && name) {
            std::string why;
            eng::render::SavePng(std::filesystem::path(dir) / (std::string(name) + ".png"), img, &why);
        }
        return img;
    }
    // The pixel box of a UI object in image rows (row 0 at the top).
    bool PixelBox(const eng::GameObject& o, int& x0, int& y0, int& x1, int& y1) {
        glm::vec2 mn, mx;
        if (!engine->Get<eng::UiSystem>().ScreenRect(o, mn, mx)) return false;
        const float s = static_cast<float>(kWidth) / eng::UiSystem::kReferenceWidth;
        x0 = std::max(0, static_cast<int>(mn.x * s));
        x1 = std::min(kWidth, static_cast<int>(std::ceil(mx.x * s)));
        y0 = std::max(0, kHeight - static_cast<int>(std::ceil(mx.y * s)));
        y1 = std::min(kHeight, kHeight - static_cast<int>(mn.y * s));
        return true;
    }

    // Contrast of a text against what is drawn behind it: the text is drawn and then hidden;
    // at every pixel its glyphs change, the text's colour is compared with the pixel behind.
    // The result is the ratio that 95% of those pixels reach.
    double TextContrast(eng::UiText& text) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        EXPECT_TRUE(PixelBox(text.gameObject(), x0, y0, x1, y1)) << text.text;
        const eng::render::Image with = Draw();
        const glm::vec4 colour = text.color;
        text.color.a = 0.0f;
        const eng::render::Image without = Draw();
        text.color = colour;
        const double lt = Luminance(colour.r * 255, colour.g * 255, colour.b * 255);
        std::vector<double> ratios;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto a = with.At(x, y), b = without.At(x, y);
                const int diff = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
                if (diff < 120) continue;  // not a glyph's core
                ratios.push_back(Contrast(lt, Luminance(b[0], b[1], b[2])));
            }
        EXPECT_GT(ratios.size(), 30u) << "nothing of \"" << text.text << "\" is drawn";
        if (ratios.empty()) return 0.0;
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 20];
    }
    eng::UiText* TextAt(const char* object, const char* path) {
        eng::GameObject* o = engine->FindIncludingInactive(object);
        eng::Transform* t = o ? o->transform().Find(path) : nullptr;
        return t ? t->gameObject().GetComponent<eng::UiText>() : nullptr;
    }

    std::unique_ptr<eng::render::GlWindow> window;
    std::unique_ptr<eng::Engine> engine;
    std::shared_ptr<eng::SimulatedAdNetwork> network;
};

TEST_F(ScreensRender, MenuTextsReadOverTheGame) {
    Start("$", 12.5, 320);
    UIController* hud = GameController::instance.Get()->uiController.Get();
    MainMenu* menu = hud->mainMenu.Get();
    Draw("menu_dollars");
    struct Case {
        const char* what;
        eng::UiText* text;
        double least;
    };
    const Case cases[] = {
        {"subtitle", menu->colorTextList.at(1).Get(), 4.5},
        {"LEVEL REWARDS", TextAt("RewardLevel", "Caption"), 4.5},
        {"TAP TO START", TextAt("StartButton", "Label"), 3.0},
        {"cash balance", menu->moneyText.Get(), 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.text, nullptr);
        EXPECT_GE(TextContrast(*c.text), c.least) << c.text->text;
    }
}

TEST_F(ScreensRender, DailyTaskProgressReadsOnItsBar) {
    Start("$", 12.5, 320);
    GameController::ShowDailyReward(true);
    Run(0.5);
    RewardDailyCtrl* daily = GameController::instance.Get()->uiController.Get()->rewardDailyCtrl.Get();
    ASSERT_NE(daily->gridTransform.Get(), nullptr);
    eng::Transform* grid = &daily->gridTransform.Get()->transform();
    int checked = 0;
    for (size_t i = 0; i < grid->childCount() && checked < 2; ++i) {
        eng::Transform* t = grid->GetChild(i)->Find("Progress/Text");
        if (!t || !t->gameObject().activeInHierarchy()) continue;
        eng::UiText* text = t->gameObject().GetComponent<eng::UiText>();
        EXPECT_GE(TextContrast(*text), 4.5) << text->text;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Fire mode shows on the ball itself (a yellow-hot glow and rising flames), not only in the
// bar under the score, and is gone once the bar has burnt out.
TEST_F(ScreensRender, FireModeShowsOnTheBallAndEndsWithIt) {
    Start("$", 0.5, 50);
    PlayerController* ball = PlayerController::instance.Get();
    ASSERT_NE(ball, nullptr);
    // One smash fills the bar: fire mode comes with the first ring.
    ball->comboStartColums = 0;
    ball->comboTimePerDestruct = 1.0f;
    eng::GameObject* start = engine->FindIncludingInactive("StartButton");
    ASSERT_NE(start, nullptr);
    start->GetComponent<eng::UiButton>()->Click();
    Run(0.5);
    const eng::render::Image before = Draw("play");
    ball->MouseDown();
    for (int i = 0; i < 120 && !ball->isComboReached; ++i) Run(1.0 / 60);
    ASSERT_TRUE(ball->isComboReached);
    ball->MouseUp();
    Run(0.2);
    const eng::render::Image fire = Draw("fire_mode");
    for (int i = 0; i < 600 && ball->isComboReached; ++i) Run(1.0 / 60);
    ASSERT_FALSE(ball->isComboReached);
    Run(0.5);
    const eng::render::Image after = Draw("fire_mode_ended");

    // Flame-coloured pixels (bright, warm, hardly any blue) in the middle of the screen,
    // where the ball is: the ball itself is pink-red and the tower has no such colour.
    const auto flame = [](const eng::render::Image& img) {
        int n = 0;
        for (int y = kHeight / 4; y < kHeight * 3 / 4; ++y)
            for (int x = kWidth / 4; x < kWidth * 3 / 4; ++x) {
                const auto p = img.At(x, y);
                n += p[0] > 220 && p[1] > 140 && p[2] < 110 ? 1 : 0;
            }
        return n;
    };
    const int beforeFire = flame(before), inFire = flame(fire), afterFire = flame(after);
    EXPECT_GT(inFire, 1500) << "before " << beforeFire << ", after " << afterFire;
    EXPECT_GT(inFire, 10 * std::max(1, beforeFire));
    EXPECT_GT(inFire, 10 * std::max(1, afterFire));
}

// The smash effect a lucky roll won plays on the canvas over the game, but every screen
// (here the revive offer with its countdown) is drawn over it.
TEST_F(ScreensRender, ScreensDrawOverTheSmashEffect) {
    Start("$", 0.5, 50);
    engine->store().SetInt(LevelController::LUCKY_ROLL_ITEM_KEY, 0);
    engine->scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
    Run(1.0);
    GameController* game = GameController::instance.Get();
    LevelController* tower = game->levelController.Get();
    ASSERT_NE(tower, nullptr);
    tower->PlayMoneyEffect();
    GameController::GameOver();
    Run(0.1);
    Draw("smash_effect_under_continue");
    std::vector<eng::UiElementView> views;
    engine->Get<eng::UiSystem>().BuildDrawList(views);
    eng::GameObject* panel = game->uiController.Get()->gameOverPanel.Get();
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    const auto under = [](const eng::GameObject* o, const eng::GameObject* root) {
        for (const eng::Transform* t = &o->transform(); t; t = t->parent())
            if (&t->gameObject() == root) return true;
        return false;
    };
    int firstPanelView = -1, lastEffectView = -1;
    for (size_t i = 0; i < views.size(); ++i) {
        const eng::GameObject* o = views[i].object;
        if (firstPanelView < 0 && under(o, panel)) firstPanelView = static_cast<int>(i);
        const auto* effect = o->GetComponent<eng::ParticleEffect>();
        if (effect && effect->isPlaying() && !under(o, panel)) lastEffectView = static_cast<int>(i);
    }
    ASSERT_GE(firstPanelView, 0);
    ASSERT_GE(lastEffectView, 0) << "the smash effect plays";
    EXPECT_LT(lastEffectView, firstPanelView);
}

// The cash service's screens cover the whole game, the banner included, as a screen
// opened on top of the game does on a phone.
TEST_F(ScreensRender, CashServiceScreensCoverTheBanner) {
    Start("$", 12.5, 320);
    network->InitializeSdk();
    network->CreateBanner("banner", eng::BannerPosition::BottomCenter);
    network->ShowBanner("banner");
    Run(2.0);
    eng::GameObject* banner = engine->FindIncludingInactive("AdBanner");
    ASSERT_TRUE(banner && banner->activeInHierarchy()) << "the banner shows over the game";
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(PixelBox(*banner, x0, y0, x1, y1));
    const auto bannerHidden = [&](const eng::render::Image& shown) {
        // What the banner's box looks like with the banner drawn and with it hidden: the
        // same pixels when something covers it.
        banner->SetActive(false);
        const eng::render::Image without = Draw();
        banner->SetActive(true);
        int differ = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) differ += shown.At(x, y) != without.At(x, y) ? 1 : 0;
        return differ;
    };
    EXPECT_GT(bannerHidden(Draw()), 1000) << "over the game the banner is seen";

    CompanySDKInterfacesKestro::OpenCashOut();
    Run(0.2);
    EXPECT_EQ(bannerHidden(Draw("cash_out")), 0) << "the cash-out screen covers the banner";
    auto* overlay = engine->FindIncludingInactive(eng::javaside::CashScreenOverlay::kObjectName)
                        ->GetComponent<eng::javaside::CashScreenOverlay>();
    ASSERT_TRUE(overlay->withdrawButton()->IsInteractable()) << "12.50 is past the $10 threshold";
    overlay->withdrawButton()->Click();
    Run(0.2);
    Draw("cash_out_withdrawn");
    overlay->CloseShown();
    CompanySDKInterfacesKestro::ShowSlot(1);
    Run(0.2);
    EXPECT_EQ(bannerHidden(Draw("cash_slot")), 0) << "the slot screen covers the banner";
}

// Every screen of the game once, as a player meets it; the PNGs are the README's pictures.
TEST_F(ScreensRender, EveryScreen) {
    // Rupiah with a large balance: the counter keeps it on one line inside its strip.
    Start("Rp", 12000, 1234567);
    MainMenu* menu = GameController::instance.Get()->uiController.Get()->mainMenu.Get();
    ASSERT_EQ(menu->moneyText.Get()->text, "Rp12.00k");
    const eng::render::Image rupiah = Draw("menu_rupiah");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(PixelBox(menu->moneyText.Get()->gameObject(), x0, y0, x1, y1));
    // Where the text's glyphs are: what changes when it is hidden, anywhere on screen.
    int inkTop = kHeight, inkBottom = -1, inkLeft = kWidth, inkRight = -1;
    eng::UiText& money = *menu->moneyText.Get();
    const glm::vec4 colour = money.color;
    money.color.a = 0.0f;
    const eng::render::Image hidden = Draw();
    money.color = colour;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto p = rupiah.At(x, y), q = hidden.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 60) continue;
            inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
            inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        }
    ASSERT_GE(inkBottom, 0);
    EXPECT_GE(inkLeft, x0 - 1);
    EXPECT_LE(inkRight, x1 + 1);
    EXPECT_GE(inkTop, y0 - 1);
    EXPECT_LE(inkBottom, y1 + 1);
    EXPECT_LE(inkBottom - inkTop, 32) << "one line of text";

    // The daily tasks with a cash reward showing over them.
    GameController::ShowDailyReward(true);
    Run(0.3);
    RewardDailyCtrl* daily = GameController::instance.Get()->uiController.Get()->rewardDailyCtrl.Get();
    daily->PlayMoneyEffect("0.50");
    Run(1.0);
    Draw("daily_cash_reward");
    GameController::ShowDailyReward(false);

    // The settings panel and the how-to help.
    menu->settingBtn.Get()->Click();
    Run(0.6);
    Draw("settings");
    menu->settingsWindow.Get()->SetState(false);
    GameController::instance.Get()->uiController.Get()->ShowHowToWin();
    Run(0.3);
    Draw("how_to");
    GameController::instance.Get()->uiController.Get()->howWinObj.Get()->SetActive(false);

    // The rating request, and the message box of a missing video.
    GameController::ShowRatingPanel();
    Run(0.6);
    Draw("rating");
    GameController::instance.Get()->uiController.Get()->ratingPanel.Get()->SetActive(false);
    MessageBox::ShowMessage(AdCtrl::kNoVideoMessage);
    Run(0.3);
    Draw("message_box");
    MessageBox::sInstance.Get()->mainObj.Get()->SetActive(false);

    // A simulated interstitial: the house ad.
    network->LoadInterstitial("house");
    Run(1.5);
    network->ShowInterstitial("house");
    Run(1.2);
    Draw("interstitial");
    network->PlayerClose();
    Run(0.2);

    // Wins: level 1 pays a reward, level 2 does not.
    GameController::WinGame();
    Run(1.2);
    Draw("win_reward_popup");
    GameWinPanel* win =
        GameController::instance.Get()->uiController.Get()->winPanel.Get()->GetComponent<GameWinPanel>();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->giftObj.Get() && win->giftObj.Get()->activeInHierarchy()) << "level 1 pays a reward";
    if (win->moneyEffect.Get() && win->moneyEffect.Get()->activeSelf()) win->moneyClick.Get()->Click();
    if (win->goldEffect.Get() && win->goldEffect.Get()->activeSelf()) win->goldClick.Get()->Click();
    Run(0.4);
    Draw("win_reward");
    Start("$", 0.5, 50);
    engine->store().SetInt(GameController::LAST_LEVEL_PREFS_NAME, 1);
    engine->scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
    Run(1.0);
    GameController::WinGame();
    Run(1.5);
    Draw("win_no_reward");
    win = GameController::instance.Get()->uiController.Get()->winPanel.Get()->GetComponent<GameWinPanel>();
    EXPECT_FALSE(win->giftObj.Get()->activeInHierarchy()) << "level 2 pays nothing";

    // The welcome gift of a first launch: the menu offers it once a balance refresh has
    // come back, at the next scene load.
    Start("$", 0.0, 0, /*giftTaken=*/false);
    engine->scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
    Run(1.0);
    menu = GameController::instance.Get()->uiController.Get()->mainMenu.Get();
    EXPECT_TRUE(menu->firstRewardObj.Get() && menu->firstRewardObj.Get()->activeInHierarchy());
    Draw("first_gift");

    // The lucky roll, stopped on its prize.
    GameController::ShowLuckyRoll();
    Run(0.3);
    LuckyRollCtrl* roll = GameController::instance.Get()->uiController.Get()->luckyRollObj.Get();
    ASSERT_NE(roll, nullptr);
    roll->okBtn.Get()->Click();
    for (int i = 0; i < 2000 && roll->gameState != LuckyRollCtrl::kStopped; ++i) Run(1.0 / 60);
    Run(0.5);
    Draw("lucky_roll_stopped");
}

}  // namespace
