#include "economy/CRewardPool.h"

#include <cstddef>

#include "economy/PropCtrl.h"

bool CRewardPool::IsCanUse() const {
    // An id without grant counters (outside 1..23, or counters not loaded) cannot be
    // tracked, so it is never handed out.
    const size_t n = static_cast<size_t>(m_ID) - 1;
    if (m_ID < 1 || n >= PropCtrl::s_LifeRewardPoolCount.size() || n >= PropCtrl::s_TodayRewardPoolCount.size())
        return false;
    if (PropCtrl::s_LifeRewardPoolCount[n] >= m_LifeLimit) return false;
    return PropCtrl::s_TodayRewardPoolCount[n] < m_DayLimit;
}
