#include "gameplay/LevelDatabase.h"

#include "platform/core/Engine.h"

void LevelDatabase::Init() {
    const auto types = static_cast<int32_t>(levelPlatformTypes.size());
    for (Level& level : levels) {
        const int32_t id = level.levelPlatformTypeID;
        level.levelPlatformType = (id >= 0 && id < types) ? &levelPlatformTypes[static_cast<size_t>(id)] : nullptr;
    }
}

Level* LevelDatabase::GetLevel(int32_t id) { return GetLevel(id, eng::Engine::Current().random()); }

Level* LevelDatabase::GetLevel(int32_t id, eng::Random& random) {
    // A negative id is as invalid as one past the end; neither may index the array.
    if (id < 0 || id >= static_cast<int32_t>(levels.size())) return nullptr;
    Level& level = levels[static_cast<size_t>(id)];
    const auto presets = static_cast<int32_t>(levelColorPresets.size());
    if (presets == 0) return &level;  // refused by the loader; keeps whatever it had
    const int32_t a = random.Range(0, presets);
    level.levelColorPreset = &levelColorPresets[static_cast<size_t>(a)];
    level.SetColorIdx(a);
    return &level;
}
