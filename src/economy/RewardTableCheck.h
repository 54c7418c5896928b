#pragma once
// The invariants the reward rules rely on and the loader does not check: ids 1, 2, 3, …
// in order without gaps and at most 23 (the grant counters); the fixed ids 1-3 and 13-18
// present and kept out of the pools that levels draw from; pools 2, 3, 4 (whose exhaustion
// means "no cash left") holding cash only; every level pool (2, 3, 4, 7) non-empty; limits
// and amounts that make sense. Run by the tests on the shipped table.
#include <string>
#include <vector>

#include "economy/CRewardPool.h"

class RewardTableCheck {
public:
    // Empty when the table meets every invariant, else the first violation, naming its id.
    static std::string FirstViolation(const std::vector<CRewardPool>& table);
};
