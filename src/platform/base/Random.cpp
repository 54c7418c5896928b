#include "platform/base/Random.h"

namespace eng {

namespace {

// PCG32 (XSH-RR output of a 64-bit LCG), seeded as the reference implementation seeds it.
// The stream is fixed (so a seed alone picks the sequence) at the value of the reference
// demo, whose published outputs the tests check.
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kStream = 54;

uint32_t Step(uint64_t& state, uint64_t inc) {
    const uint64_t old = state;
    state = old * kMultiplier + inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    inc_ = (kStream << 1u) | 1u;
    state_ = 0;
    Step(state_, inc_);
    state_ += seed;
    Step(state_, inc_);
}

uint64_t Random::NextU64() {
    const uint64_t hi = Step(state_, inc_);
    const uint64_t lo = Step(state_, inc_);
    return (hi << 32u) | lo;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);  // 1 .. 2^32-1
    // Rejection keeps every value equally likely: draws below 2^32 mod span are dropped.
    // That bound lies below span, so only a draw below span needs it worked out (2^32 -
    // span wraps to itself in 32 bits, whose division is the cheaper).
    for (;;) {
        const uint32_t r = Step(state_, inc_);
        if (r >= span) return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
        if (r >= (0u - span) % span) return static_cast<int>(minInclusive + static_cast<int64_t>(r));
    }
}

float Random::value() {
    // 24 random bits give every representable step of a float in [0, 1], both ends included.
    return static_cast<float>(Step(state_, inc_) >> 8u) * (1.0f / 16777215.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = value();
    const float v = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding of the product may step past the upper end; keep the promise.
    if (minInclusive <= maxInclusive) return v > maxInclusive ? maxInclusive : (v < minInclusive ? minInclusive : v);
    return v < maxInclusive ? maxInclusive : (v > minInclusive ? minInclusive : v);
}

}  // namespace eng
