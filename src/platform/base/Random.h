#pragma once
// The engine's one seeded random source. Same seed, same sequence, on every machine
// (the generator and the mapping to ranges are our own, not the library's distributions).
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Uniform integer in [minInclusive, maxExclusive); returns min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]
    // The generator's position in its sequence, drawing nothing (a replay's check of sameness).
    uint64_t position() const { return state_; }

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace eng
