/*
 * Takes the gift from the tap to the hidden pop-up: OnGetReward sends the request and starts a
 * timeout, OnLaunchBack turns the answer into the effect's flight, and OnFlyEnd finishes. The
 * stored flag is written at more than one of these steps, so MarkTaken can run several times for
 * one gift.
 */
#include "screens/RewardFirstCtrl.h"

#include "gameplay/MoveCtrl.h"
#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "economy/KestroHelper.h"
#include "screens/MainMenu.h"

void RewardFirstCtrl::Awake() {
    bClick = false;
    if (auto* b = clickOutBtn.Get()) b->AddListener(this, &RewardFirstCtrl::OnGetReward);
    // The dollar amount is scaled by GetMoneyK before formatting: with a factor of 7, 7 x 0.1 =
    // 0.7 goes to GetMoneyStr.
    if (auto* t = m_MoneyText.Get())
        t->text = KestroHelper::GetMoneyFlag() + MainMenu::GetMoneyStr(KestroHelper::GetMoneyK() * FIRST_REWARD_USD);
}

// A key that was never stored reads as 0, so a new install counts as not taken.
bool RewardFirstCtrl::IsTaken() { return eng::Engine::Current().store().GetInt(KeyFirstReward, 0) != 0; }

void RewardFirstCtrl::MarkTaken() {
    auto& store = eng::Engine::Current().store();
    store.SetInt(KeyFirstReward, 1);
    store.Flush();
}

void RewardFirstCtrl::OnGetReward() {
    // Later taps find bClick set and send nothing. A failed answer does not clear it; only Awake
    // does.
    if (!bClick) {
        // The answer may come after this scene is gone: the gift is still marked taken
        // and the balances refreshed, only the views are left alone.
        KestroSDK::Instance()->LaunchEvent(
            FIRST_REWARD_ID,
            [self = eng::MakeHandle(this)](bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> r) {
                if (auto* p = self.Get()) {
                    p->OnLaunchBack(bSuccess, r);
                } else {
                    MarkTaken();
                    KestroSDK::Instance()->UpdateUserInfo();
                }
            },
            KestroHelper::ExpectedCash(FIRST_REWARD_USD));
        // With no answer, this timer is what hides the pop-up.
        Invoke(
            "OnFlyEnd", [this] { OnFlyEnd(); }, REQUEST_TIMEOUT);
    }
    bClick = true;
}

// Failure is treated like success: the gift counts as taken either way.
void RewardFirstCtrl::OnLaunchBack(bool /*bSuccess*/, std::optional<KestroSDK::RewardInCustomEvent> /*reward*/) {
    // Only the window is hidden here; the component's own object stays on until OnFlyEnd.
    if (auto* w = windowObj.Get()) w->SetActive(false);
    MarkTaken();
    KestroSDK::Instance()->UpdateUserInfo();
    if (MoveCtrl* fx = effectObj.Get()) {
        fx->gameObject().SetActive(true);
        fx->FlyTarget(0.0f, [self = eng::MakeHandle(this)] {
            if (auto* p = self.Get()) p->OnFlyEnd();
        });
    }
    // A second way to the end, for when there is no effect object or its flight does not report
    // back.
    Invoke(
        "OnFlyEnd", [this] { OnFlyEnd(); }, EFFECT_HOLD);
}

// Can be reached from the flight, the hold timer and the timeout, so both steps must stay harmless
// when repeated.
void RewardFirstCtrl::OnFlyEnd() {
    MarkTaken();
    gameObject().SetActive(false);
}
