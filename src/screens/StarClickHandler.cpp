/*
 * Sends the grade as int, the type StarChanging::ReceiveMessage looks for.
 */
#include "screens/StarClickHandler.h"

#include "platform/core/GameObject.h"

void StarClickHandler::OnPointerEnter(const eng::PointerEventData& /*e*/) {
    gameObject().SendMessageUpwards("ChangeStar", eng::MessageArg(static_cast<int>(Grade)));
}
