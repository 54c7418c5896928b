#pragma once
// RewardFirstCtrl: the first-launch gift pop-up. Offers 0.1 US dollar in the player's
// currency once per install; the tap asks the cash SDK for reward id 24 (once per pop-up),
// and any answer, failure included, marks the gift taken ("first_reward" = 1), closes the
// window and flies the effect to the balance. If no answer comes, the gift is marked taken
// 10 seconds after the tap.
#include <optional>

#include "cashsdk/KestroSDK.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class UiButton;
class UiText;
}  // namespace eng

class MoveCtrl;

class RewardFirstCtrl : public eng::Component {
public:
    static constexpr const char* KeyFirstReward = "first_reward";
    static constexpr int FIRST_REWARD_ID = 24;
    static constexpr float FIRST_REWARD_USD = 0.1f;
    static constexpr float REQUEST_TIMEOUT = 10.0f;
    static constexpr float EFFECT_HOLD = 2.0f;

    eng::Handle<eng::UiText> m_MoneyText;
    eng::Handle<eng::GameObject> windowObj;
    eng::Handle<MoveCtrl> effectObj;
    eng::Handle<eng::UiButton> clickOutBtn;
    bool bClick = false;

    // When the menu first shows the pop-up (the pop-up is built hidden).
    void Awake() override;
    void OnGetReward();
    void OnLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward);
    void OnFlyEnd();

    // Marks the gift taken and flushes the store (also when the pop-up is gone).
    static void MarkTaken();
    static bool IsTaken();
};
