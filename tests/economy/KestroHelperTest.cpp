// The reward rules: level ids with their fixed ids and pool fallbacks, the draw from a
// pool, the no-more-cash test, the daily ids and the money conversions.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "economy/PropCtrl.h"
#include "cashsdk/KestroSDK.h"
#include "platform/core/Engine.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "platform/store/KeyValueStore.h"

namespace {

using List = std::vector<int32_t>;

// A table of known shape, independent of the shipped values:
// pool 1: fixed ids 1-3; pool 2: 4, 5, 6 and 19 (day limit 0); pool 3: 7, 8 and 20 (life
// limit 0); pool 4: 9, 10, 21; pool 7 (coins): 11, 12, 22, 23; pools 5 and 6: 13-15, 16-18.
std::vector<CRewardPool> TestTable() {
    return {
        {1, 1, 1, 1, 1, 0.5f},   {2, 1, 2, 6, 1, 0.2f},   {3, 1, 1, 2, 1, 0.3f},   {4, 2, 2, 10, 1, 0.1f},
        {5, 2, 1, 10, 1, 0.2f},  {6, 2, 1, 10, 1, 0.5f},  {7, 3, 1, 5, 1, 0.1f},   {8, 3, 1, 5, 1, 0.2f},
        {9, 4, 1, 5, 1, 0.1f},   {10, 4, 1, 5, 1, 0.2f},  {11, 7, 3, 100, 2, 50},  {12, 7, 2, 100, 2, 100},
        {13, 5, 1, 10, 1, 0.2f}, {14, 5, 1, 10, 1, 0.5f}, {15, 5, 2, 10, 2, 20},   {16, 6, 1, 10, 2, 200},
        {17, 6, 1, 10, 2, 500},  {18, 6, 2, 10, 2, 50},   {19, 2, 0, 10, 1, 1.0f}, {20, 3, 1, 0, 1, 1.0f},
        {21, 4, 1, 5, 1, 1.0f},  {22, 7, 1, 100, 2, 200}, {23, 7, 1, 100, 2, 500},
    };
}

class KestroHelperTest : public ::testing::Test {
protected:
    KestroHelperTest() {
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
        e.trustedClock().SetNow(eng::DateTime{2026, 3, 10, 12, 0, 0, 0});
        PropCtrl::InitData();  // a first launch: pools 1, 2, 5, 7
        DataMgr::s_RewardPoolList = TestTable();
    }
    ~KestroHelperTest() override {
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
    }
    static void Grant(int32_t id, int times = 1) {
        for (int i = 0; i < times; ++i) PropCtrl::GetRewardID(id);
    }
    // Grants until the entry reaches a limit.
    static void Exhaust(std::initializer_list<int32_t> ids) {
        for (const int32_t id : ids)
            while (KestroHelper::IsRewardIDCanUse(id)) PropCtrl::GetRewardID(id);
    }
    static void AllPools() { PropCtrl::s_ActiveRewardPool = {1, 2, 5, 7, 3, 4, 6}; }

    eng::Engine e{[] {
        eng::EngineOptions o;
        o.headless = true;
        o.seed = 7;
        return o;
    }()};
};

TEST_F(KestroHelperTest, EntryGrantableUnderBothLimits) {
    const auto& t = DataMgr::s_RewardPoolList;
    EXPECT_TRUE(t[3].IsCanUse());  // id 4: day 2, life 10
    Grant(4, 2);
    EXPECT_FALSE(t[3].IsCanUse());  // day limit reached
    PropCtrl::ClearTodayRewardPool();
    EXPECT_TRUE(t[3].IsCanUse());  // a new reward day
    Grant(3);                      // id 3: day 1, life 2
    PropCtrl::ClearTodayRewardPool();
    Grant(3);
    PropCtrl::ClearTodayRewardPool();
    EXPECT_FALSE(t[2].IsCanUse());   // life limit reached: blocked for good
    EXPECT_FALSE(t[18].IsCanUse());  // day limit 0
    EXPECT_FALSE(t[19].IsCanUse());  // life limit 0
    EXPECT_FALSE(KestroHelper::IsRewardIDCanUse(0));
    EXPECT_FALSE(KestroHelper::IsRewardIDCanUse(24));
    // An entry whose id has no grant counter is never handed out.
    EXPECT_FALSE((CRewardPool{24, 7, 5, 5, 2, 1}).IsCanUse());
}

TEST_F(KestroHelperTest, LevelRewardByLevelNumber) {
    AllPools();
    struct Case {
        int32_t level, id;
    };
    // Fresh counters: every pool hands out its first grantable entry.
    const Case fresh[] = {{1, 1},  {3, 2},   {8, 2},   {5, 2},   {10, 2}, {15, 2}, {20, 2}, {13, 3},
                          {18, 3}, {23, 11}, {28, 11}, {33, 11}, {25, 4}, {30, 4}, {100, 4}};
    for (const auto& c : fresh) EXPECT_EQ(KestroHelper::GetRewardID(c.level), c.id) << "level " << c.level;
    for (const int32_t lv : {2, 4, 6, 7, 9, 11, 12, 14, 16, 17, 19, 21, 22, 24, 26, 27, 29, 101})
        EXPECT_EQ(KestroHelper::GetRewardID(lv), 0) << "level " << lv;

    // The fixed ids used up: level 1 has no fallback, the others fall back to their pools.
    Exhaust({1, 2, 3});
    const Case fallback[] = {{1, 0}, {3, 11}, {8, 11}, {13, 11}, {18, 11}, {5, 4}, {10, 4}, {20, 4}};
    for (const auto& c : fallback) EXPECT_EQ(KestroHelper::GetRewardID(c.level), c.id) << "level " << c.level;
}

TEST_F(KestroHelperTest, MultipleOfFiveFallsBackThroughAllFourPoolsInOrder) {
    AllPools();
    Exhaust({4, 5, 6});  // pool 2 spent (19 never grantable)
    EXPECT_EQ(KestroHelper::GetRewardID(25), 7);
    Exhaust({7, 8});  // pool 3 spent (20 never grantable)
    EXPECT_EQ(KestroHelper::GetRewardID(25), 9);
    Exhaust({9, 10, 21});
    EXPECT_EQ(KestroHelper::GetRewardID(25), 11);
    EXPECT_EQ(KestroHelper::GetRewardID(23), 11);
    Exhaust({11, 12, 22, 23});
    EXPECT_EQ(KestroHelper::GetRewardID(25), 0);
    EXPECT_EQ(KestroHelper::GetRewardID(23), 0);

    // The next reward day refills the day limits.
    PropCtrl::ClearTodayRewardPool();
    EXPECT_GT(KestroHelper::GetRewardID(25), 0);
}

TEST_F(KestroHelperTest, InactivePoolsAreSkippedEvenWithGrantableEntries) {
    // First login day: pools 3 and 4 are not active yet.
    ASSERT_EQ(PropCtrl::s_ActiveRewardPool, (List{1, 2, 5, 7}));
    Exhaust({4, 5, 6});
    EXPECT_EQ(KestroHelper::GetRewardID(25), 11);  // straight from pool 2 to pool 7

    PropCtrl::s_ActiveRewardPool = {1, 5};
    EXPECT_EQ(KestroHelper::GetRewardID(25), 0);
    EXPECT_EQ(KestroHelper::GetRewardID(23), 0);
    EXPECT_EQ(KestroHelper::GetRewardID(5), 2);  // fixed ids need no pool
    EXPECT_EQ(KestroHelper::GetUseIdxInRewardPool(7), 0);
}

TEST_F(KestroHelperTest, PoolHandsOutItsFirstEntryUntilItWasGrantedOnce) {
    for (int i = 0; i < 50; ++i) ASSERT_EQ(KestroHelper::GetUseIdxInRewardPool(2), 4);

    Grant(4);  // granted once: from now on a uniform draw among 4, 5, 6 (19 is blocked)
    std::multiset<int32_t> seen;
    for (int i = 0; i < 600; ++i) seen.insert(KestroHelper::GetUseIdxInRewardPool(2));
    EXPECT_EQ(std::set<int32_t>(seen.begin(), seen.end()), (std::set<int32_t>{4, 5, 6}));
    for (const int32_t id : {4, 5, 6}) EXPECT_GT(seen.count(id), 120u) << id;  // ~200 each

    // 4 reaches its day limit: 5 is now the first grantable entry and was never granted.
    Grant(4);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(KestroHelper::GetUseIdxInRewardPool(2), 5);
    Grant(5);  // day limit 1: blocked too, 6 takes its place
    EXPECT_EQ(KestroHelper::GetUseIdxInRewardPool(2), 6);
    Grant(6);
    EXPECT_EQ(KestroHelper::GetUseIdxInRewardPool(2), 0);

    // A new reward day: 4 is first again but granted before, so the draw is random.
    PropCtrl::ClearTodayRewardPool();
    std::set<int32_t> after;
    for (int i = 0; i < 100; ++i) after.insert(KestroHelper::GetUseIdxInRewardPool(2));
    EXPECT_EQ(after, (std::set<int32_t>{4, 5, 6}));
}

TEST_F(KestroHelperTest, NoCashLeftOnTheFirstLoginDayWhenPoolTwoIsSpent) {
    EXPECT_FALSE(KestroHelper::IsSuperReward());
    Exhaust({4, 5});
    EXPECT_FALSE(KestroHelper::IsSuperReward());
    Exhaust({6});
    EXPECT_TRUE(KestroHelper::IsSuperReward());   // pools 3 and 4 are inactive, pool 7 is not cash
    EXPECT_GT(KestroHelper::GetRewardID(25), 0);  // levels still get coins

    PropCtrl::s_ActiveRewardPool.push_back(3);
    EXPECT_FALSE(KestroHelper::IsSuperReward());
    Exhaust({7, 8});
    EXPECT_TRUE(KestroHelper::IsSuperReward());

    PropCtrl::ClearTodayRewardPool();
    EXPECT_FALSE(KestroHelper::IsSuperReward());
}

TEST_F(KestroHelperTest, DailyIdsFromPoolFiveThenPoolSix) {
    struct Case {
        List pools;
        int32_t task, active2, active5;
    };
    const Case cases[] = {
        {{5}, 15, 13, 14}, {{6}, 18, 16, 17}, {{5, 6}, 15, 13, 14}, {{6, 5}, 15, 13, 14}, {{1, 2, 7}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        PropCtrl::s_ActiveRewardPool = c.pools;
        EXPECT_EQ(KestroHelper::GetDailyTaskRewardID(), c.task);
        EXPECT_EQ(KestroHelper::GetDailyActive2RewardID(), c.active2);
        EXPECT_EQ(KestroHelper::GetDailyActive5RewardID(), c.active5);
    }

    PropCtrl::s_ActiveRewardPool = {5, 6};
    Exhaust({15});
    EXPECT_EQ(KestroHelper::GetDailyTaskRewardID(), 18);
    Exhaust({18});
    EXPECT_EQ(KestroHelper::GetDailyTaskRewardID(), 0);
    Exhaust({13});
    EXPECT_EQ(KestroHelper::GetDailyActive2RewardID(), 16);
    Exhaust({14, 17});
    EXPECT_EQ(KestroHelper::GetDailyActive5RewardID(), 0);

    // Pool 6 inactive: its grantable ids are not offered.
    PropCtrl::ClearTodayRewardPool();
    PropCtrl::s_ActiveRewardPool = {5};
    Exhaust({15});
    EXPECT_EQ(KestroHelper::GetDailyTaskRewardID(), 0);
}

TEST_F(KestroHelperTest, MoneyFromTheCashClientsCache) {
    EXPECT_EQ(KestroHelper::GetMoneyFlag(), "$");
    EXPECT_EQ(KestroHelper::GetMoneyK(), 1.0f);
    EXPECT_EQ(KestroHelper::GetMoneyK2(), 1.0f);
    EXPECT_EQ(KestroHelper::GetMyMoneyUS(), 0.0f);

    auto& s = e.store();
    s.SetString("KestroSDK.LocalKestroCash", "51");
    s.SetString("KestroSDK.LocalKestroCurrencyFlag", "R$");
    s.SetString("KestroSDK.KeyLocalKestroDollarCurrencyRate", "5.1");
    s.SetString("KestroSDK.KeyLocalKestroLocalCurrency", "4.8");
    EXPECT_EQ(KestroHelper::GetMoneyFlag(), "R$");
    EXPECT_FLOAT_EQ(KestroHelper::GetMoneyK(), 4.8f);
    EXPECT_FLOAT_EQ(KestroHelper::GetMoneyK2(), 5.1f);
    EXPECT_FLOAT_EQ(KestroHelper::GetMyMoneyUS(), 10.0f);

    // A rate of 0 or below must not divide the balance.
    for (const char* rate : {"0", "-2"}) {
        s.SetString("KestroSDK.KeyLocalKestroDollarCurrencyRate", rate);
        EXPECT_EQ(KestroHelper::GetMyMoneyUS(), 0.0f) << rate;
    }
}

}  // namespace
