/*
 * Keeps a canvas registered with UiSystem while enabled; disabling, destroying or destructing it
 * unregisters it if system_ is still set.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace eng {

Canvas::~Canvas() {
    if (system_) system_->Unregister(*this);
}

void Canvas::OnEnable() { engine().Get<UiSystem>().Register(*this); }

void Canvas::OnDisable() {
    if (system_) system_->Unregister(*this);
}

void Canvas::OnDestroy() {
    if (system_) system_->Unregister(*this);
}

}  // namespace eng
