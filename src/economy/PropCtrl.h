#pragma once
// The player's progress outside a level: login days, the rating-prompt counter, the
// counters and claims of the current reward day, the active reward pools and the grant
// counters per reward id. Loaded from the key-value store at start, every change written
// through at once so that a killed app loses nothing.
//
// Two kinds of day live here and must stay apart: the login day is a calendar day of the
// local clock; the reward day is a 22-hour window started by the first check that finds
// 22 hours passed since the previous one began. Both are read on the tamper-resistant
// clock. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cashsdk/LaunchOutcome.h"
#include "platform/base/DateTime.h"

class PropCtrl {
public:
    // --- state (other code reads these directly and changes them only through the operations) ---
    inline static int32_t s_RatingShowCount = 0;
    inline static int32_t s_LoginDays = 0;
    inline static std::vector<int32_t> s_DailyRewardList;
    inline static std::vector<int32_t> s_DailyActiveRewardList;
    inline static int64_t s_LoginTime = 0;
    inline static bool s_SecondDay = false;
    inline static int32_t s_TodayFinishLevel = 0;
    inline static int32_t s_ReviveCount = 0;
    inline static int32_t s_TodayMaxLevel = 0;
    inline static int32_t s_TodayMaxScore = 0;
    inline static std::vector<int32_t> s_ActiveRewardPool;
    inline static eng::DateTime s_LastRewardTime{};
    inline static std::vector<int32_t> s_TodayRewardPoolCount;
    inline static std::vector<int32_t> s_LifeRewardPoolCount;
    // Grant requests counted and sent, not yet answered, of this process (one still open
    // when the process ends is settled at the next start: EarlierRewardSettled).
    struct RewardRequest {
        int32_t rewardID = 0;
        int64_t rewardDayTicks = 0;  // the reward day it was counted in (its start)
    };
    inline static std::vector<RewardRequest> s_RewardsInFlight;

    // --- constants ---
    static constexpr int32_t REWARD_DAY_SECONDS = 79200;  // 22 hours
    static constexpr int32_t REWARD_ID_COUNT = 23;        // grant counters cover ids 1..23
    // Login day on which each pool 1..7 is activated by a reward-day start.
    static constexpr std::array<int32_t, 7> POOL_ACTIVE_DAYS{1, 1, 2, 8, 1, 8, 1};

    // --- stored keys ---
    static constexpr std::string_view KeyLastLoginTime = "last_loginTime";
    static constexpr std::string_view KeyLoginDays = "login_days";
    static constexpr std::string_view KeyLastRewardTime = "last_reward_Time";
    static constexpr std::string_view KeyActiveRewardPool = "s_ActiveRewardPool";
    static constexpr std::string_view KeyRatingShowCount = "rating_show_count";
    static constexpr std::string_view KeyTodayWinCount = "today_win_count";
    static constexpr std::string_view KeyDailyRewardList = "s_DailyRewardList";
    static constexpr std::string_view KeyDailyActiveRewardList = "s_DailyActiveRewardList";
    static constexpr std::string_view KeyTodayFinishLevel = "s_TodayFinishLevel";
    static constexpr std::string_view KeyReviveCount = "s_ReviveCount";
    static constexpr std::string_view KeyTodayMaxLevel = "s_TodayMaxLevel";
    static constexpr std::string_view KeyTodayMaxScore = "s_TodayMaxScore";
    static constexpr std::string_view KeyTodayRewardPoolCount = "today_reward_pool_count_";  // + id
    static constexpr std::string_view KeyLifeRewardPoolCount = "life_reward_pool_count_";    // + id

    // --- operations ---
    static void InitData();
    static void InitLogin();
    static void InitRewardData();
    static void CheckRefreshDay();
    static bool IsNewDay();
    static bool IsAnotherDay(const eng::DateTime& lastTime, const eng::DateTime& curTime);
    static int32_t GetRewardLeftTime();
    static void SaveList(std::string_view key, const std::vector<int32_t>& list);
    static std::vector<int32_t> GetList(std::string_view key);
    static void ActiveRewardPool();
    static void ClearTodayRewardPool();
    static void GetRewardID(int32_t rewardID);
    // A grant request is counted when it is sent (GetRewardID, then RewardRequested); the
    // cash service's answer settles it: a refusal gives the count back (today's only while
    // the same reward day lasts), a payment or an unclear answer keeps it.
    static void RewardRequested(int32_t rewardID);
    static void RewardSettled(int32_t rewardID, LaunchOutcome outcome);
    // A grant requested by an earlier run of the process and settled at this start (see
    // KestroSDK): paid, it stays counted; not paid, its count is given back (today's only
    // when `rewardDayTicks`, the reward day it was counted in, is still the current one).
    static void EarlierRewardSettled(int32_t rewardID, bool paid, int64_t rewardDayTicks);
    static void OnShowRatingPanel();
    static void OnFinishDailyTask(int32_t taskID);
    static void OnFinishDailyActive(int32_t activeID);
    static void AddReviveCount();
    static void UpdateMaxScore(int32_t score);
    static void AddLevelCount();

    // --- encodings, shared with whoever reads or writes the same keys ---
    // The int-list text: every element in decimal followed by ';'.
    static std::string EncodeList(const std::vector<int32_t>& list);
    // Splits at ';', skips empty pieces and pieces that are not int32 numbers.
    static std::vector<int32_t> DecodeList(std::string_view text);
    // A tick count as stored: decimal text of a date-time's 100 ns ticks since 0001-01-01.
    static std::string EncodeTicks(const eng::DateTime& time);
    // nullopt when the text is not a decimal int64 or not a representable date-time.
    static std::optional<int64_t> DecodeTicks(std::string_view text);

    // Back to the values before InitData (tests start each case from here).
    static void ResetForTests();

private:
    static void GiveBackRewardID(int32_t rewardID, bool today);
    // Counts given back for a refusal that was matched to the oldest open request; a
    // payment of that id arriving afterwards takes its count again.
    inline static std::vector<int32_t> s_GivenBack;
    static int64_t ReadTicks(std::string_view key);
    // A stored count: one below 0 (never written so by the game: an edited or damaged
    // store) is put back to 0 with a warning, so that no count goes on from it.
    static int32_t ReadCount(std::string_view key);
    static void SetIntKey(std::string_view key, int32_t value);
    static std::string CounterKey(std::string_view prefix, int32_t id);
};
