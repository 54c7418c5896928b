// The end-of-run screens inside the real game scene, played as a player plays: a death on
// an obstacle, the revive video watched through the ad facade and play going on; a win
// after level 15 through the lucky roll to the next level, whose smashes then show the
// won item's effect.
#include "gameplay/GameFixture.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/ui/UiText.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace {

using gametest::kNormal;

class InGame : public gametest::GameTest {
protected:
    GameOverPanel& overPanel() { return *hud().gameOverPanel.Get()->GetComponent<GameOverPanel>(); }
    GameWinPanel& winPanel() { return *hud().winPanel.Get()->GetComponent<GameWinPanel>(); }
    LuckyRollCtrl& roll() { return *hud().luckyRollObj.Get(); }
    void Seconds(double s) { Frames(static_cast<int>(s / kStep + 0.5)); }
};

TEST_F(InGame, AVideoWatchedOnTheGameOverScreenRevivesTheBallAndPlayGoesOn) {
    eng::SimulatedAdOptions ads;
    ads.displayTime = 2;
    auto net = eng::SimulatedAdNetwork::Install(engine, ads);
    AdCtrl::Instance();
    // The top ring is half obstacle: which half is under the ball depends on the turn.
    AddLevel({{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, kNormal, kNormal});
    store().SetInt("playerScore", 10);
    Load();
    Seconds(2);  // the video is loaded
    PressStart();
    FramesUntil([&] { return ball().CheckPlatformGround(tower().NextPlatform()); });
    TouchDown();
    input().DispatchPending();
    ASSERT_FALSE(ball().isEnabled);
    TouchUp();
    Frames(1);
    ASSERT_TRUE(hud().gameOverPanel.Get()->activeSelf());
    EXPECT_TRUE(overPanel().leftTimeTimer.IsRunning());

    Seconds(1);
    ASSERT_TRUE(overPanel().continueBtn.Get()->Click());
    ASSERT_TRUE(net->showing());
    FramesUntil([&] { return !hud().gameOverPanel.Get()->activeSelf(); }, 300);
    EXPECT_FALSE(hud().gameOverPanel.Get()->activeSelf());
    EXPECT_TRUE(ball().isEnabled);
    EXPECT_EQ(GameController::Score(), 10);

    // Play goes on from where the ball died, with the score kept.
    FramesUntil([&] { return !ball().CheckPlatformGround(tower().NextPlatform()); });
    TouchDown();
    FramesUntil([&] { return GameController::Score() > 10 || !ball().isEnabled; });
    EXPECT_EQ(GameController::Score(), 11);
    TouchUp();
    Seconds(6);
    EXPECT_FALSE(hud().gameOverPanel.Get()->activeSelf()) << "the old countdown does not come back";
    EXPECT_EQ(JavaFailures(), 0u);
}

TEST_F(InGame, LevelFifteenWonGoesThroughTheLuckyRollAndTheNextLevelSmashesWithTheWonItem) {
    for (int i = 0; i < 16; ++i) AddLevel({kNormal, kNormal});
    store().SetInt("lastLevel", 14);
    store().SetInt("lucky_roll_item", 2);
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return hud().winPanel.Get()->activeSelf(); });
    TouchUp();
    Frames(1);
    ASSERT_TRUE(hud().winPanel.Get()->activeSelf());
    EXPECT_EQ(winPanel().levelText.Get()->text, "Level 15");
    EXPECT_EQ(store().GetInt("lucky_roll_item", -1), 7) << "reset before the roll";

    ASSERT_TRUE(winPanel().nextBtn.Get()->Click());
    ASSERT_TRUE(roll().gameObject().activeSelf());
    EXPECT_FALSE(engine.scenes().loadPending());
    ASSERT_TRUE(roll().okBtn.Get()->Click());
    FramesUntil([&] { return roll().gameState == LuckyRollCtrl::kStopped; }, 400);
    ASSERT_EQ(roll().gameState, LuckyRollCtrl::kStopped);
    const int item = store().GetInt("lucky_roll_item", -1);
    ASSERT_GE(item, 0);
    ASSERT_LE(item, 7);

    const int loads = engine.scenes().loadCount();
    ASSERT_TRUE(roll().okBtn.Get()->Click());
    FramesUntil([&] { return engine.scenes().loadCount() > loads; }, 200);
    Frames(1);
    ASSERT_EQ(GameController::CurrentLevelIndex(), 15);
    EXPECT_TRUE(tower().playEffectList.empty());

    const int carried = GameController::Score();
    PressStart();
    TouchDown();
    FramesUntil([&] { return GameController::Score() > carried; });
    TouchUp();
    // A level without a reward smashes with the item's effect; "Nothing" shows none.
    ASSERT_EQ(tower().playEffectList.size(), item == 7 ? 0u : 1u);
    if (item != 7) {
        const eng::ParticleEffect* shown = tower().playEffectList[0].Get();
        const eng::ParticleEffect* templ = tower().itemEffectObj[static_cast<size_t>(item)].Get();
        ASSERT_TRUE(shown && templ);
        EXPECT_EQ(shown->gameObject().name(), templ->gameObject().name());
        EXPECT_TRUE(shown->isPlaying());
    }
    EXPECT_EQ(JavaFailures(), 0u);
}

}  // namespace
