/*
 * Chooses reward ids from the table, the active pools and the grant counters, sends a chosen id to
 * the cash service, and converts amounts with the cached currency data. Choosing an id changes no
 * counter; RequestReward does the counting, so asking again before the request can still offer the
 * same grant. Table lookups by id use the position id - 1.
 */
#include "economy/KestroHelper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "economy/PropCtrl.h"
#include "cashsdk/KestroSDK.h"
#include "platform/core/Engine.h"
#include "economy/DataMgr.h"
#include "services/Log.h"

// Up to level 20 a fixed id is tried first, and the pools serve as fallback. Level 10 tries id 2,
// then pools 2, 3, 4 and 7; level 13 tries id 3, then pool 7. Level 1 has no pool to fall back on,
// and level 7 gives 0.
int32_t KestroHelper::GetRewardID(int32_t lv) {
    if (lv <= FIXED_ID_LEVEL_LIMIT) {
        int32_t candidate = 0;
        if (lv == 1)
            candidate = 1;
        else if (lv == 13 || lv == 18)
            candidate = 3;
        else if (lv % 5 == 0 || lv % 5 == 3)
            candidate = 2;
        if (candidate > 0 && IsRewardIDCanUse(candidate)) return candidate;
    }
    if (lv % 5 == 3) {
        for (const int32_t pool : LEVEL_POOLS_REMAINDER_3)
            if (const int32_t id = GetUseIdxInRewardPool(pool); id > 0) return id;
    } else if (lv % 5 == 0) {
        for (const int32_t pool : LEVEL_POOLS_REMAINDER_0)
            if (const int32_t id = GetUseIdxInRewardPool(pool); id > 0) return id;
    }
    return 0;
}

bool KestroHelper::IsRewardIDCanUse(int32_t idx) {
    const auto& list = DataMgr::s_RewardPoolList;
    if (idx < 1 || static_cast<size_t>(idx) > list.size()) return false;
    return list[static_cast<size_t>(idx) - 1].IsCanUse();
}

bool KestroHelper::IsPoolActive(int32_t pool) {
    const auto& active = PropCtrl::s_ActiveRewardPool;
    return std::find(active.begin(), active.end(), pool) != active.end();
}

// Draws among the pool's entries that are still under their limits. When the first one reaches a
// limit, the next usable entry moves to the front and, if never granted, is handed out before any
// random draw.
int32_t KestroHelper::GetUseIdxInRewardPool(int32_t poolIdx) {
    if (!IsPoolActive(poolIdx)) return 0;
    std::vector<const CRewardPool*> usable;
    for (const auto& entry : DataMgr::s_RewardPoolList)
        if (entry.m_PoolID == poolIdx && entry.IsCanUse()) usable.push_back(&entry);
    if (usable.empty()) return 0;
    // The first entry is handed out until it has been granted once in the player's life;
    // IsCanUse has already checked that its counters exist.
    if (PropCtrl::s_LifeRewardPoolCount[static_cast<size_t>(usable.front()->m_ID) - 1] == 0)
        return usable.front()->m_ID;
    // The pick indexes the list directly, so the upper bound has to be exclusive: three usable
    // entries need 0, 1 or 2.
    const int pick = eng::Engine::Current().random().Range(0, static_cast<int>(usable.size()));
    return usable[static_cast<size_t>(pick)]->m_ID;
}

// True when none of the cash pools yields an id; an inactive pool counts as having none. The check
// runs the real selection, so it may use up a random draw.
bool KestroHelper::IsSuperReward() {
    for (const int32_t pool : CASH_POOLS)
        if (GetUseIdxInRewardPool(pool) > 0) return false;
    return true;
}

// Only the two given ids are considered, with no search for other entries in either pool. Their
// own pool numbers are not compared with 5 and 6, so the ids passed in must match the table.
int32_t KestroHelper::DailyID(int32_t pool5ID, int32_t pool6ID) {
    if (IsPoolActive(5) && IsRewardIDCanUse(pool5ID)) return pool5ID;
    if (IsPoolActive(6) && IsRewardIDCanUse(pool6ID)) return pool6ID;
    return 0;
}

int32_t KestroHelper::GetDailyTaskRewardID() { return DailyID(15, 18); }

int32_t KestroHelper::GetDailyActive2RewardID() {
    for (const int32_t pool : PropCtrl::s_ActiveRewardPool) Log::print(pool);
    return DailyID(13, 16);
}

int32_t KestroHelper::GetDailyActive5RewardID() { return DailyID(14, 17); }

// PropCtrl::GetRewardID raises the counters, unlike the method of that name here, which picks an
// id. Counting and noting the open request come before LaunchEvent, so the committed store already
// holds the count and a refusal finds a request to give back. The listeners are also set first,
// ready for whatever answer comes.
void KestroHelper::RequestReward(int32_t rewardID, KestroSDK::LaunchCallback onAnswer) {
    PropCtrl::GetRewardID(rewardID);
    PropCtrl::RewardRequested(rewardID);
    KestroSDK* sdk = KestroSDK::Instance();
    sdk->SetLaunchSettledAction(&PropCtrl::RewardSettled);
    sdk->SetEarlierGrantSettledAction(&PropCtrl::EarlierRewardSettled);
    sdk->LaunchEvent(rewardID, std::move(onAnswer), ExpectedGrant(rewardID));
}

KestroSDK::GrantExpectation KestroHelper::ExpectedGrant(int32_t rewardID) {
    const auto& table = DataMgr::s_RewardPoolList;
    if (rewardID < 1 || static_cast<size_t>(rewardID) > table.size()) return {};
    const CRewardPool& entry = table[static_cast<size_t>(rewardID) - 1];
    KestroSDK::GrantExpectation e;
    if (entry.m_RewardType == 1) {
        e = ExpectedCash(entry.m_Value);
    } else {
        e.type = KestroSDK::RewardInCustomEvent::RewardTypeCoin;
        e.amount = std::llround(static_cast<double>(entry.m_Value));
    }
    // The start of the reward day the grant was counted in. If the request is settled in a later
    // run, PropCtrl compares it with the current one to decide whether today's counter is lowered
    // along with the lifetime one.
    e.tag = PropCtrl::s_LastRewardTime.Ticks();
    return e;
}

// Converts dollars to local cents: 0.5 dollars at a rate of 7 gives 350. The rate is the one
// cached at the time of the call.
KestroSDK::GrantExpectation KestroHelper::ExpectedCash(double usd) {
    KestroSDK::GrantExpectation e;
    e.type = KestroSDK::RewardInCustomEvent::RewardTypeCash;
    // The service pays dollars at its rate, rounded to the cent, as the win screen shows them.
    e.amount = std::llround(usd * static_cast<double>(GetMoneyK2()) * 100.0);
    return e;
}

std::string KestroHelper::GetMoneyFlag() { return KestroSDK::Instance()->GetCurrencyFlag(); }

float KestroHelper::GetMoneyK() { return KestroSDK::Instance()->GetLocalCurrency(1.0f); }

// Local units per US dollar. ExpectedCash multiplies by it and GetMyMoneyUS divides by it, so both
// must keep using the same rate.
float KestroHelper::GetMoneyK2() { return KestroSDK::Instance()->GetDollarCurrencyRate(1.0f); }

float KestroHelper::GetMyMoneyUS() {
    const float rate = GetMoneyK2();
    // The SDK should only report positive rates; a 0 (or a damaged value) must not turn
    // the balance into infinity or NaN for the ad pacing and the statistics.
    if (!(rate > 0.0f)) return 0.0f;
    // The cached balance is in local currency: 35 at a rate of 7 is 5 dollars.
    return KestroSDK::Instance()->GetCash() / rate;
}
