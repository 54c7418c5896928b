#pragma once
// The gameplay tuning record shared by the game flow, the tower and the ball.
#include <cstdint>

#include "gameplay/SettingsAsset.h"

class ProjectData : public SettingsAsset {
public:
    bool isOrthographicCamera = false;
    int32_t comboStartColums = 2;
    int32_t comboRequireColums = 20;
    float comboActiveTime = 2.5f;          // seconds for a full fire bar to drain
    float platformsRotationSpeed = 60.0f;  // degrees per second
    float playerFallTime = 0.05f;          // seconds per ring outside fire mode
    float playerSafeTime = 0.05f;          // grace to release over an obstacle in a streak
};
