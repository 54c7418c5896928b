#pragma once
// One entry of the reward table: the reward id sent to the cash SDK, its pool, how often
// it may be granted per reward day and per lifetime, and what it grants.
#include <cstdint>

class CRewardPool {
public:
    int32_t m_ID = 0;
    int32_t m_PoolID = 0;
    int32_t m_DayLimit = 0;
    int32_t m_LifeLimit = 0;
    int32_t m_RewardType = 0;  // 1 = cash (m_Value in US dollars); anything else = coins
    float m_Value = 0;

    CRewardPool() = default;
    CRewardPool(int32_t id, int32_t poolid, int32_t day, int32_t life, int32_t rewardtype, float value)
        : m_ID(id), m_PoolID(poolid), m_DayLimit(day), m_LifeLimit(life), m_RewardType(rewardtype), m_Value(value) {}

    bool IsMoney() const { return m_RewardType == 1; }
    // Whether the entry may still be granted: under its lifetime limit, then under today's.
    bool IsCanUse() const;
};
