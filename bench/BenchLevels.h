#pragma once
// The level data the benchmarks play: one twelve-segment ring type, one colour preset and
// one level of `rows` rings (`row(r)` gives ring r's segments; plain rings by default).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "gameplay/Level.h"
#include "gameplay/LevelDatabase.h"

inline LevelDatabase BenchLevels(int rows, const std::function<std::vector<uint8_t>(int)>& row = {}) {
    LevelDatabase db;
    LevelPlatformType t;
    t.name = "Twelve";
    t.elementsAmount = 12;
    db.levelPlatformTypes = {t};
    db.levelColorPresets.resize(1);
    Level level;
    level.levelName = "bench";
    for (int r = 0; r < rows; ++r) level.levelPlatformsData.emplace_back(row ? row(r) : std::vector<uint8_t>(12, 0));
    db.levels.push_back(std::move(level));
    return db;
}
