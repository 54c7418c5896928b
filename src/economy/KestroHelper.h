#pragma once
// The rules of the reward economy: which reward id a level, a daily task or an activity
// milestone grants, whether any cash is left today, and the money conversions screens use.
// Combines the reward table, the active pools and grant counters, and the currency data
// the cash SDK client caches. Stateless; a reward id of 0 means no reward.
#include <array>
#include <cstdint>
#include <string>

#include "cashsdk/KestroSDK.h"

class KestroHelper {
public:
    static constexpr int32_t FIXED_ID_LEVEL_LIMIT = 20;
    static constexpr std::array<int32_t, 4> LEVEL_POOLS_REMAINDER_0{2, 3, 4, 7};
    static constexpr std::array<int32_t, 1> LEVEL_POOLS_REMAINDER_3{7};
    static constexpr std::array<int32_t, 3> CASH_POOLS{2, 3, 4};

    static int32_t GetRewardID(int32_t lv);
    static bool IsRewardIDCanUse(int32_t idx);
    static int32_t GetUseIdxInRewardPool(int32_t poolIdx);
    static bool IsSuperReward();
    static int32_t GetDailyTaskRewardID();
    static int32_t GetDailyActive2RewardID();
    static int32_t GetDailyActive5RewardID();

    // Asks the cash service to grant a level, daily or activity reward: counted now, given
    // back if the service refuses it (PropCtrl::RewardSettled).
    static void RequestReward(int32_t rewardID, KestroSDK::LaunchCallback onAnswer);
    // What a grant of the reward table pays in the cash SDK's terms (local cents at the
    // cached dollar rate, or coins), tagged with the reward day it is counted in; a cash
    // amount in US dollars that is not in the table (the first gift), untagged.
    static KestroSDK::GrantExpectation ExpectedGrant(int32_t rewardID);
    static KestroSDK::GrantExpectation ExpectedCash(double usd);

    static std::string GetMoneyFlag();
    static float GetMoneyK();
    static float GetMoneyK2();
    static float GetMyMoneyUS();

    // No state of its own; present so every static holder can be reset alike.
    static void ResetForTests() {}

private:
    static bool IsPoolActive(int32_t pool);
    // A daily id: the pool-5 id while pool 5 is active and it is grantable, else the pool-6 id.
    static int32_t DailyID(int32_t pool5ID, int32_t pool6ID);
};
