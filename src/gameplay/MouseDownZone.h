#pragma once
// The full-screen touch area: a touch going down or up on it is the ball's touch, once the
// run has started. Touches before the start control is pressed do nothing.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/PointerEvents.h"

class PlayerController;

class MouseDownZone : public eng::Component, public eng::PointerDownHandler, public eng::PointerUpHandler {
public:
    eng::Handle<PlayerController> playerController;

    void OnPointerDown(const eng::PointerEventData& e) override;
    void OnPointerUp(const eng::PointerEventData& e) override;
};
