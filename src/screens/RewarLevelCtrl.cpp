/*
 * Redraws the track from a level index. UpdateUI walks the five slots from left to right, compares
 * each slot's level with the next level to choose colours and scale, and asks MakeIcon for a
 * reward icon from the next level onwards. MakeIcon copies one of four templates, which Awake has
 * hidden, so each copy is switched on explicitly.
 */
#include "screens/RewarLevelCtrl.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"

void RewarLevelCtrl::Awake() {
    for (const auto* h : {&moneyRewardObj, &goldRewardObj, &moneyRewardEffectObj, &goldRewardEffectObj})
        if (auto* o = h->Get()) o->SetActive(false);
}

// Reward ids count from 1, so id 1 is table entry 0. Returns null for an id outside the table or a
// template that is not wired.
eng::GameObject* RewarLevelCtrl::MakeIcon(int32_t rewardID, bool isNext, eng::Transform* parent) {
    const auto& table = DataMgr::s_RewardPoolList;
    if (rewardID < 1 || rewardID > static_cast<int32_t>(table.size())) {
        engine().log().Warning("RewarLevelCtrl: reward id " + std::to_string(rewardID) + " is not in the reward table");
        return nullptr;
    }
    const bool money = table[static_cast<size_t>(rewardID - 1)].IsMoney();
    const eng::Handle<eng::GameObject>& templ =
        money ? (isNext ? moneyRewardEffectObj : moneyRewardObj) : (isNext ? goldRewardEffectObj : goldRewardObj);
    const eng::GameObject* original = templ.Get();
    return original ? engine().Instantiate(*original, parent) : nullptr;
}

void RewarLevelCtrl::UpdateUI(int32_t curLevel) {
    // For curLevel 7, next is 8 and first is 8 - 2 = 6, so the slots show levels 6 to 10.
    const int32_t next = curLevel + 1;
    // The block of five levels 5k + 1 .. 5k + 5 that holds the next level.
    const int32_t first = next - curLevel % 5;
    eng::Handle<eng::GameObject>* remembered[SLOT_COUNT] = {&lv1RewardObj, nullptr, &lv3RewardObj, nullptr,
                                                            &lv5RewardObj};
    for (int32_t i = 0; i < SLOT_COUNT; ++i) {
        const auto slot = static_cast<size_t>(i);
        const int32_t level = first + i;
        const int32_t id = KestroHelper::GetRewardID(level);
        eng::UiImage* circle = circleImageList[slot].Get();
        eng::UiText* number = levelIDTextList[slot].Get();

        if (number) number->text = std::to_string(level);
        if (circle) circle->transform().SetLocalScale(glm::vec3(1.0f));
        if (slot < rectImageList.size())
            if (auto* bar = rectImageList[slot].Get()) bar->color = unFinishCircleColor;

        if (level <= next) {
            if (level == next && circle) circle->transform().SetLocalScale(glm::vec3(NEXT_CIRCLE_SCALE));
            if (circle) circle->color = finishCircleColor;
            if (number) number->color = finishTextColor;
            // Colours the bar leading into this slot. It was reset one pass earlier, as that
            // slot's own bar, so the finished colour lasts. With next 8 in block 6 to 10, bars 0
            // and 1 end up finished.
            if (i > 0)
                if (auto* bar = rectImageList[slot - 1].Get()) bar->color = finishCircleColor;
        }
        if (level < next) continue;

        if (level > next) {
            if (circle) circle->color = unFinishCircleColor;
            if (number) number->color = unFinishTextColor;
        }
        const bool isNext = level == next;
        eng::GameObject* icon = id > 0 ? MakeIcon(id, isNext, circle ? &circle->transform() : nullptr) : nullptr;
        if (remembered[slot]) {
            if (auto* old = remembered[slot]->Get()) engine().Destroy(old);
            *remembered[slot] = eng::MakeHandle(icon);
        }
        if (!icon) continue;
        icon->SetActive(true);
        // Scale and offset are local to the circle. The next circle is enlarged 1.9 times, so its
        // icon shows at 0.7 * 1.9 = 1.33 and sits 70 * 1.9 = 133 away, against 1 and 90 for later
        // levels.
        icon->transform().SetLocalScale(glm::vec3(isNext ? NEXT_ICON_SCALE : 1.0f));
        icon->transform().SetLocalPosition({0.0f, isNext ? NEXT_ICON_OFFSET : ICON_OFFSET, 0.0f});
    }
}
