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
    // Here so that a call with constant bounds (a smash draws four per segment) divides by
    // a constant.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);  // 1 .. 2^32-1
        // Rejection keeps every value equally likely: draws below 2^32 mod span are dropped.
        const uint64_t threshold = (0x1'0000'0000ULL - span) % span;
        for (;;) {
            const uint64_t r = Step(state_, inc_);
            if (r >= threshold) return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
        }
    }
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]
    // The generator's position in its sequence, drawing nothing (a replay's check of sameness).
    uint64_t position() const { return state_; }

private:
    // PCG32 (XSH-RR output of a 64-bit LCG), seeded as the reference implementation seeds it.
    // The stream is fixed (so a seed alone picks the sequence) at the value of the reference
    // demo, whose published outputs the tests check.
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr uint64_t kStream = 54;
    static uint32_t Step(uint64_t& state, uint64_t inc) {
        const uint64_t old = state;
        state = old * kMultiplier + inc;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace eng
