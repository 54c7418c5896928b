#pragma once
// RewardDailyCtrl: the daily-task screen. Five fixed tasks of the current reward day with
// their progress; a finished task can be claimed once, which records the claim, sends
// "zindle_daily_get" and, while the reward rules still have a reward id, records the grant
// and asks the cash SDK for it. The activity bar fills with the claimed tasks; at 2 and 5
// an extra activity reward can be claimed. A granted amount shows in a cash or coin effect;
// a tap on it flies a star to the balance.
//
// The screen keeps no progress of its own: it redraws from PropCtrl when opened and after
// every task claim. The reward answers hold the screen by handle, so an answer after the
// scene was unloaded still refreshes the balances and touches no view.
//
// Scene wiring (BuildRewardDaily does it): every field below; rewardItemObj is the first
// child of gridTransform.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cashsdk/KestroSDK.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "services/StatisticEvents.h"

namespace eng {
class Animator;
class GameObject;
class UiButton;
class UiGridLayout;
class UiImage;
class UiText;
}  // namespace eng

class DailyRewardItem;
class MoveCtrl;

class RewardDailyCtrl : public eng::Component {
public:
    static constexpr int32_t TASK_COUNT = 5;
    static constexpr int32_t ACTIVE_FIRST = 2;   // claimed tasks of the first activity reward
    static constexpr int32_t ACTIVE_SECOND = 5;  // and of the second
    static constexpr int32_t UNKNOWN_TASK_TARGET = 9999;
    static constexpr float ROW_HEIGHT = 300.0f;
    static constexpr float ROW_MARGIN = 40.0f;  // the rows are this much narrower than the screen's parent
    static constexpr const char* SHAKE_STATE = "Shake";
    static constexpr const char* CASH_EFFECT_STATE = "Daily_Rewards_cash";
    static constexpr const char* COIN_EFFECT_STATE = "Daily_Rewards_clip";
    static constexpr const char* STAT_DAILY_GET = StatisticEvents::DAILY_GET;

    static inline const std::array<std::string, 5> s_TaskDescArray{
        "Complete 5 levels", "Revive 3 times", "Complete 10 levels", "Earn 800 points", "Complete 20 levels"};

    // --- scene references ---
    eng::Handle<eng::UiImage> progressImage;
    eng::Handle<eng::UiButton> closeBtn;
    eng::Handle<eng::Animator> level2IconObj;
    eng::Handle<eng::Animator> level5IconObj;
    eng::Handle<DailyRewardItem> rewardItemObj;
    eng::Handle<eng::UiGridLayout> gridTransform;
    eng::Handle<eng::Animator> moneyEffect;
    eng::Handle<eng::Animator> goldEffect;
    eng::Handle<eng::UiButton> moneyClickBtn;
    eng::Handle<eng::UiButton> goldClickBtn;
    eng::Handle<eng::UiText> moneyText;
    eng::Handle<eng::UiText> goldText;
    eng::Handle<eng::UiButton> active2Btn;
    eng::Handle<eng::UiButton> active5Btn;
    eng::Handle<eng::GameObject> goldUIObj;
    eng::Handle<eng::UiText> myMoneyText;
    eng::Handle<eng::UiText> myGoldText;
    eng::Handle<MoveCtrl> starEffect;

    std::array<float, 6> fillAmountArray{0.0f, 0.19f, 0.4f, 0.61f, 0.82f, 1.0f};
    bool bEffect = false;

    // The first showing after the scene was built.
    void Awake() override;

    void UpdateUI();
    static bool IsHasReward();
    static bool IsFinishTaskID(int32_t taskID);
    static int32_t GetTaskCurAmount(int32_t taskID);
    static int32_t GetTaskTargetAmount(int32_t taskID);
    static bool IsTaskClaimed(int32_t taskID);
    static bool IsActiveClaimed(int32_t activeID);

    DailyRewardItem* CreateRewardItem();
    void ClearItemObj();
    void UpdateActiveProgress(int32_t finishAmount);
    void OnGetReward(int32_t taskID);
    void OnClickActive2Reward();
    void OnClickActive5Reward();
    void OnLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward);
    void OnActiveLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward);
    void PlayMoneyEffect(const std::string& content);
    void PlayGoldEffect(const std::string& content);
    void UpdateGold();
    void OnCloseEffect();
    void OnFlyEnd();
    eng::Routine HideEffect();
    void OnClose();

private:
    // The answer of a task or activity request, for a screen that may be gone by then.
    static KestroSDK::LaunchCallback AnswerFor(eng::Handle<RewardDailyCtrl> screen);
    static void Answer(eng::Handle<RewardDailyCtrl> screen, bool bSuccess,
                       const std::optional<KestroSDK::RewardInCustomEvent>& reward);
    void ClaimActive(int32_t activeID, int32_t rewardID, const char* statisticsObject);
    static void UpdateIcon(eng::Animator* icon, int32_t claimed, int32_t milestone);
    static int32_t ClaimedTaskCount();
};
