// The win screen in a small game scene: the level text, the grant recorded and requested,
// the statistics row, the pop-ups with their amounts, the star flight, the lucky-roll
// levels and the next button, and reward answers that arrive after the scene is gone.
#include <glm/glm.hpp>

#include "screens/EndScreensFixture.h"
#include "platform/core/Animator.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/store/KeyValueStore.h"

namespace endscreens {
namespace {

using fakejava::kKestro;

// The constructor stores the currency symbol and the money factor before a test loads a level, so
// amounts come out in a known form: with a factor of 3, a 0.5 cash reward reads "R$1.50".
class Win : public EndScreensTest {
protected:
    Win() {
        e.store().SetString(KestroSDK::KeyLocalKestroCurrencyFlag, "R$");
        e.store().SetString(KestroSDK::KeyLocalKestroLocalCurrency, "3");
    }
    // The level is won; the screen starts (and attaches its buttons) before the next frame.
    void WinLevel() {
        // Winning alone is not enough for the checks: the frame after it lets the screen start,
        // and a click on its buttons before that would find nothing attached.
        GameController::WinGame();
        Frames(1);
    }
    std::vector<fakejava::Call> Launches() const { return java.CallsOf("launchEvent"); }
    void Answer(const std::string& result) {
        // The object and method names match the ones the launch request passes along, so this
        // answer takes the route the request asked for. The frame runs before the caller checks
        // the result.
        java.Send("KestroSDK", "OnLaunchEventFinish", result);
        Frames(1);
    }
};

TEST_F(Win, LevelWithoutRewardShowsTheLevelAndNothingElse) {
    // LoadLevel takes a zero-based index, while the screen shows the index plus one.
    LoadLevel(1);  // level 2
    WinLevel();
    ASSERT_TRUE(Shown(hud->winPanel));
    EXPECT_EQ(Text(win->levelText), "Level 2");
    EXPECT_EQ(win->winAni.Get()->currentState(), "victory");
    EXPECT_FALSE(Shown(win->moneyEffect));
    EXPECT_FALSE(Shown(win->goldEffect));
    EXPECT_TRUE(Uploads("zindle_gift").empty());
    EXPECT_TRUE(Launches().empty());
    for (int32_t n : PropCtrl::s_LifeRewardPoolCount) EXPECT_EQ(n, 0);
}

TEST_F(Win, MoneyRewardShowsTheFactorTimesTheValueWithTheCurrencySymbol) {
    LoadLevel(4);  // level 5: id 2, 0.5 cash; money factor 3
    WinLevel();
    EXPECT_EQ(Text(win->levelText), "Level 5");
    ASSERT_TRUE(Shown(win->moneyEffect));
    EXPECT_FALSE(Shown(win->goldEffect));
    // 3 times 0.5 gives 1.5, written with two decimals behind the stored symbol.
    EXPECT_EQ(Text(win->moneyText), "R$1.50");
    EXPECT_EQ(win->moneyEffect.Get()->GetComponent<eng::Animator>()->currentState(), "Daily_Rewards_cash");
    const auto gifts = Uploads("zindle_gift");
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0].object, "1");
    EXPECT_EQ(gifts[0].entrance, "");
    EXPECT_EQ(gifts[0].tab, "1");
    ASSERT_EQ(Launches().size(), 1u);
    // The first argument is the reward's id. The other two name the receiver that Answer() sends
    // to.
    EXPECT_EQ(fakejava::Render(Launches()[0].args), "2,\"KestroSDK\",\"OnLaunchEventFinish\"");
}

TEST_F(Win, CoinRewardShowsTheValueInTheFloatsOwnText) {
    LoadLevel(0);  // level 1: id 1, 50 coins
    WinLevel();
    ASSERT_TRUE(Shown(win->goldEffect));
    EXPECT_FALSE(Shown(win->moneyEffect));
    // The factor of 3 is stored here too but leaves coins alone: 50 stays "50", not "150", with no
    // symbol or decimals.
    EXPECT_EQ(Text(win->goldText), "50");
    EXPECT_EQ(win->goldEffect.Get()->GetComponent<eng::Animator>()->currentState(), "Daily_Rewards_clip");
    const auto gifts = Uploads("zindle_gift");
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0].object, "2");
}

TEST(WinAmountText, MoneyAndCoinFormats) {
    EXPECT_EQ(GameWinPanel::MoneyAmountText(3.0f, 0.5f), "1.50");
    EXPECT_EQ(GameWinPanel::MoneyAmountText(1.0f, 0.1f), "0.10");
    // 0.125 is exact in binary, so this is a true tie and pins rounding up. Formatting that rounds
    // ties to even would give "0.12".
    EXPECT_EQ(GameWinPanel::MoneyAmountText(1.0f, 0.125f), "0.13");
    EXPECT_EQ(GameWinPanel::MoneyAmountText(5.2f, 2.0f), "10.40");
    // Amounts under half a cent show as zero; there is no smallest displayed amount.
    EXPECT_EQ(GameWinPanel::MoneyAmountText(1.0f, 0.004f), "0.00");
    EXPECT_EQ(GameWinPanel::CoinAmountText(50.0f), "50");
    EXPECT_EQ(GameWinPanel::CoinAmountText(2.5f), "2.5");
}

TEST_F(Win, TheGrantIsRecordedBeforeTheSdkAnswersAndGivenBackWhenItRefuses) {
    LoadLevel(4);
    WinLevel();
    // The arrays are indexed by id minus one while the store keys carry the id itself, so id 2 is
    // element 1 here and the suffix "_2" below.
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[1], 1);
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[1], 1);
    EXPECT_EQ(e.store().GetInt("life_reward_pool_count_2"), 1);
    EXPECT_EQ(e.store().GetInt("today_reward_pool_count_2"), 1);
    ASSERT_EQ(Launches().size(), 1u);
    // Later checks compare against this count, because refreshes made before the answer must not
    // matter.
    const size_t refreshes = java.Count("UpdateUserInfo");

    Answer("0");  // the SDK refused: the pop-up stays, the balances are not refreshed
    EXPECT_TRUE(Shown(win->moneyEffect));
    EXPECT_EQ(Text(win->moneyText), "R$1.50");
    EXPECT_EQ(java.Count("UpdateUserInfo"), refreshes);
    // ...and the grant was not spent: its counts are given back, in the store too.
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[1], 0);
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[1], 0);
    EXPECT_EQ(e.store().GetInt("life_reward_pool_count_2"), 0);
    EXPECT_EQ(e.store().GetInt("today_reward_pool_count_2"), 0);

    // A leading "1" means success and "0" refusal. The earlier refusal did not use up the
    // callback, so this answer still causes one refresh.
    Answer("1,4,1.50");
    EXPECT_EQ(java.Count("UpdateUserInfo"), refreshes + 1);
}

TEST_F(Win, AnAnswerAfterTheNextLevelLoadedRefreshesTheBalancesAndTouchesNoOldScreen) {
    LoadLevel(4);
    WinLevel();
    // The reload destroys the panel. A handle can still be asked whether its object lives, which a
    // raw pointer cannot.
    const eng::Handle<GameWinPanel> oldPanel = eng::MakeHandle(win);
    ASSERT_TRUE(win->nextBtn.Get()->Click());
    Run(1);  // the fade and the reload
    ASSERT_EQ(e.scenes().loadCount(), 2);
    EXPECT_FALSE(oldPanel.IsAlive());
    // Taken after the reload, so refreshes made while the new scene was set up are not credited to
    // the answer.
    const size_t refreshes = java.Count("UpdateUserInfo");
    Answer("1,4,1.50");
    EXPECT_EQ(java.Count("UpdateUserInfo"), refreshes + 1);
    EXPECT_FALSE(Shown(hud->winPanel)) << "the new scene's screen stays closed";
    Answer("1,4,1.50");  // a repeated answer reaches the same kept callback
    EXPECT_EQ(java.Count("UpdateUserInfo"), refreshes + 2);
}

TEST_F(Win, ClosingAPopupFliesTheStarToItsCounter) {
    struct Case {
        int32_t levelIndex;
        bool money;
    };
    for (const Case c : {Case{4, true}, Case{0, false}}) {
        SCOPED_TRACE(c.levelIndex);
        LoadLevel(c.levelIndex);
        WinLevel();
        eng::GameObject* star = win->starEffect.Get();
        // Read before the click, since the flight moves the star and the last check needs its
        // resting place.
        const glm::vec3 start = star->transform().localPosition();
        eng::UiButton* close = (c.money ? win->moneyClick : win->goldClick).Get();
        ASSERT_TRUE(close->Click());
        EXPECT_FALSE(Shown(c.money ? win->moneyEffect : win->goldEffect));
        ASSERT_TRUE(star->activeSelf());
        const glm::vec3 target = (c.money ? win->moneyTarget : win->goldTarget).Get()->transform().localPosition();
        // At 1.1 seconds the star is near the counter; at 2.2 it is hidden and back at its start,
        // ready for another flight.
        Run(1.1);
        EXPECT_LT(glm::distance(star->transform().localPosition(), target), 2.5f);
        Run(1.1);
        EXPECT_FALSE(star->activeSelf()) << "hidden a second after it arrived";
        EXPECT_EQ(star->transform().localPosition(), start);
    }
}

TEST_F(Win, NextButtonGoesThroughTheLuckyRollAfterLevelsFifteenTwentyAndSoOn) {
    struct Case {
        int32_t levelIndex;
        bool luckyRoll;
    };
    // Indexes are zero-based, so 14, 19 and 24 are levels 15, 20 and 25. Levels 5 and 10 are
    // multiples of five below the threshold, and levels 14 and 16 sit on either side of it.
    const Case cases[] = {{14, true}, {19, true}, {24, true}, {4, false}, {9, false}, {13, false}, {15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        // Set again in each round because a lucky-roll round leaves 7 behind. Starting from 3
        // makes the reset to 7, the "Nothing" item, visible.
        e.store().SetInt("lucky_roll_item", 3);
        LoadLevel(c.levelIndex);
        const int loads = e.scenes().loadCount();
        WinLevel();
        // Checked before the click: the reset belongs to winning the level, not to opening the
        // wheel.
        EXPECT_EQ(e.store().GetInt("lucky_roll_item"), c.luckyRoll ? 7 : 3);
        ASSERT_TRUE(win->nextBtn.Get()->Click());
        EXPECT_EQ(Shown(hud->luckyRollObj), c.luckyRoll);
        EXPECT_EQ(Shown(win->winAni), !c.luckyRoll);
        // Without a roll the click only requests the load, which finishes during the following
        // second. With a roll no load is requested yet, so the count stays put.
        EXPECT_EQ(e.scenes().loadPending(), !c.luckyRoll);
        Run(1);
        EXPECT_EQ(e.scenes().loadCount(), c.luckyRoll ? loads : loads + 1);
    }
}

}  // namespace
}  // namespace endscreens
