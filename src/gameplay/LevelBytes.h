#pragma once
// One row of a level: one byte per ring segment (0 normal, 1 obstacle, anything else
// leaves the segment as it is).
#include <cstdint>
#include <utility>
#include <vector>

class LevelBytes {
public:
    static constexpr uint8_t kNormal = 0;
    static constexpr uint8_t kObstacle = 1;

    explicit LevelBytes(std::vector<uint8_t> row) : data(std::move(row)) {}

    std::vector<uint8_t> data;
};
