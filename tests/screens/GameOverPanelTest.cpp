// The game-over and revive screen in a small game scene: the countdown and its buttons,
// the reward reminder by kind, the broken reward and the over face, revives through the
// ad facade and the declined-revive flag the next game over reports.
#include <cmath>

#include "screens/EndScreensFixture.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"

namespace endscreens {
namespace {

// Drives the game-over screen by simulated time and reads its state back after each step. A test
// loads a level with a score and a stored best, calls Die(), then lets frames pass or taps a
// button. From the moment of death, No thanks appears at 2 s and the countdown ends at 5 s; a
// reward then shows broken for one more second before the over face. A level without a reward
// skips that second. Declining sets the static sNothanks, which outlives the scene and is cleared
// by the next game over.
class GameOver : public EndScreensTest {
protected:
    // The ball dies: the game flow reports it and the HUD opens the screen.
    void Die() {
        // The ball is switched off by hand because no real collision happens here; the revive
        // tests later check that this same flag is turned on again.
        player->isEnabled = false;
        GameController::GameOver();
    }
    float Fill() const { return over->leftTimeProgressImage.Get()->fillAmount(); }
    // The raw z angle may be negative or beyond a full turn, so callers bring it into 0 to 360
    // before they compare it.
    float MarkerAngle() const { return over->leftTimeCircleImage.Get()->transform().localEulerAngles().z; }
    bool ThanksShown() const { return Shown(over->thanksBtn); }
    bool OverFace() const { return Shown(over->overPart); }
};

// Times are measured from just before the death and recorded the first time each state is seen. A
// state that does not appear keeps its -1 and fails the checks after the loop.
TEST_F(GameOver, CountdownRunsOutAfterFiveSecondsThenTheRewardBreaksForOneSecond) {
    LoadLevel(4, 12, 30);  // level 5: cash
    const double start = Now();
    Die();
    ASSERT_TRUE(Shown(hud->gameOverPanel));
    EXPECT_TRUE(Shown(over->continuePart));
    EXPECT_FALSE(OverFace());
    EXPECT_FALSE(ThanksShown());
    EXPECT_NEAR(Fill(), 0.0f, 1e-6f);

    double thanksAt = -1, brokenAt = -1, overAt = -1;
    float lastFill = 0;
    // Eight seconds leaves room beyond the expected six, so a screen that gets stuck ends the loop
    // instead of hanging the test.
    while (Now() - start < 8 && overAt < 0) {
        Frames(1);
        const double t = Now() - start;
        // The fill is compared up to and including the frame in which the broken reward first
        // shows, since brokenAt is set further down.
        if (brokenAt < 0) {
            EXPECT_GE(Fill(), lastFill) << "the ring only fills up";
            lastFill = Fill();
        }
        if (thanksAt < 0 && ThanksShown()) thanksAt = t;
        if (brokenAt < 0 && Shown(over->moneyBrokenObj)) brokenAt = t;
        if (overAt < 0 && OverFace()) overAt = t;
        // In this window the fill runs from about 0.52 to 0.6, so the expected angle goes from
        // about 173 down to 144 degrees. That is far from the jump between 0 and 360, where a
        // plain difference would be misleading.
        if (t > 2.6 && t < 3.0) {
            // Halfway round: the marker turns with the fill, clockwise.
            EXPECT_NEAR(std::fmod(MarkerAngle() + 720.0f, 360.0f), std::fmod(720.0f - Fill() * 360.0f, 360.0f), 0.5f);
        }
    }
    EXPECT_NEAR(thanksAt, 2.0, 0.1);
    EXPECT_NEAR(brokenAt, 5.0, 0.1);
    EXPECT_NEAR(overAt, 6.0, 0.1);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_FALSE(Shown(over->leftTimeObj));
    EXPECT_FALSE(Shown(over->goldBrokenObj));
    EXPECT_FALSE(Shown(over->continuePart));
    EXPECT_FALSE(GameOverPanel::sNothanks) << "running out is not declining";
    // The stored best of 30 beats the score of 12, so it stays; the decline test covers the
    // opposite case, where 9 replaces 3.
    EXPECT_EQ(Text(over->bestScoreText), "30");
}

TEST_F(GameOver, DigitsCountDownFromFiveToZero) {
    LoadLevel(1);  // level 2: no reward, so the digits show
    Die();
    EXPECT_EQ(Text(over->leftTimeText), "4") << "the 5 is replaced within the first step";
    std::vector<std::string> seen{Text(over->leftTimeText)};
    while (!OverFace() && seen.size() < 1000) {
        Frames(1);
        // A text is added when it differs from the last one, so the list records the order of
        // changes and not how long each digit stayed.
        if (Text(over->leftTimeText) != seen.back()) seen.push_back(Text(over->leftTimeText));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
}

TEST_F(GameOver, NoThanksAtTwoAndAHalfSecondsBreaksTheRewardAndShowsTheOverFaceASecondLater) {
    LoadLevel(4, 9, 3);
    Die();
    Run(2.5);
    ASSERT_TRUE(ThanksShown());
    const float fillAtTap = Fill();
    const std::string digitsAtTap = Text(over->leftTimeText);
    ASSERT_TRUE(over->thanksBtn.Get()->Click());
    EXPECT_TRUE(GameOverPanel::sNothanks);
    EXPECT_FALSE(over->leftTimeTimer.IsRunning());
    EXPECT_FALSE(Shown(over->leftTimeObj)) << "the icon breaks at once";
    EXPECT_TRUE(Shown(over->moneyBrokenObj));

    // The two runs of 0.95 and 0.1 seconds bracket the one-second wait: still closed just before
    // it, open just after.
    Run(0.95);
    EXPECT_FALSE(OverFace());
    EXPECT_FLOAT_EQ(Fill(), fillAtTap) << "the countdown stopped";
    EXPECT_EQ(Text(over->leftTimeText), digitsAtTap);
    Run(0.1);
    EXPECT_TRUE(OverFace());
    EXPECT_FALSE(Shown(over->continuePart));
    EXPECT_EQ(Text(over->bestScoreText), "9");

    Run(3);
    EXPECT_TRUE(GameOverPanel::sNothanks) << "kept until the next offer";
    EXPECT_TRUE(OverFace());
    // A second game over without a reload shows that opening the offer resets the flag and swaps
    // the over face back for the continue part.
    Die();
    EXPECT_FALSE(GameOverPanel::sNothanks);
    EXPECT_FALSE(OverFace());
    EXPECT_TRUE(Shown(over->continuePart));
}

// The cases share one scene fixture and run in sequence, so each also shows that icons and digits
// left by the previous kind are switched off.
TEST_F(GameOver, ReasonTextTintAndIconFollowTheRewardKind) {
    struct Case {
        int32_t levelIndex;
        const char* reason;
        // A negative x marks a case with no tint of its own; the check then expects the colour
        // read before the death.
        glm::vec4 tint;
        bool money, gold, digits;
    };
    const glm::vec4 green{79 / 255.0f, 224 / 255.0f, 86 / 255.0f, 1};
    const glm::vec4 amber{255 / 255.0f, 202 / 255.0f, 66 / 255.0f, 1};
    const Case cases[] = {
        {4, "Continue to keep the money\nyou've won", green, true, false, false},
        {12, "Continue to keep the tokens\nyou've won", amber, false, true, false},
        {0, "Continue to keep the tokens\nyou've won", amber, false, true, false},
        {1, "", glm::vec4(-1), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        LoadLevel(c.levelIndex);
        // Read after the load and before Die(), because the game over is what applies the tint.
        const glm::vec4 before = over->leftTimeProgressImage.Get()->color;
        Die();
        EXPECT_EQ(Text(over->leftReasonText), c.reason);
        EXPECT_EQ(Shown(over->moneyImageObj), c.money);
        EXPECT_EQ(Shown(over->goldImageObj), c.gold);
        EXPECT_EQ(Shown(over->leftTimeText), c.digits);
        const glm::vec4 expected = c.tint.x < 0 ? before : c.tint;  // no reward: the ring keeps its colour
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(over->leftTimeProgressImage.Get()->color[k], expected[k], 1e-6f);
            EXPECT_NEAR(over->leftTimeCircleImage2.Get()->color[k], expected[k], 1e-6f);
        }
    }
}

// The start is taken after the death, and the loop also checks in each frame that neither broken
// icon flashes up on the way.
TEST_F(GameOver, WithoutRewardTheOverFaceFollowsTheCountdownAtOnce) {
    LoadLevel(1, 5, 5);
    Die();
    const double start = Now();
    while (!OverFace() && Now() - start < 8) {
        Frames(1);
        EXPECT_FALSE(Shown(over->moneyBrokenObj) || Shown(over->goldBrokenObj));
    }
    EXPECT_NEAR(Now() - start, 5.0, 0.1) << "no broken-reward wait";
}

// 137 has values to count through, while 0 and 1 are the edges: nothing lies strictly between 0
// and the score, so the counting check applies to 137 alone.
TEST_F(GameOver, ScoreFillCountsUpAndEndsExactlyOnTheScore) {
    for (const int32_t score : {137, 0, 1}) {
        SCOPED_TRACE(score);
        LoadLevel(1, score, 400);
        Die();
        ASSERT_TRUE(over->thanksBtn.Get() != nullptr);
        // No thanks is hidden for the first two seconds, so the tap has to wait until just after
        // that.
        Run(2.1);
        over->thanksBtn.Get()->Click();  // no reward: the over face opens at once
        ASSERT_TRUE(OverFace());
        // Read before another frame runs, so this is the starting value of the count.
        EXPECT_EQ(Text(over->curScoreText), "0");
        EXPECT_EQ(Text(over->bestScoreText), "400");
        int last = 0;
        bool between = false;
        for (int f = 0; f < 75; ++f) {
            Frames(1);
            const int shown = std::stoi(Text(over->curScoreText));
            EXPECT_GE(shown, last);
            EXPECT_LE(shown, score);
            between = between || (shown > 0 && shown < score);
            last = shown;
        }
        EXPECT_EQ(Text(over->curScoreText), std::to_string(score));
        if (score == 137) {
            EXPECT_TRUE(between) << "it counts up, not jumps";
        }
    }
}

TEST_F(GameOver, DyingAgainAfterARevivePlaysAFreshCountdownWithNoThanksHidden) {
    LoadLevel(4, 20, 0);
    Die();
    Run(3.5);
    ASSERT_TRUE(ThanksShown());
    // Called directly, so this test covers the reset of the panel without depending on an ad
    // network.
    game->ReviveAdsButton();  // what a watched video does
    EXPECT_FALSE(Shown(hud->gameOverPanel));
    EXPECT_TRUE(player->isEnabled);
    // The first countdown had 1.5 s left. Four seconds would take it past both its end and the
    // broken-reward second, so a timer still alive would show up here.
    Run(4);  // playing: the hidden panel's countdown does not go on
    EXPECT_FALSE(Shown(hud->gameOverPanel));

    const double start = Now();
    Die();
    EXPECT_FALSE(ThanksShown());
    EXPECT_TRUE(Shown(over->continuePart));
    // A fill of 0.02 is a tenth of a second of the five, so the ring has to start over and not
    // resume near 0.7.
    EXPECT_LT(Fill(), 0.02f);
    Run(1.9);
    EXPECT_FALSE(ThanksShown());
    Run(0.2);
    EXPECT_TRUE(ThanksShown());
    while (!Shown(over->moneyBrokenObj) && Now() - start < 8) Frames(1);
    EXPECT_NEAR(Now() - start, 5.0, 0.1) << "a full five seconds again";
}

// The tap comes 1 s into the countdown and the video lasts 2 s, so the revive lands at about 3 s,
// before the still running countdown can end.
TEST_F(GameOver, ReviveThroughTheAdFacadeClosesThePanelAndPlayGoesOn) {
    eng::SimulatedAdOptions ads;
    ads.displayTime = 2;
    auto net = eng::SimulatedAdNetwork::Install(e, ads);
    AdCtrl::Instance();
    LoadLevel(4, 33, 10);
    Run(2);  // the facade started and the video loaded
    Die();
    Run(1);
    ASSERT_TRUE(over->continueBtn.Get()->Click());
    EXPECT_TRUE(net->showing());
    EXPECT_TRUE(over->leftTimeTimer.IsRunning()) << "the countdown is not stopped for the video";
    Run(2.5);
    EXPECT_FALSE(net->showing());
    EXPECT_FALSE(Shown(hud->gameOverPanel));
    EXPECT_TRUE(player->isEnabled);
    EXPECT_EQ(GameController::Score(), 33) << "the score is kept";
    EXPECT_EQ(PropCtrl::s_ReviveCount, 1);
    ASSERT_EQ(Uploads("zindle_game_relive").size(), 1u);
    // The upload names the level by its number from one: index 4 is reported as 5.
    EXPECT_EQ(Uploads("zindle_game_relive")[0].object, "5");
    // This goes past the moment at which the old countdown and its broken reward would have
    // finished.
    Run(5);
    EXPECT_FALSE(Shown(hud->gameOverPanel)) << "nothing of the old offer comes back";
}

TEST_F(GameOver, NoVideoLeavesTheCountdownRunningToTheOverFace) {
    eng::SimulatedAdOptions ads;
    ads.alwaysFail = true;
    eng::SimulatedAdNetwork::Install(e, ads);
    AdCtrl::Instance();
    LoadLevel(4);
    Run(2);
    Die();
    Run(1);
    over->continueBtn.Get()->Click();
    EXPECT_TRUE(MessageBox::sInstance.Get()->mainObj.Get()->activeSelf());
    // With the second before the tap this makes 6.2 s, just past the five of the countdown and the
    // one of the broken reward.
    Run(5.2);
    EXPECT_TRUE(OverFace());
    EXPECT_EQ(PropCtrl::s_ReviveCount, 0);
}

// Three game overs give entrance 1, 2, 1. The second reports 2 although opening the screen clears
// the flag, so the report has to read it before the reset; the third follows a countdown that ran
// out and is back to 1.
TEST_F(GameOver, TheNextGameOverReportsADeclinedRevive) {
    LoadLevel(1);
    Die();
    Run(2.2);
    over->thanksBtn.Get()->Click();
    Run(1);
    // Restart: the level is replayed in a fresh scene.
    ASSERT_TRUE(over->restartBtn.Get()->Click());
    Run(1);
    // One load from LoadLevel and one from the restart; the declined flag has to survive the
    // second, which is why it is static.
    ASSERT_EQ(e.scenes().loadCount(), 2);
    Die();
    Run(6);  // this time the countdown runs out
    hud->DisableGameOverPanel();
    Die();
    const auto fails = Uploads("zindle_game_fail");
    ASSERT_EQ(fails.size(), 3u);
    EXPECT_EQ(fails[0].entrance, "1");
    EXPECT_EQ(fails[1].entrance, "2") << "the revive before was declined";
    EXPECT_EQ(fails[2].entrance, "1");
    EXPECT_EQ(fails[1].object, "2");
    EXPECT_EQ(fails[1].tab, "1");
}

}  // namespace
}  // namespace endscreens
