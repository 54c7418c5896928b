#pragma once
// The layouts of the reward screens, as the game scene's layout data: each builder creates
// the view's objects under the given parent with the view's component on its root and
// every field wired.
//
//   UIController* hud = ...;
//   hud->rewardDailyCtrl = eng::MakeHandle(BuildRewardDaily(e, canvas));   // hidden, full screen
//
// BuildMainMenu (screens/MenuLayouts.h) builds the other three into the menu. Every root
// is created hidden and wired before it is shown, so the views' creation steps see their
// fields. The daily screen's root is "RewardDaily": it stretches over the canvas, blocks
// touches to what lies below, and its rows are 40 units narrower than the canvas.
#include <glm/glm.hpp>

namespace eng {
class Engine;
class Transform;
}  // namespace eng

class RewardDailyCtrl;
class RewardFirstCtrl;
class RewarLevelCtrl;
class SuperMoneyTips;

// The daily-task screen, hidden (the game flow shows it).
RewardDailyCtrl* BuildRewardDaily(eng::Engine& engine, eng::Transform* canvas);
// The five-level track centred at `pos` in `parent`, shown (hidden until its parent shows).
RewarLevelCtrl* BuildRewardLevelTrack(eng::Engine& engine, eng::Transform* parent, glm::vec2 pos);
// The first-launch gift pop-up over the whole parent, hidden; its effect flies to
// `cashCounterPos` (the cash counter's place in the parent).
RewardFirstCtrl* BuildRewardFirst(eng::Engine& engine, eng::Transform* parent, glm::vec2 cashCounterPos);
// The no-more-cash tip over the whole parent; its panel is hidden until Show().
SuperMoneyTips* BuildSuperMoneyTips(eng::Engine& engine, eng::Transform* parent);
