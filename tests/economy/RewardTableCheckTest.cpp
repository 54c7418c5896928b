// The shipped reward table meets the invariants the rules rely on, the check catches each
// kind of violation by id, and a day of steady play on the shipped table reaches the
// no-more-cash state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "economy/RewardTableCheck.h"

namespace {

class ShippedRewardTable : public ::testing::Test {
protected:
    ShippedRewardTable() {
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
        std::string error;
        loaded = DataMgr::Init(&error);
        EXPECT_TRUE(loaded) << error;
    }
    ~ShippedRewardTable() override {
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
    }
    eng::Engine e{[] {
        eng::EngineOptions o;
        o.headless = true;
        return o;
    }()};
    bool loaded = false;
};

TEST_F(ShippedRewardTable, MeetsEveryInvariant) {
    ASSERT_TRUE(loaded);
    EXPECT_EQ(RewardTableCheck::FirstViolation(DataMgr::s_RewardPoolList), "");
    EXPECT_EQ(DataMgr::s_RewardPoolList.size(), 23u);
}

TEST_F(ShippedRewardTable, CheckReportsTheFirstViolationWithItsId) {
    ASSERT_TRUE(loaded);
    using Table = std::vector<CRewardPool>;
    struct Case {
        const char* what;
        std::function<void(Table&)> damage;
        const char* expected;  // the message starts with this
    };
    const Case cases[] = {
        {"out of order", [](Table& t) { std::swap(t[4], t[5]); }, "id 6: found at position 5"},
        {"a gap", [](Table& t) { t.erase(t.begin() + 8); }, "id 10: found at position 9"},
        {"a 24th id",
         [](Table& t) {
             t.push_back({24, 7, 1, 1, 2, 10});
         },
         "id 24: above 23"},
        {"pool 0", [](Table& t) { t[10].m_PoolID = 0; }, "id 11: pool 0"},
        {"pool 8", [](Table& t) { t[10].m_PoolID = 8; }, "id 11: pool 8"},
        {"day limit 0", [](Table& t) { t[6].m_DayLimit = 0; }, "id 7: limits"},
        {"day above life", [](Table& t) { t[6].m_LifeLimit = t[6].m_DayLimit - 1; }, "id 7: limits"},
        {"no amount", [](Table& t) { t[3].m_Value = 0; }, "id 4: the amount"},
        {"half a coin", [](Table& t) { t[10].m_RewardType = 2, t[10].m_Value = 50.5f; }, "id 11: a coin amount"},
        {"fixed id drawn by levels", [](Table& t) { t[14].m_PoolID = 7; }, "id 15: a fixed id is in pool 7"},
        {"fixed level id drawn", [](Table& t) { t[1].m_PoolID = 2; }, "id 2: a fixed id is in pool 2"},
        {"coins in a cash pool", [](Table& t) { t[3].m_RewardType = 2, t[3].m_Value = 10; }, "id 4: pool 2 decides"},
        {"fixed ids missing", [](Table& t) { t.resize(17); }, "id 18: missing"},
        {"first violation wins", [](Table& t) { t[20].m_PoolID = 0, t[5].m_Value = -1; }, "id 6:"},
        {"an empty level pool",
         [](Table& t) {
             for (auto& x : t)
                 if (x.m_PoolID == 4) x.m_PoolID = 3;
         },
         "pool 4 has no entry"},
    };
    for (const auto& c : cases) {
        Table t = DataMgr::s_RewardPoolList;
        c.damage(t);
        const std::string v = RewardTableCheck::FirstViolation(t);
        EXPECT_EQ(v.rfind(c.expected, 0), 0u) << c.what << ": " << v;
    }
}

// Steady play on the first login day: every level won, each reward recorded as the win
// screen does. Cash must run out within a day's play so the no-more-cash tip can appear.
TEST_F(ShippedRewardTable, SteadyPlayRunsOutOfCashWithinADay) {
    ASSERT_TRUE(loaded);
    e.trustedClock().SetNow(eng::DateTime{2026, 3, 10, 9, 0, 0, 0});
    PropCtrl::InitData();
    EXPECT_FALSE(KestroHelper::IsSuperReward());
    EXPECT_EQ(KestroHelper::GetRewardID(1), 1);

    int level = 1;
    double cash = 0;
    for (; level <= 300 && !KestroHelper::IsSuperReward(); ++level) {
        const int32_t id = KestroHelper::GetRewardID(level);
        if (id < 1) continue;
        PropCtrl::GetRewardID(id);
        const auto& entry = DataMgr::s_RewardPoolList[static_cast<size_t>(id) - 1];
        if (entry.IsMoney()) cash += entry.m_Value;
    }
    EXPECT_TRUE(KestroHelper::IsSuperReward()) << "cash still left after " << level << " levels";
    EXPECT_LT(level, 150) << "a day of steady play should exhaust the cash pools";
    EXPECT_GT(cash, 0.0);
    // Coins keep coming after the cash is gone.
    int32_t coinLevel = level + (5 - level % 5) % 5;  // the next multiple of 5
    if (coinLevel == level) coinLevel += 5;
    const int32_t id = KestroHelper::GetRewardID(coinLevel);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(DataMgr::s_RewardPoolList[static_cast<size_t>(id) - 1].IsMoney());
}

}  // namespace
