#pragma once
// DailyRewardItem: one row of the daily-task screen, cloned from the screen's template
// row each time the screen is drawn. State 1: finished, claim button; 2: not finished, go
// button; 3: claimed, cleared mark and a countdown to the next reward day.
//
//   DailyRewardItem::GetLeftTimeStr(3725) == "01:02:05";
#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace eng {
class GameObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class DailyRewardItem : public eng::Cloneable<DailyRewardItem> {
public:
    static constexpr int32_t STATE_FINISHED = 1;
    static constexpr int32_t STATE_UNFINISHED = 2;
    static constexpr int32_t STATE_CLAIMED = 3;

    // A row background: the drawn shape and its colour.
    struct Sprite {
        std::string name = "rounded";
        glm::vec4 color{1, 1, 1, 1};
    };

    std::array<Sprite, 3> itemSprList;  // by state - 1
    eng::Handle<eng::UiImage> itemBGImage;
    eng::Handle<eng::UiText> descText;
    eng::Handle<eng::UiImage> progressImage;
    eng::Handle<eng::UiText> progressText;
    eng::Handle<eng::UiButton> getBtn;
    eng::Handle<eng::UiButton> goBtn;
    eng::Handle<eng::GameObject> clearObj;
    eng::Handle<eng::GameObject> leftTimeObj;
    eng::Handle<eng::UiText> leftTimeText;
    glm::vec4 getColor{1, 1, 1, 1};
    glm::vec4 unGetColor{1, 1, 1, 1};
    glm::vec4 finishColor{1, 1, 1, 1};
    eng::Handle<eng::GameObject> parentObj;  // the screen, to reach RewardDailyCtrl
    int32_t taskID = 0;
    eng::RoutineHandle leftTimeTimer;

    DailyRewardItem() = default;
    DailyRewardItem(const DailyRewardItem& other);
    void RemapAfterClone(const eng::CloneMap& map) override;

    // A row is created hidden (from the hidden template) and wires its buttons when first shown.
    void Awake() override;

    void SetParentObj(eng::GameObject* obj);
    void UpdateUI(int32_t tid, int32_t state, const std::string& desc, int32_t curAmount, int32_t targetAmount);
    void UpdateBG(int32_t state);
    void StartLeftTimer(bool bOpen);
    eng::Routine ILeftTime(int32_t t);
    // "{0:D2}:{1:D2}:{2:D2}" of hours, minutes and seconds (hours may pass 99).
    static std::string GetLeftTimeStr(int32_t restSecond);

    void OnClickGo();
    void OnClickGet();
};
