#pragma once
// SettingsWindow: the holder that opens and closes the settings panel.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
}

class SettingsWindow : public eng::Component {
public:
    eng::Handle<eng::GameObject> panel;
    bool isOpened = false;

    bool IsOpened() const { return isOpened; }
    // Button sound; shows or hides the panel.
    void SetState(bool state);
};
