/*
 * Checks a reward table in two passes and returns the text of the first rule broken. The first
 * pass tests entries one by one in table order, so a message about one entry means that those
 * before it passed. The second pass looks at the table as a whole and runs only once each entry
 * has passed, which lets it draw on what the first pass proved.
 */
#include "economy/RewardTableCheck.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "economy/PropCtrl.h"
#include "economy/KestroHelper.h"

namespace {

constexpr std::array<int32_t, 9> kFixedIDs{1, 2, 3, 13, 14, 15, 16, 17, 18};
constexpr int32_t kHighestFixedID = 18;
constexpr std::array<int32_t, 4> kLevelPools{2, 3, 4, 7};

template <size_t N>
bool In(const std::array<int32_t, N>& a, int32_t v) {
    return std::find(a.begin(), a.end(), v) != a.end();
}

std::string Id(const CRewardPool& e) { return "id " + std::to_string(e.m_ID) + ": "; }

std::string EntryViolation(const CRewardPool& e, size_t position) {
    const int32_t expected = static_cast<int32_t>(position) + 1;
    // Position 0 must hold id 1, so a table with ids 1, 2, 4 fails at its third entry with "id 4:
    // found at position 3". Duplicates and a wrong order fail here too.
    if (e.m_ID != expected)
        return Id(e) + "found at position " + std::to_string(expected) + ", where id " + std::to_string(expected) +
               " belongs (ids must run 1, 2, 3, ... in order without gaps)";
    if (e.m_ID > PropCtrl::REWARD_ID_COUNT)
        return Id(e) + "above " + std::to_string(PropCtrl::REWARD_ID_COUNT) + ", the last id with grant counters";
    if (e.m_PoolID < 1 || e.m_PoolID > static_cast<int32_t>(PropCtrl::POOL_ACTIVE_DAYS.size()))
        return Id(e) + "pool " + std::to_string(e.m_PoolID) + " is not one of the pools 1 to 7";
    // Two comparisons cover three rules, since a life limit not below a day limit of at least 1 is
    // itself at least 1. Day 3 with life 2 fails; day 1 with life 1 passes.
    if (e.m_DayLimit < 1 || e.m_LifeLimit < e.m_DayLimit)
        return Id(e) + "limits day " + std::to_string(e.m_DayLimit) + ", life " + std::to_string(e.m_LifeLimit) +
               " do not satisfy 1 <= day limit <= life limit";
    // Finiteness is tested on its own because NaN <= 0 is false and infinity is above 0, so both
    // would get past the second test.
    if (!std::isfinite(e.m_Value) || e.m_Value <= 0) return Id(e) + "the amount is not a positive number";
    if (!e.IsMoney() && e.m_Value != std::floor(e.m_Value)) return Id(e) + "a coin amount must be a whole number";
    if (In(kFixedIDs, e.m_ID) && In(kLevelPools, e.m_PoolID))
        return Id(e) + "a fixed id is in pool " + std::to_string(e.m_PoolID) +
               ", which level rewards draw from; it would be handed out by the draws too";
    if (In(KestroHelper::CASH_POOLS, e.m_PoolID) && !e.IsMoney())
        return Id(e) + "pool " + std::to_string(e.m_PoolID) +
               " decides whether cash is left today, so it must hold cash only (reward_type 1)";
    return {};
}

}  // namespace

std::string RewardTableCheck::FirstViolation(const std::vector<CRewardPool>& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (auto v = EntryViolation(table[i], i); !v.empty()) return v;
    // Each id equals its position plus 1 by now, so the size alone tells which ids exist: 15
    // entries end at id 15, and id 16 is reported as missing. An empty table reports id 1.
    if (table.size() < static_cast<size_t>(kHighestFixedID))
        return "id " + std::to_string(table.size() + 1) + ": missing; the fixed ids 1-3 and 13-18 must all be present";
    for (const int32_t pool : kLevelPools) {
        const bool any =
            std::any_of(table.begin(), table.end(), [&](const CRewardPool& e) { return e.m_PoolID == pool; });
        if (!any) return "pool " + std::to_string(pool) + " has no entry, but level rewards draw from it";
    }
    return {};
}
