// The player progress store: the day check with its two kinds of day on a fake clock,
// the encodings, the grant counters and persistence across a kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/Log.h"

namespace {

using eng::DateTime;
using List = std::vector<int32_t>;

DateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return DateTime{y, mo, d, h, mi, s, 0}; }

std::string TicksText(const DateTime& t) { return std::to_string(t.Ticks()); }

std::map<std::string, eng::KeyValueStore::Value> Snapshot(eng::KeyValueStore& store) {
    std::map<std::string, eng::KeyValueStore::Value> m;
    for (auto& [k, v] : store.All()) m[k] = v;
    return m;
}

class PropCtrlTest : public ::testing::Test {
protected:
    PropCtrlTest() { PropCtrl::ResetForTests(); }
    ~PropCtrlTest() override { PropCtrl::ResetForTests(); }

    // A launch of the app at `when` on the tamper-resistant clock: the static state starts
    // over and is loaded from the store, as after a process start.
    void Launch(const DateTime& when) {
        PropCtrl::ResetForTests();
        e.trustedClock().SetNow(when);
        PropCtrl::InitData();
    }
    // The periodic check of a running app.
    void Check(const DateTime& when) {
        e.trustedClock().SetNow(when);
        PropCtrl::CheckRefreshDay();
    }
    // Progress of a played reward day, to see what a check keeps or clears.
    static void Play() {
        PropCtrl::AddLevelCount();
        PropCtrl::AddLevelCount();
        PropCtrl::AddReviveCount();
        PropCtrl::UpdateMaxScore(40);
        PropCtrl::OnFinishDailyTask(3);
        PropCtrl::OnFinishDailyActive(2);
        PropCtrl::GetRewardID(4);
        PropCtrl::OnShowRatingPanel();
    }
    void ExpectPlayedCountersKept() {
        EXPECT_EQ(PropCtrl::s_TodayFinishLevel, 2);
        EXPECT_EQ(PropCtrl::s_ReviveCount, 1);
        EXPECT_EQ(PropCtrl::s_TodayMaxScore, 40);
        EXPECT_EQ(PropCtrl::s_DailyRewardList, List{3});
        EXPECT_EQ(PropCtrl::s_DailyActiveRewardList, List{2});
        EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[3], 1);
        EXPECT_EQ(store().GetInt("today_reward_pool_count_4"), 1);
    }
    void ExpectRewardDayCleared() {
        EXPECT_EQ(PropCtrl::s_TodayFinishLevel, 0);
        EXPECT_EQ(PropCtrl::s_ReviveCount, 0);
        EXPECT_EQ(PropCtrl::s_TodayMaxLevel, 0);
        EXPECT_EQ(PropCtrl::s_TodayMaxScore, 0);
        EXPECT_TRUE(PropCtrl::s_DailyRewardList.empty());
        EXPECT_TRUE(PropCtrl::s_DailyActiveRewardList.empty());
        EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount, List(23, 0));
        for (const char* key : {"s_TodayFinishLevel", "s_ReviveCount", "s_TodayMaxLevel", "s_TodayMaxScore"}) {
            EXPECT_TRUE(store().HasKey(key)) << key;
            EXPECT_EQ(store().GetInt(key, -1), 0) << key;
        }
        EXPECT_EQ(store().GetString("s_DailyRewardList", "x"), "");
        EXPECT_EQ(store().GetString("s_DailyActiveRewardList", "x"), "");
        for (int id = 1; id <= 23; ++id)
            EXPECT_EQ(store().GetInt("today_reward_pool_count_" + std::to_string(id), -1), 0) << id;
    }
    eng::KeyValueStore& store() { return e.store(); }

    eng::Engine e{[] {
        eng::EngineOptions o;
        o.headless = true;
        return o;
    }()};
};

TEST_F(PropCtrlTest, FirstLaunchStartsLoginDayOneAndARewardDayWithTheFirstPools) {
    const DateTime now = At(2026, 3, 10, 10, 15, 30);
    Launch(now);

    EXPECT_EQ(PropCtrl::s_LoginDays, 1);
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 0);
    EXPECT_FALSE(PropCtrl::s_SecondDay);
    EXPECT_EQ(PropCtrl::s_ActiveRewardPool, (List{1, 2, 5, 7}));
    EXPECT_EQ(store().GetString("s_ActiveRewardPool"), "1;2;5;7;");
    EXPECT_EQ(PropCtrl::s_LastRewardTime, now);
    EXPECT_EQ(store().GetString("last_reward_Time"), TicksText(now));
    EXPECT_EQ(store().GetString("last_loginTime"), TicksText(now));
    EXPECT_EQ(store().GetInt("login_days"), 1);
    EXPECT_EQ(store().GetInt("rating_show_count", -1), 0);
    EXPECT_TRUE(store().HasKey("today_win_count"));
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount, List(23, 0));
    ExpectRewardDayCleared();
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), 79200);
}

TEST_F(PropCtrlTest, DayCheckDebugLinesWhenTheLogIsOn) {
    const Log::ScopedEnable on;
    Launch(At(2026, 3, 10, 14, 5));
    EXPECT_TRUE(e.log().Contains("time now =  3/10/2026 2:05 PM ")) << "short date and time";
    EXPECT_TRUE(e.log().Contains("reward time now =  1/1/1 12:00 AM "));
    EXPECT_TRUE(e.log().Contains("Kestro new Day "));
    EXPECT_TRUE(e.log().Contains("active pool 7 "));
    Check(At(2026, 3, 10, 15));
    EXPECT_TRUE(e.log().Contains("not Kestro new Day "));
}

TEST_F(PropCtrlTest, RelaunchOnTheSameDayChangesNothingButTheLoginTime) {
    Launch(At(2026, 3, 10, 9));
    Play();
    const auto before = Snapshot(store());

    const DateTime later = At(2026, 3, 10, 20, 30);
    Launch(later);

    auto after = Snapshot(store());
    EXPECT_EQ(after["last_loginTime"], eng::KeyValueStore::Value(TicksText(later)));
    after["last_loginTime"] = before.at("last_loginTime");
    EXPECT_EQ(after, before);
    EXPECT_EQ(PropCtrl::s_LoginDays, 1);
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 1);
    ExpectPlayedCountersKept();
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[3], 1);
}

TEST_F(PropCtrlTest, NextCalendarDayInsideTheRewardDayMovesOnlyTheLoginDay) {
    Launch(At(2026, 3, 10, 23, 0));
    Play();

    Launch(At(2026, 3, 11, 8, 0));
    EXPECT_EQ(PropCtrl::s_LoginDays, 2);
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 0);
    EXPECT_EQ(store().GetInt("rating_show_count", -1), 0);
    EXPECT_EQ(store().GetInt("today_win_count", -1), 0);
    EXPECT_TRUE(PropCtrl::s_SecondDay);
    ExpectPlayedCountersKept();
    EXPECT_EQ(PropCtrl::s_ActiveRewardPool, (List{1, 2, 5, 7}));  // pool 3 waits for a reward-day start

    // The running app's checks: one second before 22 hours nothing is cleared...
    Check(At(2026, 3, 11, 20, 59, 59));
    EXPECT_FALSE(PropCtrl::s_SecondDay);  // cleared by every check
    ExpectPlayedCountersKept();
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), 1);

    // ...at 22 hours the reward day turns over and login day 2's pool comes in.
    const DateTime turn = At(2026, 3, 11, 21, 0, 0);
    Check(turn);
    ExpectRewardDayCleared();
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[3], 1);
    EXPECT_EQ(store().GetInt("life_reward_pool_count_4"), 1);
    EXPECT_EQ(PropCtrl::s_LoginDays, 2);
    EXPECT_EQ(store().GetString("s_ActiveRewardPool"), "1;2;5;7;3;");
    EXPECT_EQ(PropCtrl::s_LastRewardTime, turn);
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), 79200);
}

TEST_F(PropCtrlTest, TwentyTwoHoursInsideOneCalendarDayStartARewardDayButNoLoginDay) {
    Launch(At(2026, 3, 10, 0, 30));
    Play();
    Check(At(2026, 3, 10, 22, 30));
    ExpectRewardDayCleared();
    EXPECT_EQ(PropCtrl::s_LoginDays, 1);
    EXPECT_EQ(PropCtrl::s_RatingShowCount, 1);  // the rating counter belongs to the login day
    EXPECT_EQ(store().GetString("s_ActiveRewardPool"), "1;2;5;7;");
}

TEST_F(PropCtrlTest, SecondDayOnlyForTheCalendarDayRightAfterTheFirst) {
    struct Case {
        DateTime first, second;
        bool secondDay;
    };
    const Case cases[] = {
        {At(2026, 3, 10), At(2026, 3, 11), true},
        {At(2026, 3, 10, 23, 59, 59), At(2026, 3, 11, 0, 0, 1), true},
        {At(2024, 2, 28), At(2024, 2, 29), true},
        {At(2024, 12, 30), At(2024, 12, 31), true},  // day 365 -> 366 of a leap year
        {At(2026, 3, 10), At(2026, 3, 14), false},   // a gap of days
        {At(2025, 12, 31), At(2026, 1, 1), false},   // the year turned: days of the year 365 -> 1
    };
    for (const auto& c : cases) {
        store().DeleteAll();
        Launch(c.first);
        ASSERT_FALSE(PropCtrl::s_SecondDay);
        Launch(c.second);
        EXPECT_EQ(PropCtrl::s_LoginDays, 2) << c.second.ToIso();
        EXPECT_EQ(PropCtrl::s_SecondDay, c.secondDay) << c.first.ToIso() << " -> " << c.second.ToIso();
    }
    // Login day 3 is never the second day, whatever the calendar.
    Launch(At(2026, 1, 2));
    EXPECT_EQ(PropCtrl::s_LoginDays, 3);
    EXPECT_FALSE(PropCtrl::s_SecondDay);
}

TEST_F(PropCtrlTest, PoolsFourAndSixOnlyIfARewardDayStartsOnLoginDayEight) {
    for (int d = 1; d <= 8; ++d) Launch(At(2026, 4, d, 10));
    EXPECT_EQ(PropCtrl::s_LoginDays, 8);
    EXPECT_EQ(store().GetString("s_ActiveRewardPool"), "1;2;5;7;3;4;6;");

    // The same week, but login day 8 falls inside the previous reward day and no check
    // runs on it after 22 hours: the pools of day 8 are missed for good.
    store().DeleteAll();
    for (int d = 1; d <= 7; ++d) Launch(At(2026, 5, d, 10));
    Launch(At(2026, 5, 8, 7));  // 21 hours after the reward day of login day 7 began
    EXPECT_EQ(PropCtrl::s_LoginDays, 8);
    Launch(At(2026, 5, 9, 10));
    EXPECT_EQ(PropCtrl::s_LoginDays, 9);
    EXPECT_EQ(store().GetString("s_ActiveRewardPool"), "1;2;5;7;3;");
    for (int d = 10; d <= 20; ++d) Launch(At(2026, 5, d, 10));
    EXPECT_EQ(PropCtrl::s_ActiveRewardPool, (List{1, 2, 5, 7, 3}));
}

TEST_F(PropCtrlTest, ClockSetBackwardsStartsNoDayAndLeftTimeNeverGoesBelowZero) {
    Launch(At(2026, 3, 10, 12));
    Play();

    Check(At(2026, 3, 9, 12));  // a day back
    EXPECT_EQ(PropCtrl::s_LoginDays, 1);
    ExpectPlayedCountersKept();
    EXPECT_EQ(PropCtrl::s_LastRewardTime, At(2026, 3, 10, 12));
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), 79200 + 86400);

    e.trustedClock().SetNow(At(2026, 3, 11, 9, 59, 59).AddSeconds(0.5));
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), 0);  // 0.5 s left, truncated
    e.trustedClock().SetNow(At(2026, 3, 12, 12));
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), 0);

    // A reward day begun in the far future (clock set forward, then back) must not overflow.
    Check(At(9000, 1, 1));
    Check(At(2026, 3, 12));
    EXPECT_EQ(PropCtrl::GetRewardLeftTime(), std::numeric_limits<int32_t>::max());
}

TEST_F(PropCtrlTest, IntListEncoding) {
    const std::pair<List, std::string> roundTrips[] = {
        {{}, ""},
        {{1, 2, 5, 7}, "1;2;5;7;"},
        {{-3, 0, 2147483647}, "-3;0;2147483647;"},
    };
    for (const auto& [list, text] : roundTrips) {
        PropCtrl::SaveList("k", list);
        EXPECT_EQ(store().GetString("k", "absent"), text);
        EXPECT_EQ(PropCtrl::GetList("k"), list) << text;
    }
    // Text of another writer of the same format, and damaged text: empty pieces and
    // pieces that are not int32 numbers are skipped, the rest kept in order.
    const std::pair<std::string, List> reads[] = {
        {"3;", {3}},
        {"1;2", {1, 2}},
        {";;4;;", {4}},
        {" 7 ;+8;", {7, 8}},
        {"1;x;2;", {1, 2}},
        {"1.5;6;", {6}},
        {"99999999999;5;", {5}},
        {"abc", {}},
        {"-2147483648;", {std::numeric_limits<int32_t>::min()}},
    };
    for (const auto& [text, list] : reads) {
        store().SetString("k", text);
        EXPECT_EQ(PropCtrl::GetList("k"), list) << '"' << text << '"';
    }
    EXPECT_TRUE(PropCtrl::GetList("never written").empty());
    store().SetInt("an int", 5);  // wrong type reads as the default: an empty list
    EXPECT_TRUE(PropCtrl::GetList("an int").empty());
}

TEST_F(PropCtrlTest, TickCountEncoding) {
    // Another writer's tick count keeps its full 100 ns precision in s_LoginTime.
    EXPECT_EQ(PropCtrl::DecodeTicks("638763336123456789"), 638763336123456789LL);
    EXPECT_EQ(PropCtrl::DecodeTicks("0"), 0);
    EXPECT_EQ(PropCtrl::DecodeTicks("3155378975999999999"), 3155378975999999999LL);
    for (const char* bad : {"", "abc", "12x", "-1", "1e9", "3155378975999999999000", "3155378975999999999+1"})
        EXPECT_FALSE(PropCtrl::DecodeTicks(bad).has_value()) << bad;

    store().SetString("last_loginTime", "638763336123456789");
    Launch(At(2026, 3, 10));
    EXPECT_EQ(PropCtrl::s_LoginTime, 638763336123456789LL);  // read before the check rewrites it
    EXPECT_EQ(store().GetString("last_loginTime"), TicksText(At(2026, 3, 10)));
    EXPECT_EQ(DateTime::FromTicks(*PropCtrl::DecodeTicks(store().GetString("last_loginTime"))), At(2026, 3, 10));
}

TEST_F(PropCtrlTest, DamagedTickCountsReadAsTimesLongPast) {
    Launch(At(2026, 3, 10, 9));
    Play();
    store().SetString("last_loginTime", "garbage");
    store().SetString("last_reward_Time", "-5");
    store().SetString("s_ActiveRewardPool", "1;two;5;");

    Launch(At(2026, 3, 10, 10));
    EXPECT_EQ(PropCtrl::s_LoginTime, 0);
    EXPECT_EQ(PropCtrl::s_LoginDays, 2);  // "0" is long past: another login day
    ExpectRewardDayCleared();             // and another reward day
    EXPECT_EQ(store().GetString("s_ActiveRewardPool"), "1;5;3;");
    EXPECT_EQ(store().GetString("last_reward_Time"), TicksText(At(2026, 3, 10, 10)));
}

TEST_F(PropCtrlTest, GrantCountersRecordOnlyIdsOneToTwentyThree) {
    // Before loading there are no counters: a grant must not crash or write.
    PropCtrl::GetRewardID(5);
    EXPECT_TRUE(store().All().empty());

    Launch(At(2026, 3, 10));
    PropCtrl::GetRewardID(1);
    PropCtrl::GetRewardID(23);
    PropCtrl::GetRewardID(23);
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[0], 1);
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[22], 2);
    EXPECT_EQ(store().GetInt("today_reward_pool_count_23"), 2);
    EXPECT_EQ(store().GetInt("life_reward_pool_count_1"), 1);

    const auto before = Snapshot(store());
    const auto today = PropCtrl::s_TodayRewardPoolCount;
    const auto life = PropCtrl::s_LifeRewardPoolCount;
    for (const int id : {0, -1, 24, 1000, std::numeric_limits<int32_t>::min()}) PropCtrl::GetRewardID(id);
    EXPECT_EQ(Snapshot(store()), before);
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount, today);
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount, life);
    EXPECT_FALSE(store().HasKey("today_reward_pool_count_24"));
}

TEST_F(PropCtrlTest, DailyClaimsIgnoreRepeatsAndMaxScoreKeepsTheHighest) {
    Launch(At(2026, 3, 10));
    for (const int id : {3, 1, 3, 5, 1}) PropCtrl::OnFinishDailyTask(id);
    EXPECT_EQ(PropCtrl::s_DailyRewardList, (List{3, 1, 5}));
    EXPECT_EQ(store().GetString("s_DailyRewardList"), "3;1;5;");
    for (const int id : {5, 2, 5}) PropCtrl::OnFinishDailyActive(id);
    EXPECT_EQ(store().GetString("s_DailyActiveRewardList"), "5;2;");

    PropCtrl::UpdateMaxScore(30);
    store().DeleteKey("s_TodayMaxScore");
    PropCtrl::UpdateMaxScore(12);  // lower: unchanged, but still written
    EXPECT_EQ(PropCtrl::s_TodayMaxScore, 30);
    EXPECT_EQ(store().GetInt("s_TodayMaxScore", -1), 30);
}

// Everything written through must survive the process being killed, without any flush or
// orderly close. A child process plays, then kills itself; the parent reopens the files.
TEST(PropCtrlPersistence, EveryWriteThroughKeyReadsBackAfterAKill) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("propctrl-kill-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dir;
    const DateTime first = At(2026, 3, 10, 23, 0);
    const DateTime relaunch = At(2026, 3, 11, 8, 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            eng::Engine e(o);
            PropCtrl::ResetForTests();
            e.trustedClock().SetNow(first);
            PropCtrl::InitData();
            e.trustedClock().SetNow(relaunch);
            PropCtrl::ResetForTests();
            PropCtrl::InitData();  // login day 2, flushed by the check
            // Writes after the last flush:
            PropCtrl::AddLevelCount();
            PropCtrl::AddReviveCount();
            PropCtrl::UpdateMaxScore(77);
            PropCtrl::OnFinishDailyTask(4);
            PropCtrl::OnFinishDailyActive(5);
            PropCtrl::GetRewardID(9);
            PropCtrl::GetRewardID(9);
            PropCtrl::GetRewardID(23);
            kill(getpid(), SIGKILL);
        }
        _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    eng::Engine e(o);
    ASSERT_TRUE(e.startupError().empty()) << e.startupError();
    auto& s = e.store();
    EXPECT_EQ(s.GetString("last_loginTime"), TicksText(relaunch));
    EXPECT_EQ(s.GetString("last_reward_Time"), TicksText(first));
    EXPECT_EQ(s.GetInt("login_days"), 2);
    EXPECT_EQ(s.GetString("s_ActiveRewardPool"), "1;2;5;7;");
    EXPECT_EQ(s.GetInt("rating_show_count", -1), 0);
    EXPECT_EQ(s.GetInt("today_win_count", -1), 0);
    EXPECT_EQ(s.GetString("s_DailyRewardList"), "4;");
    EXPECT_EQ(s.GetString("s_DailyActiveRewardList"), "5;");
    EXPECT_EQ(s.GetInt("s_TodayFinishLevel"), 1);
    EXPECT_EQ(s.GetInt("s_ReviveCount"), 1);
    EXPECT_EQ(s.GetInt("s_TodayMaxLevel", -1), 0);
    EXPECT_EQ(s.GetInt("s_TodayMaxScore"), 77);
    EXPECT_EQ(s.GetInt("today_reward_pool_count_9"), 2);
    EXPECT_EQ(s.GetInt("life_reward_pool_count_9"), 2);
    EXPECT_EQ(s.GetInt("today_reward_pool_count_23"), 1);
    EXPECT_EQ(s.GetInt("life_reward_pool_count_23"), 1);
    for (int id = 1; id <= 23; ++id) {
        EXPECT_TRUE(s.HasKey("today_reward_pool_count_" + std::to_string(id))) << id;
    }

    // And the next launch mirrors the stored state.
    PropCtrl::ResetForTests();
    e.trustedClock().SetNow(At(2026, 3, 11, 9, 0));
    PropCtrl::InitData();
    EXPECT_EQ(PropCtrl::s_LoginDays, 2);
    EXPECT_EQ(PropCtrl::s_TodayFinishLevel, 1);
    EXPECT_EQ(PropCtrl::s_TodayMaxScore, 77);
    EXPECT_EQ(PropCtrl::s_DailyRewardList, List{4});
    EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[8], 2);
    EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[22], 1);
    PropCtrl::ResetForTests();
    std::filesystem::remove_all(dir);
}

}  // namespace
