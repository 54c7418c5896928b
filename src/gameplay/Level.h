#pragma once
// One level: which ring template it uses and its rows, ring 0 (bottom) first.
#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/LevelBytes.h"

class LevelPlatformType;
class LevelColorPreset;

class Level {
public:
    std::string levelName;
    int32_t levelPlatformTypeID = 0;
    int32_t colorIdx = 0;  // preset drawn by the last GetLevel; run time only
    std::vector<LevelBytes> levelPlatformsData;
    LevelPlatformType* levelPlatformType = nullptr;  // resolved by LevelDatabase::Init
    LevelColorPreset* levelColorPreset = nullptr;    // drawn by LevelDatabase::GetLevel

    void SetColorIdx(int32_t idx) { colorIdx = idx; }
    int32_t GetColorIdx() const { return colorIdx; }
    int32_t RowCount() const { return static_cast<int32_t>(levelPlatformsData.size()); }
};
