// The main menu's set-up over a game scene: balances, buttons, colours, the standing
// refresh listener across scene loads, and the four panels it opens by itself.
#include <gtest/gtest.h>

#include "screens/MenuFixture.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/UiSystem.h"
#include "screens/RewarLevelCtrl.h"
#include "screens/RewardFirstCtrl.h"
#include "screens/SettingsWindow.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/BuildSettings.h"

namespace {

using menutest::MenuTest;
using menutest::Stat;

glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// Makes the no-more-cash condition true: none of the cash pools 2, 3, 4 is active.
void NoCashPools() { PropCtrl::s_ActiveRewardPool = {1, 5, 7}; }

TEST_F(MenuTest, SetUpShowsBalancesHidesPassAndDrawsTheTrack) {
    java.cash = "1234.5";
    java.coins = 42;
    java.symbol = "R$";
    java.AnswerBalance(true);
    engine.store().SetInt(MainMenu::KeyFirstReward, 1);  // the gift was taken before
    menutest::Scene& s = LoadLevel(7);
    EXPECT_EQ(TextOf(s.menu->moneyText), "R$1234.5");
    EXPECT_EQ(TextOf(s.menu->goldText), "42");
    EXPECT_FALSE(Shown(s.menu->passBtn));
    EXPECT_TRUE(Shown(s.menu->btnsGrid));
    // The track follows the game flow's level index (7: levels 6 to 10).
    EXPECT_EQ(TextOf(s.menu->rewardLevelCtrl.Get()->levelIDTextList[0]), "6");
    // Nothing is due on a plain level: no pop-up, no rating, no daily tasks, no red mark.
    EXPECT_FALSE(Shown(s.menu->firstRewardObj));
    EXPECT_FALSE(Shown(&s.rating->gameObject()));
    EXPECT_FALSE(Shown(&s.daily->gameObject()));
    EXPECT_FALSE(Shown(s.menu->dailyRewardRedBtn));
    EXPECT_FALSE(Shown(SuperMoneyTips::sInstance.Get()->mainObj));
}

TEST_F(MenuTest, AllFourOpeningsInOneSetUp) {
    NoCashPools();
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();  // task 1 claimable
    java.AnswerBalance(true);
    menutest::Scene& s = LoadLevel(4);
    EXPECT_TRUE(MainMenu::firstShowSuper);
    EXPECT_TRUE(Shown(SuperMoneyTips::sInstance.Get()->mainObj));
    EXPECT_TRUE(Shown(&s.rating->gameObject()));
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 1);
    EXPECT_TRUE(Shown(s.menu->firstRewardObj));
    EXPECT_TRUE(Shown(&s.daily->gameObject()));
    // The mark went up with the claimable task and down again when the tasks opened.
    EXPECT_FALSE(Shown(s.menu->dailyRewardRedBtn));
}

TEST_F(MenuTest, RatingAtEveryFifthLevelOncePerLoginDay) {
    EXPECT_FALSE(Shown(&LoadLevel(3).rating->gameObject()));
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 0);
    EXPECT_TRUE(Shown(&LoadLevel(4).rating->gameObject()));
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 1);
    EXPECT_EQ(engine.store().GetInt(PropCtrl::KeyRatingShowCount, -1), 1);
    // Closed without an answer; later the same login day at level index 9: not again.
    scene.rating->OnCloseClick();
    EXPECT_FALSE(Shown(&LoadLevel(9).rating->gameObject()));
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 1);
    // The next login day it comes back.
    NextDay();
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 0);
    EXPECT_TRUE(Shown(&LoadLevel(9).rating->gameObject()));
}

TEST_F(MenuTest, FirstGiftOnlyAfterASuccessfulRefresh) {
    EXPECT_FALSE(Shown(LoadLevel(0).menu->firstRewardObj));
    java.AnswerBalance(false);
    EXPECT_FALSE(Shown(LoadLevel(0).menu->firstRewardObj));
    java.cash = "-1";  // success without a cash value does not count
    java.AnswerBalance(true);
    EXPECT_FALSE(Shown(LoadLevel(0).menu->firstRewardObj));
    java.cash = "0";
    java.AnswerBalance(true);
    menutest::Scene& s = LoadLevel(0);
    ASSERT_TRUE(Shown(s.menu->firstRewardObj));
    auto* gift = s.menu->firstRewardObj.Get()->GetComponent<RewardFirstCtrl>();
    EXPECT_EQ(TextOf(gift->m_MoneyText), "$0.10");
    engine.store().SetInt(MainMenu::KeyFirstReward, 1);
    EXPECT_FALSE(Shown(LoadLevel(0).menu->firstRewardObj));
}

TEST_F(MenuTest, FirstGiftAmountInThePlayersCurrency) {
    engine.store().SetString(KestroSDK::KeyLocalKestroLocalCurrency, "5");
    engine.store().SetString(KestroSDK::KeyLocalKestroCurrencyFlag, "R$");
    java.symbol = "R$";
    java.AnswerBalance(true);
    auto* gift = LoadLevel(0).menu->firstRewardObj.Get()->GetComponent<RewardFirstCtrl>();
    EXPECT_EQ(TextOf(gift->m_MoneyText), "R$0.50");
}

TEST_F(MenuTest, DailyTasksOpenByThemselvesWhenATaskIsClaimable) {
    menutest::Scene& first = LoadLevel(0);
    EXPECT_FALSE(Shown(&first.daily->gameObject()));
    PropCtrl::AddReviveCount();
    PropCtrl::AddReviveCount();
    PropCtrl::AddReviveCount();  // task 2 finished
    menutest::Scene& s = LoadLevel(0);
    ASSERT_TRUE(Shown(&s.daily->gameObject()));
    EXPECT_FALSE(Shown(s.menu->dailyRewardRedBtn));
    // Once claimed, the next menu leaves the tasks closed.
    s.daily->OnGetReward(2);
    EXPECT_FALSE(Shown(&LoadLevel(0).daily->gameObject()));
}

TEST_F(MenuTest, NoMoreCashTipOncePerProcess) {
    LoadLevel(0);  // cash left: no tip
    EXPECT_FALSE(Shown(SuperMoneyTips::sInstance.Get()->mainObj));
    EXPECT_FALSE(MainMenu::firstShowSuper);
    NoCashPools();
    // The reward day ends in a little over 3725 s.
    PropCtrl::s_LastRewardTime = engine.trustedClock().Now().AddSeconds(-(79200.0 - 3725.5));
    LoadLevel(1);
    SuperMoneyTips* tips = SuperMoneyTips::sInstance.Get();
    ASSERT_TRUE(Shown(tips->mainObj));
    EXPECT_EQ(TextOf(tips->contentText), "01:02:05");
    Run(0.9);
    EXPECT_EQ(TextOf(tips->contentText), "01:02:05");
    Run(0.15);  // the count refreshes once a second while shown
    EXPECT_EQ(TextOf(tips->contentText), "01:02:04");
    tips->closeBtn.Get()->Click();
    EXPECT_FALSE(Shown(tips->mainObj));
    LoadLevel(2);
    EXPECT_FALSE(Shown(SuperMoneyTips::sInstance.Get()->mainObj));
}

TEST_F(MenuTest, ColourPairByPreset) {
    struct Case {
        int32_t preset;
        glm::vec4 text, image;
    };
    const Case cases[] = {{2, Rgb(20, 170, 249), Rgb(26, 161, 255)},
                          {15, Rgb(255, 54, 0), Rgb(255, 54, 0)},
                          {1, Rgb(255, 54, 0), Rgb(255, 54, 0)},
                          {0, Rgb(20, 170, 249), Rgb(26, 161, 255)}};
    for (const Case& c : cases) {
        LevelController::colorPresetIdx = c.preset;
        menutest::Scene& s = LoadLevel(0);
        ASSERT_FALSE(s.menu->colorTextList.empty());
        ASSERT_FALSE(s.menu->colorImageList.empty());
        for (const auto& t : s.menu->colorTextList) EXPECT_EQ(t.Get()->color, c.text) << c.preset;
        for (const auto& i : s.menu->colorImageList) EXPECT_EQ(i.Get()->color, c.image) << c.preset;
    }
}

TEST_F(MenuTest, StandingListenerFollowsTheNewestMenuOnly) {
    menutest::Scene& first = LoadLevel(0);
    java.cash = "3";
    java.AnswerBalance(true);
    EXPECT_EQ(TextOf(first.menu->moneyText), "$3.00");

    const eng::Handle<MainMenu> old = eng::MakeHandle(first.menu);
    menutest::Scene& second = LoadLevel(1);
    EXPECT_FALSE(old.IsAlive());
    java.cash = "4";
    java.coins = 9;
    java.AnswerBalance(true);  // reaches the new menu; the old one is gone
    EXPECT_EQ(TextOf(second.menu->moneyText), "$4.00");
    EXPECT_EQ(TextOf(second.menu->goldText), "9");

    // A refresh with no menu at all (another scene) touches nothing.
    engine.scenes().Register("Empty", [](eng::Engine&) {});
    engine.scenes().LoadSceneNow("Empty");
    Frame();
    java.cash = "5";
    java.AnswerBalance(true);
    EXPECT_FLOAT_EQ(KestroSDK::Instance()->GetCash(), 5.0f);
}

TEST_F(MenuTest, FailedOrNotReadyRefreshKeepsTheCounters) {
    java.cash = "2";
    java.AnswerBalance(true);
    menutest::Scene& s = LoadLevel(0);
    EXPECT_EQ(TextOf(s.menu->moneyText), "$2.00");
    java.cash = "6";
    java.AnswerBalance(false);
    EXPECT_EQ(TextOf(s.menu->moneyText), "$2.00");
    java.ready = false;
    java.AnswerBalance(true);  // cached, but the menu waits for a ready SDK
    EXPECT_FLOAT_EQ(KestroSDK::Instance()->GetCash(), 6.0f);
    EXPECT_EQ(TextOf(s.menu->moneyText), "$2.00");
}

TEST_F(MenuTest, CashButtonsSendTheirEventBeforeTheReadinessCheck) {
    menutest::Scene& s = LoadLevel(0);
    java.ready = false;
    ASSERT_TRUE(s.menu->cashOutBtn.Get()->Click());
    ASSERT_TRUE(s.menu->kestroBtn.Get()->Click());
    EXPECT_EQ(java.cashOutOpened + java.detailOpened, 0);
    java.ready = true;
    ASSERT_TRUE(s.menu->cashOutBtn.Get()->Click());
    ASSERT_TRUE(s.menu->kestroBtn2.Get()->Click());
    EXPECT_EQ(java.cashOutOpened, 1);
    EXPECT_EQ(java.detailOpened, 1);
    const std::vector<Stat> expected{{"zindle_cashout", "", "2", ""},
                                     {"zindle_cashout", "", "1", ""},
                                     {"zindle_cashout", "", "2", ""},
                                     {"zindle_cashout", "", "1", ""}};
    EXPECT_EQ(java.StatsOf("zindle_cashout"), expected);
    // Only the cash-out button sounds.
    EXPECT_EQ(engine.Get<eng::AudioController>().CountPlayed("button"), 2u);
}

TEST_F(MenuTest, TermsSettingsAndDailyButtons) {
    menutest::Scene& s = LoadLevel(0);
    auto& ui = engine.Get<eng::UiSystem>();
    ASSERT_TRUE(s.menu->termOfUsBtn.Get()->Click());
    ASSERT_EQ(ui.openedUrls().size(), 1u);
    EXPECT_EQ(ui.openedUrls().back(), engine.settings().Get("App.TermsOfUseUrl"));
    EXPECT_FALSE(ui.openedUrls().back().empty());

    SettingsWindow* window = s.menu->settingsWindow.Get();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Shown(window->panel));
    ASSERT_TRUE(s.menu->settingBtn.Get()->Click());
    EXPECT_TRUE(Shown(window->panel));
    EXPECT_TRUE(window->IsOpened());

    ASSERT_TRUE(s.menu->dailyRewardBtn.Get()->Click());
    EXPECT_TRUE(Shown(&s.daily->gameObject()));

    ASSERT_TRUE(s.menu->helpBtn.Get()->Click());
    EXPECT_TRUE(Shown(s.hud->howWinObj));
}

TEST_F(MenuTest, RunStartHidesTrackGridAndTitle) {
    menutest::Scene& s = LoadLevel(0);
    s.hud->OnGameStarted();
    EXPECT_FALSE(Shown(&s.menu->rewardLevelCtrl.Get()->gameObject()));
    EXPECT_FALSE(Shown(s.menu->btnsGrid));
    EXPECT_FALSE(Shown(s.menu->hideInGameObj));
    EXPECT_TRUE(Shown(s.menu->moneyText));  // the balances stay
}

}  // namespace
