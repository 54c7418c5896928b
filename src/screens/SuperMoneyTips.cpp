/*
 * Shows a countdown text through a static entry point. Awake publishes the instance that Show
 * looks up, so Show works only after Awake has run; Update then keeps the text current.
 */
#include "screens/SuperMoneyTips.h"

#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "screens/DailyRewardItem.h"

void SuperMoneyTips::Awake() {
    sInstance = eng::MakeHandle(this);
    if (auto* b = closeBtn.Get()) b->AddListener(this, &SuperMoneyTips::OnClose);
}

void SuperMoneyTips::Update() {
    eng::GameObject* panel = mainObj.Get();
    // Time is counted only while the panel is visible.
    if (!panel || !panel->activeInHierarchy()) return;
    refreshTime += engine().time().deltaTime();
    if (refreshTime >= REFRESH_SECONDS) {
        if (auto* t = contentText.Get()) t->text = DailyRewardItem::GetLeftTimeStr(PropCtrl::GetRewardLeftTime());
        // Starts a new interval from zero, dropping any excess over one second; the text is
        // recomputed from PropCtrl, so no drift builds up.
        refreshTime = 0.0f;
    }
}

void SuperMoneyTips::Show() {
    SuperMoneyTips* tips = sInstance.Get();
    if (!tips) {
        eng::Engine::Current().log().Warning("SuperMoneyTips: no tip view in this scene");
        return;
    }
    if (auto* m = tips->mainObj.Get()) m->SetActive(true);
    if (auto* t = tips->contentText.Get()) {
        t->text = Message;  // replaced at once: the panel's own label carries the message
        t->text = DailyRewardItem::GetLeftTimeStr(PropCtrl::GetRewardLeftTime());
    }
}

void SuperMoneyTips::OnClose() {
    if (auto* m = mainObj.Get()) m->SetActive(false);
}
