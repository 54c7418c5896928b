#pragma once
// VibrationToggleButton: switches the game setting "vibration" that the ball's and the hit
// effect's vibrations read.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class UiImage;
}

class VibrationToggleButton : public eng::Component {
public:
    eng::Handle<eng::UiImage> graphic;
    std::string musicOnIcon = "vibration_on";    // shown while vibration is on
    std::string musicOffIcon = "vibration_off";  // shown while it is off
    // Not applied: the icons alone tell the state.
    glm::vec4 activeColor{1, 1, 1, 1};
    glm::vec4 disableColor{1, 1, 1, 1};
    bool isActive = true;

    void Start() override;
    void SwitchState();

private:
    void ShowIcon();
};
