// The in-game HUD as the game scene wires it: level numbers, reward icon, score and
// progress through a run.
#include "GameFixture.h"

#include "platform/ui/UiImage.h"
#include "screens/LuckyRollCtrl.h"
#include "platform/ui/UiText.h"
#include "platform/store/KeyValueStore.h"

using namespace gametest;

namespace {

// A null handle reads as hidden, so a false result doesn't prove that the object exists; only a
// true one does. Inactive parents count too, since activeInHierarchy looks up the whole chain.
bool Shown(const eng::Handle<eng::GameObject>& h) { return h.Get() && h.Get()->activeInHierarchy(); }

}  // namespace

TEST_F(GameTest, HudShowsTheRewardIconOfTheLevelKind) {
    // Reward table: id 1 cash (level 1), id 3 coins (levels 13 and 18); nothing granted yet.
    DataMgr::s_RewardPoolList = {CRewardPool(1, 1, 5, 5, 1, 0.1f), CRewardPool(2, 1, 5, 5, 1, 0.2f),
                                 CRewardPool(3, 1, 5, 5, 2, 100.0f)};
    // Thirteen levels are needed so that index 12, the coin level 13, can be loaded. Index 1 is
    // the case where neither icon may show.
    for (int i = 0; i < 13; ++i) AddLevel(Rows(2));
    const struct {
        int index;
        bool money, gold;
    } cases[] = {{0, true, false}, {1, false, false}, {12, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.index));
        Load(c.index);
        EXPECT_EQ(Shown(hud().levelMoneyObj), c.money);
        EXPECT_EQ(Shown(hud().levelGoldObj), c.gold);
    }
}

TEST_F(GameTest, HudFollowsTheRunFromTheCarriedScoreToAFullBar) {
    AddLevel(Rows(6));
    // Stored before Load, because the score text is expected to read 56 as soon as the scene is
    // up, while it is still hidden.
    store().SetInt("playerScore", 56);
    Load();
    EXPECT_EQ(hud().totalPlatformsCount, 6);
    EXPECT_EQ(hud().scoreText.Get()->text, "56");
    EXPECT_FALSE(hud().scoreText.Get()->gameObject().activeInHierarchy());
    EXPECT_FALSE(Shown(hud().levelProgressObj));
    EXPECT_EQ(hud().levelProgressImage.Get()->fillAmount(), 0.0f);

    PressStart();
    EXPECT_TRUE(hud().scoreText.Get()->gameObject().activeInHierarchy());
    EXPECT_TRUE(Shown(hud().levelProgressObj));

    TouchDown();
    std::vector<float> fills;
    // The touch stays down for the whole loop, and each pass waits for one more point before it
    // samples the bar. Starting from 56, six rows end the run at 62.
    for (int s = 57; s <= 62; ++s) {
        FramesUntil([&] { return GameController::Score() == s; });
        fills.push_back(hud().levelProgressImage.Get()->fillAmount());
        EXPECT_EQ(hud().scoreText.Get()->text, std::to_string(s));
    }
    EXPECT_NEAR(fills.front(), 1.0f - 5.0f / 6.0f, 1e-6f);  // the first smash is row 5 of 6
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GT(fills[i], fills[i - 1]);
    EXPECT_EQ(fills.back(), 1.0f);
}

TEST_F(GameTest, HowToWinHelpOpensAndClosesWithTheButtonSound) {
    AddLevel(Rows(2));
    Load();
    auto& audio = engine.Get<eng::AudioController>();
    // Counted after Load, so the difference checked below comes from opening and closing the help
    // alone, one click each.
    const size_t clicks = audio.CountPlayed("button");
    hud().ShowHowToWin();
    EXPECT_TRUE(Shown(hud().howWinObj));
    hud().CloseHowToWin();
    EXPECT_FALSE(Shown(hud().howWinObj));
    EXPECT_EQ(audio.CountPlayed("button"), clicks + 2);
    hud().ShowRatingPanel();
    EXPECT_TRUE(Shown(hud().ratingPanel));
    GameController::ShowLuckyRoll();
    // An assert, because the next line dereferences the handle.
    ASSERT_NE(hud().luckyRollObj.Get(), nullptr);
    EXPECT_TRUE(hud().luckyRollObj.Get()->gameObject().activeInHierarchy());
    hud().ShowLuckyRoll(false);
    EXPECT_FALSE(hud().luckyRollObj.Get()->gameObject().activeInHierarchy());
}
