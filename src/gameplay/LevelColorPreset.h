#pragma once
// The colours of one level: ring gradient from the bottom (endColor) to the top
// (startColor), and the camera/background gradient. RGBA, channels 0..1.
#include <string>

#include <glm/glm.hpp>

#include "gameplay/SettingsAsset.h"

class LevelColorPreset : public SettingsAsset {
public:
    std::string name;  // descriptive
    glm::vec4 startColor{1, 1, 1, 1};
    glm::vec4 endColor{1, 1, 1, 1};
    glm::vec4 cameraStartColor{1, 1, 1, 1};
    glm::vec4 cameraEndColor{1, 1, 1, 1};
};
