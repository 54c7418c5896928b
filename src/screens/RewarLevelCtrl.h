#pragma once
// RewarLevelCtrl: the level reward track of the main menu. Five numbered circles for the
// block of five levels that holds the next level, joined by four bars; reached levels in
// the finished colours, the next one enlarged; a cash or coin icon above each level still
// ahead (the next one animated) whose reward id is not 0.
#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class Transform;
class UiImage;
class UiText;
}  // namespace eng

class RewarLevelCtrl : public eng::Component {
public:
    static constexpr int32_t SLOT_COUNT = 5;
    static constexpr float NEXT_CIRCLE_SCALE = 1.9f;
    static constexpr float ICON_OFFSET = 90.0f;
    static constexpr float NEXT_ICON_OFFSET = 70.0f;
    static constexpr float NEXT_ICON_SCALE = 0.7f;

    glm::vec4 finishTextColor{1, 1, 1, 1};
    glm::vec4 unFinishTextColor{1, 1, 1, 1};
    glm::vec4 finishCircleColor{1, 1, 1, 1};
    glm::vec4 unFinishCircleColor{1, 1, 1, 1};
    std::array<eng::Handle<eng::UiImage>, 5> circleImageList;
    std::array<eng::Handle<eng::UiImage>, 4> rectImageList;  // bar j joins slots j and j + 1
    std::array<eng::Handle<eng::UiText>, 5> levelIDTextList;
    eng::Handle<eng::GameObject> moneyRewardObj;
    eng::Handle<eng::GameObject> goldRewardObj;
    eng::Handle<eng::GameObject> moneyRewardEffectObj;
    eng::Handle<eng::GameObject> goldRewardEffectObj;
    eng::Handle<eng::GameObject> lv1RewardObj;
    eng::Handle<eng::GameObject> lv3RewardObj;
    eng::Handle<eng::GameObject> lv5RewardObj;

    // Hides the four icon templates (when the menu is built).
    void Awake() override;
    // curLevel: the current level index (0-based).
    void UpdateUI(int32_t curLevel);

private:
    eng::GameObject* MakeIcon(int32_t rewardID, bool isNext, eng::Transform* parent);
};
