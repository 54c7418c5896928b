/*
 * Forwards pointer presses and releases to the player controller while it exists and its game has
 * started, and otherwise drops them.
 */
#include "gameplay/MouseDownZone.h"

#include "gameplay/PlayerController.h"

void MouseDownZone::OnPointerDown(const eng::PointerEventData& /*e*/) {
    PlayerController* p = playerController.Get();
    if (p && p->IsGameStarted()) p->MouseDown();
}

void MouseDownZone::OnPointerUp(const eng::PointerEventData& /*e*/) {
    PlayerController* p = playerController.Get();
    if (p && p->IsGameStarted()) p->MouseUp();
}
