#pragma once
// Developer screen for the cash SDK: 24 buttons "Reward 1" .. "Reward 24", each asking the
// SDK to grant that reward id. No game code refers to it. A screen, so it ranks with the
// screens: the cash SDK client below them knows nothing of the UI.
#include <optional>

#include "cashsdk/KestroSDK.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class UiButton;
}

class TestKestro : public eng::Component {
public:
    static constexpr int kButtonCount = 24;

    // The template button (with a text on it or on a child); hidden at start.
    eng::Handle<eng::UiButton> cloneBtn;

    void Start() override;
    void OnButton(int rewardId);
    // Touches nothing of the screen, so an answer after the screen is gone is still sound.
    static void OnLaunchBack(bool success, std::optional<KestroSDK::RewardInCustomEvent> reward);
};
