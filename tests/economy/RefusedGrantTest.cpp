// A grant the cash service refused is not spent: its day and lifetime counts come back,
// while a request with no answer stays counted, so no id is ever paid beyond its limit.
#include <gtest/gtest.h>

#include <string>

#include "cashsdk/KestroSDK.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "economy/PropCtrl.h"
#include "platform/java/JavaBridge.h"
#include "platform/store/KeyValueStore.h"
#include "support/JavaSideFixture.h"

namespace {

using eng::JavaClass;
using Cash = eng::javaside::OrboKestroSDKStandIn;
constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";

// The shipped reward table, the stand-in cash service configured by the case, the game's
// counters of a first launch.
class RefusedGrantTest : public ::testing::Test {
protected:
    void Start(double failureRate, bool silent = false, uint64_t seed = 5) {
        auto o = jstest::Options();
        o.seed = seed;
        engine_ = std::make_unique<eng::Engine>(o);
        eng::JavaSideConfig config;
        config.cash.failureRate = failureRate;
        config.cash.silent = silent;
        eng::JavaSide::Install(*engine_, config);
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
        engine_->trustedClock().SetNow(eng::DateTime{2026, 3, 10, 12, 0, 0, 0});
        PropCtrl::InitData();
        std::string error;
        ASSERT_TRUE(DataMgr::Init(&error)) << error;
        JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, std::string("k"),
                                      std::string("s"), false, false, std::string(""), std::string(""));
        jstest::Run(*engine_, 1.0);
    }
    ~RefusedGrantTest() override {
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
    }
    Cash& cash() { return engine_->Get<eng::JavaSide>().cash(); }
    static int Life(int id) { return PropCtrl::s_LifeRewardPoolCount[static_cast<size_t>(id) - 1]; }
    static int Today(int id) { return PropCtrl::s_TodayRewardPoolCount[static_cast<size_t>(id) - 1]; }
    static int StoredLife(eng::Engine& e, int id) {
        return e.store().GetInt(std::string(PropCtrl::KeyLifeRewardPoolCount) + std::to_string(id), 0);
    }
    // Requests what a level win would, `wins` times, letting each answer arrive.
    // Returns the number of requests.
    int Win(int fromLevel, int wins, double between) {
        int requests = 0;
        for (int lv = fromLevel; lv < fromLevel + wins; ++lv) {
            const int32_t id = KestroHelper::GetRewardID(lv);
            if (id > 0) KestroHelper::RequestReward(id, nullptr), ++requests;
            jstest::Run(*engine_, between);
        }
        return requests;
    }

    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(RefusedGrantTest, UnderAHalfFailingServiceTheCountsMatchTheLedgerAndNoLimitIsPassed) {
    Start(0.5);
    // Far more wins than the table can pay over three reward days, some answered one at a
    // time, some overlapping (0.1 s apart, answers take 0.3 s).
    int requests = 0;
    for (int day = 0; day < 3; ++day) {
        engine_->trustedClock().SetNow(eng::DateTime{2026, 3, 10 + day, 12, 0, 0, 0});
        PropCtrl::CheckRefreshDay();
        requests += Win(1 + day * 800, 400, 1.0);
        requests += Win(401 + day * 800, 400, 0.1);
    }
    jstest::Run(*engine_, 2.0);
    const int refused = requests - static_cast<int>(cash().account().ledger.size());
    ASSERT_GT(refused, 50) << "the service must have refused many requests for the case to mean something";
    for (const auto& entry : DataMgr::s_RewardPoolList) {
        SCOPED_TRACE("id " + std::to_string(entry.m_ID));
        EXPECT_EQ(Life(entry.m_ID), cash().LifeGrants(entry.m_ID)) << "every grant the ledger lacks is grantable again";
        EXPECT_EQ(StoredLife(*engine_, entry.m_ID), Life(entry.m_ID)) << "written through to the store";
        EXPECT_LE(cash().LifeGrants(entry.m_ID), entry.m_LifeLimit);
        EXPECT_LE(Today(entry.m_ID), entry.m_DayLimit);
    }
    EXPECT_TRUE(PropCtrl::s_RewardsInFlight.empty());
    EXPECT_TRUE(KestroSDK::Instance()->launchesOpen().empty());
}

TEST_F(RefusedGrantTest, ARefusedLevelRewardIsRequestedAgainAtTheNextChance) {
    Start(1.0);
    KestroHelper::RequestReward(1, nullptr);  // level 1's reward, limit 1 a life
    EXPECT_EQ(Life(1), 1) << "counted when sent";
    EXPECT_EQ(Today(1), 1);
    jstest::Run(*engine_, 1.0);
    EXPECT_EQ(Life(1), 0);
    EXPECT_EQ(Today(1), 0);
    EXPECT_EQ(KestroHelper::GetRewardID(1), 1) << "still the reward of level 1";
}

TEST_F(RefusedGrantTest, ARequestWithoutAnswerStaysCounted) {
    Start(0.0, /*silent=*/true);
    KestroHelper::RequestReward(1, nullptr);
    jstest::Run(*engine_, 60.0);
    EXPECT_EQ(Life(1), 1);
    EXPECT_EQ(KestroHelper::GetRewardID(1), 0) << "level 1's reward is not offered a second time";
}

TEST_F(RefusedGrantTest, ARefusalAfterANewRewardDayGivesBackOnlyTheLifetimeCount) {
    Start(1.0);
    KestroHelper::RequestReward(2, nullptr);
    KestroHelper::RequestReward(2, nullptr);
    engine_->trustedClock().SetNow(eng::DateTime{2026, 3, 11, 10, 0, 0, 0});  // 22 hours on
    PropCtrl::CheckRefreshDay();
    KestroHelper::RequestReward(2, nullptr);  // counted in the new day
    ASSERT_EQ(Today(2), 1);
    ASSERT_EQ(Life(2), 3);
    jstest::Run(*engine_, 1.0);
    EXPECT_EQ(Today(2), 0) << "only the request of this day comes off today's count";
    EXPECT_EQ(Life(2), 0);
}

TEST_F(RefusedGrantTest, ARefusalMatchedToTheWrongRequestIsCorrectedWhenThatOnePays) {
    Start(0.0, /*silent=*/true);  // answers are fed by hand, in an order the service does not use
    KestroHelper::RequestReward(4, nullptr);
    KestroHelper::RequestReward(5, nullptr);
    KestroSDK* sdk = KestroSDK::Instance();
    sdk->OnLaunchEventFinish("0");  // 5's refusal, taken for 4's (the oldest)
    EXPECT_EQ(Life(4), 0);
    sdk->OnLaunchEventFinish("4,4,0.10");  // 4 was paid after all
    EXPECT_EQ(Life(4), 1) << "the payment is counted again";
    EXPECT_EQ(Life(5), 1) << "5 stays counted: its refusal was spent on 4, and counting too much never pays twice";
    EXPECT_TRUE(sdk->launchesOpen().empty() || sdk->launchesOpen().front() == 5);
}

}  // namespace
