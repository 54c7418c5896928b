#pragma once
// All levels in play order with the ring templates and colour presets they refer to.
// Loaded once and shared; Init links levels to templates, GetLevel draws a preset.
#include <cstdint>
#include <vector>

#include "gameplay/IInitializable.h"
#include "gameplay/Level.h"
#include "gameplay/LevelColorPreset.h"
#include "gameplay/LevelPlatformType.h"
#include "gameplay/SettingsAsset.h"

namespace eng {
class Random;
}

class LevelDatabase : public SettingsAsset, public IInitializable {
public:
    std::vector<Level> levels;
    std::vector<LevelPlatformType> levelPlatformTypes;
    std::vector<LevelColorPreset> levelColorPresets;

    // Resolves every level's ring template. An id outside the template list (refused by
    // the loader already) leaves the level without a template rather than reading past it.
    void Init() override;
    // The level at index id with a newly drawn colour preset, or null past the end.
    Level* GetLevel(int32_t id);
    Level* GetLevel(int32_t id, eng::Random& random);
};
