/*
 * Fills one task row from the values given to UpdateUI and reports its button clicks to the screen
 * object. After a copy, RemapAfterClone has to run before Awake, because Awake hooks the click
 * handlers to whatever buttons the handles name at that moment. UpdateUI stores the task id that
 * OnClickGet later passes on, and the state it receives decides colours, buttons and countdown
 * together. The countdown is a routine held in leftTimeTimer, which StartLeftTimer stops before it
 * starts another.
 */
#include "screens/DailyRewardItem.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "screens/RewardDailyCtrl.h"

namespace {

// Looks up the copied counterpart of the object or component h refers to. Without one in the map h
// stays as it is, so a reference to something outside the copied objects still names the same
// target.
template <class T>
void RemapHandle(eng::Handle<T>& h, const eng::CloneMap& map) {
    T* original = h.Get();
    if (!original) return;
    if constexpr (std::is_same_v<T, eng::GameObject>) {
        if (eng::GameObject* clone = map.Find(original)) h = eng::MakeHandle(clone);
    } else {
        if (T* clone = map.MapComponent(original)) h = eng::MakeHandle(clone);
    }
}

void ButtonSound() { eng::Engine::Current().Get<eng::AudioController>().PlayButtonSound(); }

}  // namespace

// The copy shares the template's references until RemapAfterClone points them at its own
// parts; a running countdown belongs to the original only.
DailyRewardItem::DailyRewardItem(const DailyRewardItem& other)
    : eng::Cloneable<DailyRewardItem>(other),
      itemSprList(other.itemSprList),
      itemBGImage(other.itemBGImage),
      descText(other.descText),
      progressImage(other.progressImage),
      progressText(other.progressText),
      getBtn(other.getBtn),
      goBtn(other.goBtn),
      clearObj(other.clearObj),
      leftTimeObj(other.leftTimeObj),
      leftTimeText(other.leftTimeText),
      getColor(other.getColor),
      unGetColor(other.unGetColor),
      finishColor(other.finishColor),
      parentObj(other.parentObj),
      taskID(other.taskID) {}

// parentObj is not remapped here; a copy keeps the template's value until SetParentObj is called.
void DailyRewardItem::RemapAfterClone(const eng::CloneMap& map) {
    RemapHandle(itemBGImage, map);
    RemapHandle(descText, map);
    RemapHandle(progressImage, map);
    RemapHandle(progressText, map);
    RemapHandle(getBtn, map);
    RemapHandle(goBtn, map);
    RemapHandle(clearObj, map);
    RemapHandle(leftTimeObj, map);
    RemapHandle(leftTimeText, map);
}

void DailyRewardItem::Awake() {
    if (auto* b = getBtn.Get()) b->AddListener(this, &DailyRewardItem::OnClickGet);
    if (auto* b = goBtn.Get()) b->AddListener(this, &DailyRewardItem::OnClickGo);
}

void DailyRewardItem::SetParentObj(eng::GameObject* obj) { parentObj = eng::MakeHandle(obj); }

void DailyRewardItem::UpdateUI(int32_t tid, int32_t state, const std::string& desc, int32_t curAmount,
                               int32_t targetAmount) {
    UpdateBG(state);
    taskID = tid;
    if (auto* t = descText.Get()) t->text = desc;
    // Progress beyond the target is capped for both the bar and the text: 7 of 5 gives a full bar
    // and "5/5".
    const int32_t cur = std::min(curAmount, targetAmount);
    // A target of 0 or less cannot occur for the five tasks; show such a row as complete.
    const float fill = targetAmount > 0 ? static_cast<float>(cur) / static_cast<float>(targetAmount) : 1.0f;
    if (auto* p = progressImage.Get()) p->SetFillAmount(fill);
    if (auto* t = progressText.Get()) t->text = std::to_string(cur) + "/" + std::to_string(targetAmount);
    if (auto* b = getBtn.Get()) b->gameObject().SetActive(state == STATE_FINISHED);
    if (auto* b = goBtn.Get()) b->gameObject().SetActive(state == STATE_UNFINISHED);
    if (auto* o = clearObj.Get()) o->SetActive(state == STATE_CLAIMED);
    if (auto* o = leftTimeObj.Get()) o->SetActive(state == STATE_CLAIMED);
    StartLeftTimer(state == STATE_CLAIMED);
}

void DailyRewardItem::UpdateBG(int32_t state) {
    if (auto* bg = itemBGImage.Get()) {
        // States 1 to 3 pick entries 0 to 2; any other value leaves the previous background in
        // place, while the text below still takes finishColor.
        if (state >= 1 && state <= static_cast<int32_t>(itemSprList.size())) {
            const Sprite& s = itemSprList[static_cast<size_t>(state - 1)];
            bg->sprite = s.name;
            bg->color = s.color;
        }
    }
    if (auto* t = descText.Get()) {
        if (state == STATE_FINISHED)
            t->color = getColor;
        else if (state == STATE_UNFINISHED)
            t->color = unGetColor;
        else
            t->color = finishColor;
    }
}

void DailyRewardItem::StartLeftTimer(bool bOpen) {
    // A row can be updated again while its countdown runs; without this stop two routines would
    // write to the same text.
    if (leftTimeTimer.IsRunning()) StopCoroutine(leftTimeTimer);
    leftTimeTimer = {};
    if (bOpen) leftTimeTimer = StartCoroutine(ILeftTime(PropCtrl::GetRewardLeftTime()));
}

eng::Routine DailyRewardItem::ILeftTime(int32_t t) {
    // Shows the value before each wait, zero included: a start of 2 writes 00:00:02, 00:00:01 and
    // 00:00:00, and the last text stays when the routine ends. A negative start writes nothing.
    while (t >= 0) {
        if (auto* text = leftTimeText.Get()) text->text = GetLeftTimeStr(t);
        --t;
        co_await eng::WaitForSeconds{1.0};
    }
}

std::string DailyRewardItem::GetLeftTimeStr(int32_t restSecond) {
    // Two digits at least, a minus sign before them, as the "D2" format writes a negative part.
    auto part = [](int64_t v) {
        char buf[24];
        if (v < 0)
            std::snprintf(buf, sizeof buf, "-%02lld", static_cast<long long>(-v));
        else
            std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
        return std::string(buf);
    };
    // Division truncates toward zero, so each nonzero part of a negative time carries its own
    // sign: -3725 gives "-01:-02:-05". Hours are not wrapped into days, so 90061 gives "25:01:01".
    const int64_t s = restSecond;
    return part(s / 3600) + ":" + part((s % 3600) / 60) + ":" + part(s % 60);
}

void DailyRewardItem::OnClickGo() {
    ButtonSound();
    if (auto* p = parentObj.Get())
        if (auto* screen = p->GetComponent<RewardDailyCtrl>()) screen->OnClose();
}

void DailyRewardItem::OnClickGet() {
    ButtonSound();
    if (auto* p = parentObj.Get())
        if (auto* screen = p->GetComponent<RewardDailyCtrl>()) screen->OnGetReward(taskID);
}
