#pragma once
// AudioToggleButton: one button that cycles music and sounds on -> music off -> all off.
// At start the state follows the audio controller's volumes (only exactly 1 counts as on).
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class UiImage;
}

class AudioToggleButton : public eng::Component {
public:
    enum class State : int32_t { SoundsOn = 0, MusicOff = 1, AudioOff = 2 };

    eng::Handle<eng::UiImage> graphic;
    std::string soundsOnIcon = "sound_on";
    std::string musicOffIcon = "music_off";
    std::string audioOffIcon = "sound_off";
    glm::vec4 activeColor{1, 1, 1, 1};
    glm::vec4 disableColor{1, 1, 1, 1};
    State state = State::SoundsOn;

    void Start() override;
    void SwitchState();

private:
    void Show(const std::string& icon, const glm::vec4& color);
};
