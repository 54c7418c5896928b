// The daily-task screen: rows in their states and order, claims with their events, grant
// records and requests, the activity milestones, the reward effects and the star flight,
// the countdowns, and answers that arrive after the scene is gone.
#include <gtest/gtest.h>

#include "screens/MenuFixture.h"
#include "gameplay/MoveCtrl.h"
#include "platform/core/Animator.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/UiGridLayout.h"
#include "screens/DailyRewardItem.h"

namespace {

using menutest::MenuTest;
using menutest::Stat;

// What the player sees of one row, captured by value so that a whole list can be compared with an
// expected one in a single check. Order counts, since the comparison is between vectors.
struct Row {
    int32_t task = 0;
    int state = 0;  // 1 claim, 2 go, 3 claimed
    std::string desc, progress, countdown;
    bool operator==(const Row&) const = default;
};
// gtest finds this operator through the type's namespace and uses it to print the rows when two
// lists differ; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{task " << r.task << ", state " << r.state << ", " << r.desc << ", " << r.progress << "}";
}

// The tests finish tasks through PropCtrl's static counters, open the screen, claim through the
// rows, then compare what is shown with what PropCtrl and the fake Java side recorded. The
// counters outlive a scene load, so progress made before Open() shows in the scene it builds.
class DailyTest : public MenuTest {
protected:
    // The screen of a fresh scene, opened as the menu's button opens it.
    RewardDailyCtrl& Open() {
        // Each call loads the scene anew and so replaces the old screen. References and row
        // pointers taken from an earlier Open() must not be used afterwards.
        LoadLevel(0);
        // The load may already have left the screen open; it is asked for only when hidden.
        if (!Shown(&scene.daily->gameObject())) GameController::ShowDailyReward(true);
        return *scene.daily;
    }
    // The visible rows in child order, which is the order on the screen. Child 0 is passed over,
    // as are destroyed and inactive children, so a row that has been replaced does not count.
    std::vector<DailyRewardItem*> Items() const {
        std::vector<DailyRewardItem*> out;
        const auto& kids = scene.daily->gridTransform.Get()->transform().children();
        for (size_t i = 1; i < kids.size(); ++i) {
            eng::GameObject& o = kids[i]->gameObject();
            if (!o.destroyed() && o.activeSelf()) out.push_back(o.GetComponent<DailyRewardItem>());
        }
        return out;
    }
    // Reads the rows back from their widgets, not from the task data, and checks on the way that
    // each row is consistent. The checks are EXPECTs, so a bad row is reported and the rest are
    // still read.
    std::vector<Row> Rows() const {
        std::vector<Row> out;
        for (DailyRewardItem* item : Items()) {
            Row r;
            r.task = item->taskID;
            const int shown =
                (Shown(item->getBtn) ? 1 : 0) + (Shown(item->goBtn) ? 1 : 0) + (Shown(item->clearObj) ? 1 : 0);
            // The state below falls back to 3 when neither button is visible, and takes claim when
            // both are. This sum catches both cases: it would be 0 or 2.
            EXPECT_EQ(shown, 1) << "task " << r.task << ": exactly one of claim, go and cleared";
            r.state = Shown(item->getBtn) ? 1 : Shown(item->goBtn) ? 2 : 3;
            // A countdown belongs to claimed rows alone: missing there or present elsewhere, it is
            // an error.
            EXPECT_EQ(Shown(item->leftTimeObj), r.state == 3) << "task " << r.task;
            r.desc = TextOf(item->descText);
            r.progress = TextOf(item->progressText);
            out.push_back(r);
        }
        return out;
    }
    // Null when the task has no visible row. Tests that use the result directly rely on the row
    // being there.
    DailyRewardItem* ItemOf(int32_t task) const {
        for (DailyRewardItem* item : Items())
            if (item->taskID == task) return item;
        return nullptr;
    }
    // Goes through the row's own button, so the row must be in its claim state. The row is looked
    // up afresh because claims change the order. A failed ASSERT leaves this helper only; the
    // calling test goes on.
    void Claim(int32_t task) {
        DailyRewardItem* item = ItemOf(task);
        ASSERT_NE(item, nullptr) << "task " << task;
        ASSERT_TRUE(item->getBtn.Get()->Click()) << "task " << task;
    }
    // 20 levels complete tasks 1, 3 and 5 at once (they need 5, 10 and 20), 3 revives complete
    // task 2, and a run of 800 completes task 4.
    static void FinishAll() {
        for (int i = 0; i < 20; ++i) PropCtrl::AddLevelCount();
        for (int i = 0; i < 3; ++i) PropCtrl::AddReviveCount();
        PropCtrl::UpdateMaxScore(800);
    }
    // Task ids start at 1, the array at 0: task 3 reads entry 2.
    static std::string Desc(int32_t task) { return RewardDailyCtrl::s_TaskDescArray[static_cast<size_t>(task - 1)]; }
    // Both conditions are needed: the icons stay visible with their animator disabled until enough
    // tasks are claimed.
    static bool Shaking(const eng::Handle<eng::Animator>& icon) {
        return icon.Get()->enabled() && icon.Get()->currentState() == RewardDailyCtrl::SHAKE_STATE;
    }
};

TEST_F(DailyTest, FreshDayFiveOpenRowsInOrder) {
    RewardDailyCtrl& d = Open();
    const std::vector<Row> expected{{1, 2, "Complete 5 levels", "0/5"},
                                    {2, 2, "Revive 3 times", "0/3"},
                                    {3, 2, "Complete 10 levels", "0/10"},
                                    {4, 2, "Earn 800 points", "0/800"},
                                    {5, 2, "Complete 20 levels", "0/20"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_FLOAT_EQ(d.progressImage.Get()->fillAmount(), 0.0f);
    EXPECT_TRUE(Shown(d.level2IconObj));
    EXPECT_TRUE(Shown(d.level5IconObj));
    // Visible but still: with no task claimed, neither milestone has been reached.
    EXPECT_FALSE(d.level2IconObj.Get()->enabled());
    EXPECT_FALSE(d.level5IconObj.Get()->enabled());
    // The rows are 40 units narrower than the screen's parent, 300 high.
    EXPECT_EQ(d.gridTransform.Get()->cellSize, glm::vec2(1080.0f - 40.0f, 300.0f));
    EXPECT_FALSE(Shown(d.rewardItemObj));  // the template stays hidden
}

// Progress is capped at the goal: six levels read 5/5 for task 1, but 6/10 and 6/20 for tasks 3
// and 5. Within the finished and the open group, rows keep their task order.
TEST_F(DailyTest, FinishedRowsFirstThenOpenOnes) {
    for (int i = 0; i < 6; ++i) PropCtrl::AddLevelCount();
    for (int i = 0; i < 3; ++i) PropCtrl::AddReviveCount();
    PropCtrl::UpdateMaxScore(500);
    Open();
    const std::vector<Row> expected{{1, 1, Desc(1), "5/5"},
                                    {2, 1, Desc(2), "3/3"},
                                    {3, 2, Desc(3), "6/10"},
                                    {4, 2, Desc(4), "500/800"},
                                    {5, 2, Desc(5), "6/20"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_FLOAT_EQ(ItemOf(3)->progressImage.Get()->fillAmount(), 0.6f);
}

TEST_F(DailyTest, ClaimedRowsGoLastWithCountdownsAndTheBarFills) {
    for (int i = 0; i < 6; ++i) PropCtrl::AddLevelCount();
    for (int i = 0; i < 3; ++i) PropCtrl::AddReviveCount();
    PropCtrl::UpdateMaxScore(500);
    RewardDailyCtrl& d = Open();
    Claim(1);
    Claim(2);
    Frame();
    const std::vector<Row> expected{{3, 2, Desc(3), "6/10"},
                                    {4, 2, Desc(4), "500/800"},
                                    {5, 2, Desc(5), "6/20"},
                                    {1, 3, Desc(1), "5/5"},
                                    {2, 3, Desc(2), "3/3"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(TextOf(ItemOf(1)->leftTimeText), DailyRewardItem::GetLeftTimeStr(PropCtrl::GetRewardLeftTime()));
    // The whole wait is 79200 s, or 22 hours, so a countdown that has only just begun reads 21
    // hours and some minutes.
    EXPECT_EQ(TextOf(ItemOf(1)->leftTimeText).substr(0, 3), "21:");
    // The bar counts claimed tasks, not finished ones: 2 of 5 is 0.4. Two claims also set the
    // first milestone's icon shaking, while the one for five stays still.
    EXPECT_FLOAT_EQ(d.progressImage.Get()->fillAmount(), 0.4f);
    EXPECT_TRUE(Shaking(d.level2IconObj));
    EXPECT_TRUE(Shown(d.level5IconObj));
    EXPECT_FALSE(d.level5IconObj.Get()->enabled());
    // Each claim: the event with the task id and login days, the grant recorded, the request.
    const std::vector<Stat> stats{{"zindle_daily_get", "1", "", "1"}, {"zindle_daily_get", "2", "", "1"}};
    EXPECT_EQ(java.StatsOf("zindle_daily_get"), stats);
    EXPECT_EQ(java.launches, (std::vector<int32_t>{15, 15}));
    // The counts are indexed by reward id less one, so id 15 is entry 14. Both claims drew the
    // same id, and the day's and the lifetime count rise together.
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[14], 2);
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[14], 2);
    EXPECT_EQ(PropCtrl::s_DailyRewardList, (std::vector<int32_t>{1, 2}));
}

TEST_F(DailyTest, TaskFourIsTheBestSingleRun) {
    PropCtrl::UpdateMaxScore(500);
    // The repeat tells a best score from a sum: added up, the two runs would make 1000 and finish
    // the task.
    PropCtrl::UpdateMaxScore(500);
    Open();
    EXPECT_EQ(ItemOf(4)->progressText.Get()->text, "500/800");
    EXPECT_TRUE(Shown(ItemOf(4)->goBtn));
    PropCtrl::UpdateMaxScore(800);
    Open();
    EXPECT_TRUE(Shown(ItemOf(4)->getBtn));
}

// The claim and the grant are separate: with no reward id to be had, the task is still marked
// claimed and its event sent, but no request goes to the Java side and no count rises.
TEST_F(DailyTest, ClaimWithoutARewardIdIsStillAClaim) {
    PropCtrl::s_ActiveRewardPool = {1, 2, 7};  // pools 5 and 6 inactive
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();
    Open();
    Claim(1);
    EXPECT_EQ(PropCtrl::s_DailyRewardList, (std::vector<int32_t>{1}));
    EXPECT_EQ(java.StatsOf("zindle_daily_get").size(), 1u);
    EXPECT_TRUE(java.launches.empty());
    for (int32_t c : PropCtrl::s_TodayRewardPoolCount) EXPECT_EQ(c, 0);

    // Pool 5 active but its task id exhausted for today, pool 6 inactive: the same.
    PropCtrl::s_ActiveRewardPool = {1, 2, 5, 7};
    // Called directly, these use up the day's grants of id 15 without launching anything, so the
    // launch list must still be empty at the end.
    PropCtrl::GetRewardID(15);
    PropCtrl::GetRewardID(15);  // day limit 2
    for (int i = 0; i < 3; ++i) PropCtrl::AddReviveCount();
    Open();
    Claim(2);
    EXPECT_EQ(PropCtrl::s_DailyRewardList, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(java.launches.empty());
}

// Calls the handler itself instead of clicking, since the buttons would hide the cases: an open or
// claimed row shows no claim button. With five levels done, task 3 stands at 5/10 and is refused.
TEST_F(DailyTest, OnlyAFinishedUnclaimedTaskGrants) {
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();
    RewardDailyCtrl& d = Open();
    d.OnGetReward(3);  // not finished
    d.OnGetReward(1);
    d.OnGetReward(1);  // already claimed
    EXPECT_EQ(java.StatsOf("zindle_daily_get").size(), 1u);
    EXPECT_EQ(java.launches, (std::vector<int32_t>{15}));
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[14], 1);
}

TEST_F(DailyTest, ActivityRewardsNeedTheirClaimsAndComeOnce) {
    FinishAll();
    RewardDailyCtrl& d = Open();
    Claim(1);
    // The click itself succeeds; it is the handler behind it that refuses, so the check is on the
    // recorded list.
    ASSERT_TRUE(d.active2Btn.Get()->Click());  // one claimed task: too few
    EXPECT_TRUE(PropCtrl::s_DailyActiveRewardList.empty());
    Claim(2);
    Claim(3);
    Claim(4);
    // Drops the launches of the task claims, so the list below holds only what comes after. The
    // statistics are not cleared, which is why four events are expected next.
    java.launches.clear();
    ASSERT_TRUE(d.active5Btn.Get()->Click());  // four claimed tasks: too few for 5
    EXPECT_TRUE(PropCtrl::s_DailyActiveRewardList.empty());
    EXPECT_TRUE(java.StatsOf("zindle_daily_get").size() == 4u);

    ASSERT_TRUE(d.active2Btn.Get()->Click());
    EXPECT_EQ(PropCtrl::s_DailyActiveRewardList, (std::vector<int32_t>{2}));
    EXPECT_EQ(java.launches, (std::vector<int32_t>{13}));
    // Milestones share the tasks' event and go on from their numbering: 6 for the two-task reward,
    // 7 for the five-task one.
    EXPECT_EQ(java.StatsOf("zindle_daily_get").back(), (Stat{"zindle_daily_get", "6", "", "1"}));
    EXPECT_FALSE(Shown(d.level2IconObj));  // claimed: the icon goes
    d.OnClickActive2Reward();              // and a second claim does nothing
    EXPECT_EQ(java.launches.size(), 1u);

    Claim(5);
    EXPECT_TRUE(Shaking(d.level5IconObj));
    EXPECT_FLOAT_EQ(d.progressImage.Get()->fillAmount(), 1.0f);
    ASSERT_TRUE(d.active5Btn.Get()->Click());
    EXPECT_EQ(PropCtrl::s_DailyActiveRewardList, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(java.launches, (std::vector<int32_t>{13, 14}));  // id 15 ran out after two claims
    EXPECT_EQ(java.StatsOf("zindle_daily_get").back(), (Stat{"zindle_daily_get", "7", "", "1"}));
    EXPECT_FALSE(Shown(d.level5IconObj));
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[12], 1);  // id 13
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[13], 1);  // id 14
}

TEST_F(DailyTest, CashAnswerShowsTheEffectAndTwoTapsFlyOneStar) {
    java.cash = "1.5";
    java.AnswerBalance(true);
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();
    RewardDailyCtrl& d = Open();
    Claim(1);
    // Taken after the claim and before the answer, so the one extra request can only come from the
    // answer.
    const int refreshes = java.userInfoRequests;
    // The second field selects the effect: 4 is cash, 5 is coins. The third is the amount, shown
    // here as $0.50.
    java.AnswerLaunch("7,4,0.50");
    EXPECT_TRUE(Shown(d.moneyEffect));
    EXPECT_FALSE(Shown(d.goldEffect));
    EXPECT_TRUE(Shown(d.goldUIObj));
    EXPECT_EQ(TextOf(d.moneyText), "$0.50");
    EXPECT_EQ(TextOf(d.myMoneyText), "$1.50");
    EXPECT_EQ(d.moneyEffect.Get()->currentState(), RewardDailyCtrl::CASH_EFFECT_STATE);
    EXPECT_EQ(java.userInfoRequests, refreshes + 1);

    java.cash = "2";
    java.AnswerBalance(true);  // the refreshed balance
    // The star flight runs as an engine routine, so the number of active routines tells whether a
    // tap started one.
    const size_t before = engine.routines().activeCount();
    ASSERT_TRUE(d.moneyClickBtn.Get()->Click());
    const size_t afterFirst = engine.routines().activeCount();
    ASSERT_TRUE(d.moneyClickBtn.Get()->Click());
    EXPECT_EQ(afterFirst, before + 1);                       // one flight started
    EXPECT_EQ(engine.routines().activeCount(), afterFirst);  // the second tap adds none
    // Set while the flight is under way and cleared once it has ended, as the checks after the run
    // show.
    EXPECT_TRUE(d.bEffect);
    EXPECT_TRUE(Shown(d.starEffect));

    Run(4.0);  // the flight, its 1 s hold and the 0.1 s hide
    EXPECT_FALSE(d.bEffect);
    EXPECT_FALSE(Shown(d.moneyEffect));
    EXPECT_FALSE(Shown(d.goldUIObj));
    EXPECT_FALSE(Shown(d.starEffect));
    EXPECT_EQ(TextOf(d.myMoneyText), "$2.00");
}

TEST_F(DailyTest, CoinAnswerFailureAndUnknownTypes) {
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();
    RewardDailyCtrl& d = Open();
    Claim(1);
    int refreshes = java.userInfoRequests;
    java.AnswerLaunch("0");
    EXPECT_FALSE(Shown(d.moneyEffect));
    EXPECT_FALSE(Shown(d.goldEffect));
    EXPECT_EQ(java.userInfoRequests, refreshes);  // nothing to refresh after a failure

    // An answer of this kind still refreshes the balance, unlike the failure above, although no
    // effect appears.
    java.AnswerLaunch("7,3,1");  // a kind the screen does not show
    EXPECT_FALSE(Shown(d.moneyEffect));
    EXPECT_FALSE(Shown(d.goldEffect));
    EXPECT_EQ(java.userInfoRequests, ++refreshes);

    java.AnswerLaunch("7,5,20");
    EXPECT_TRUE(Shown(d.goldEffect));
    EXPECT_FALSE(Shown(d.moneyEffect));
    EXPECT_FALSE(Shown(d.goldUIObj));  // no balance panel for coins
    EXPECT_EQ(TextOf(d.goldText), "20");
    EXPECT_EQ(d.goldEffect.Get()->currentState(), RewardDailyCtrl::COIN_EFFECT_STATE);
    EXPECT_EQ(java.userInfoRequests, ++refreshes);
}

TEST_F(DailyTest, AnswerAfterTheSceneIsGoneOnlyRefreshes) {
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();
    Open();
    Claim(1);
    // A handle, not a pointer, because it can still be asked whether its object lives after the
    // scene is gone.
    const eng::Handle<RewardDailyCtrl> old = eng::MakeHandle(scene.daily);
    LoadLevel(1);  // the player moved on before the answer
    ASSERT_FALSE(old.IsAlive());
    const int refreshes = java.userInfoRequests;
    java.AnswerLaunch("7,4,0.50");
    EXPECT_EQ(java.userInfoRequests, refreshes + 1);
    // The late answer must not show its effect on the new scene's screen either. The claim stays
    // recorded, since it was made before the move.
    EXPECT_FALSE(Shown(scene.daily->moneyEffect));
    EXPECT_EQ(PropCtrl::s_DailyRewardList, (std::vector<int32_t>{1}));
}

TEST_F(DailyTest, CountdownRunsFromFiveToZeroAndStops) {
    for (int i = 0; i < 5; ++i) PropCtrl::AddLevelCount();
    // Puts the last reward 79194.5 s in the past, leaving 5.5 s of the 79200. The text shows whole
    // seconds, hence 5 at first. It is set before the screen opens so that the claimed row starts
    // from it.
    PropCtrl::s_LastRewardTime = engine.trustedClock().Now().AddSeconds(-(79200.0 - 5.5));
    Open();
    Claim(1);
    DailyRewardItem* row = ItemOf(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(row->leftTimeText), "00:00:05");
    Run(0.5);  // checks half-way between the ticks
    EXPECT_EQ(TextOf(row->leftTimeText), "00:00:05");
    const char* expected[] = {"00:00:04", "00:00:03", "00:00:02", "00:00:01", "00:00:00"};
    for (const char* text : expected) {
        // From the half-second offset, each further second crosses exactly one tick, so rounding
        // in the frame times cannot move a check to the wrong side of it.
        Run(1.0);
        EXPECT_EQ(TextOf(row->leftTimeText), text);
        EXPECT_TRUE(row->leftTimeTimer.IsRunning());
    }
    // The timer is still running when the text reaches zero; the next tick stops it, and the text
    // stays at zero instead of going below.
    Run(1.0);
    EXPECT_FALSE(row->leftTimeTimer.IsRunning());
    EXPECT_EQ(TextOf(row->leftTimeText), "00:00:00");
}

TEST_F(DailyTest, CloseAndGoButtonsCloseTheScreen) {
    RewardDailyCtrl& d = Open();
    auto& audio = engine.Get<eng::AudioController>();
    // Sounds may have played before this point, so the close is measured against this count.
    const size_t sounds = audio.CountPlayed("button");
    ASSERT_TRUE(d.closeBtn.Get()->Click());
    EXPECT_FALSE(Shown(&d.gameObject()));
    EXPECT_EQ(audio.CountPlayed("button"), sounds + 1);
    // Reopens the same screen without a scene load, so the reference taken above stays valid. Task
    // 3 has no progress here, so its row offers the go button.
    GameController::ShowDailyReward(true);
    ASSERT_TRUE(ItemOf(3)->goBtn.Get()->Click());
    EXPECT_FALSE(Shown(&d.gameObject()));
}

}  // namespace
