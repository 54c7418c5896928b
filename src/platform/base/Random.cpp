#include "platform/base/Random.h"

namespace eng {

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
