#pragma once
// SuperMoneyTips: the no-more-cash tip of the main menu, counting down to the next reward
// day and refreshing the count once a second while it is shown.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class UiButton;
class UiText;
}  // namespace eng

class SuperMoneyTips : public eng::Component {
public:
    static constexpr const char* Message = "No more cash is available today.\nCome back tomorrow.";
    static constexpr float REFRESH_SECONDS = 1.0f;

    eng::Handle<eng::UiButton> closeBtn;
    eng::Handle<eng::GameObject> mainObj;
    eng::Handle<eng::UiText> contentText;
    float refreshTime = 0.0f;

    // The tip view of the current menu.
    static inline eng::Handle<SuperMoneyTips> sInstance;

    void Awake() override;
    void Update() override;
    // With no tip view in the scene it logs and does nothing.
    static void Show();
    void OnClose();
};
