// The store's values as the game reads them back at start-up: every key of the
// progress record set from a piece of the input (pieces split at '\n'), then read.
#include <vector>

#include "FuzzSupport.h"
#include "economy/PropCtrl.h"
#include "platform/store/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine& engine = fuzz::SharedEngine();
    static const std::string_view keys[] = {PropCtrl::KeyLastLoginTime,        PropCtrl::KeyLoginDays,
                                            PropCtrl::KeyLastRewardTime,       PropCtrl::KeyActiveRewardPool,
                                            PropCtrl::KeyRatingShowCount,      PropCtrl::KeyTodayWinCount,
                                            PropCtrl::KeyDailyRewardList,      PropCtrl::KeyDailyActiveRewardList,
                                            PropCtrl::KeyTodayFinishLevel,     PropCtrl::KeyReviveCount,
                                            PropCtrl::KeyTodayMaxLevel,        PropCtrl::KeyTodayMaxScore,
                                            PropCtrl::KeyTodayRewardPoolCount, PropCtrl::KeyLifeRewardPoolCount};
    std::string_view text = fuzz::Text(data, size);
    for (const auto key : keys) {
        const size_t cut = text.find('\n');
        engine.store().SetString(key, std::string(text.substr(0, cut)));
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    }
    PropCtrl::ResetForTests();
    PropCtrl::InitData();
    for (const auto key : keys) (void)PropCtrl::GetList(key);
    return 0;
}
