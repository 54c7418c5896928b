/*
 * Evaluates an effect's particles directly for one moment, with no state kept between calls.
 * ComputeParticles works out which indices can be alive and Emit turns each into an offset, size
 * and colour, or skips it when its age is outside the lifetime. Whatever looks random is hashed
 * from the seed, the start time and the index.
 */
#include "platform/render/ParticleBillboards.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/scene/ParticleEffect.h"

namespace eng::render {

namespace {

uint64_t Mix(uint64_t x) {
    // splitmix64 finaliser: well-spread bits from consecutive inputs.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Keeps the top 24 bits, as many as a float holds exactly, so the result lies in [0, 1) and cannot
// round up to 1.
float Unit(uint64_t bits) { return static_cast<float>(bits >> 40) / static_cast<float>(1ull << 24); }

void Emit(const ParticleEffect& e, double now, double emitted, uint64_t seed, uint64_t k, bool planar,
          std::vector<Particle>& out) {
    const double age = now - emitted;
    // The floor avoids a division by zero when the lifetime is 0.
    const float life = std::max(1e-4f, e.lifetime);
    if (age < 0 || age >= life) return;
    const float f = static_cast<float>(age) / life;
    const uint64_t h = Mix(seed ^ Mix(k));
    const float u = Unit(h), v = Unit(Mix(h));
    const float phi = glm::two_pi<float>() * v;
    glm::vec3 dir;
    if (planar) {
        dir = {std::cos(phi), std::sin(phi), 0.0f};
    } else {
        // An even z with an even angle spreads directions evenly over the sphere; two even angles
        // would crowd the poles.
        const float z = 2.0f * u - 1.0f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {r * std::cos(phi), r * std::sin(phi), z};
    }
    // Each particle gets its own speed between 50 % and 100 % of the effect's, and eases out.
    const float speed = e.speed * (0.5f + 0.5f * Unit(Mix(h + 1)));
    // With speed 2, lifetime 1 and age 0.5, f is 0.5 and the distance 2 * 0.5 * 0.8 = 0.8 instead
    // of 1. Drift is added without this easing.
    const float travelled = speed * static_cast<float>(age) * (1.0f - 0.4f * f);
    glm::vec4 c = e.color;
    c.a *= 1.0f - f;
    out.push_back({dir * travelled + e.drift * static_cast<float>(age), e.size * (1.0f - 0.6f * f), c});
}

}  // namespace

void ComputeParticles(const ParticleEffect& e, double now, uint64_t seed, bool planar, std::vector<Particle>& out,
                      size_t maxParticles) {
    const double start = e.playStartTime();
    if (start <= -1e8 || now < start) return;  // never played
    const size_t first = out.size();
    // Counts just what this call added, since out may already hold other particles.
    const auto full = [&] { return out.size() - first >= maxParticles; };
    const float life = std::max(1e-4f, e.lifetime);
    // The start in milliseconds goes into the seed, so replaying the effect gives a different
    // pattern.
    seed = Mix(seed ^ Mix(static_cast<uint64_t>(std::llround(start * 1000.0))));
    for (int k = 0; k < e.burst && !full(); ++k) Emit(e, now, start, seed, static_cast<uint64_t>(k), planar, out);
    if (e.rate <= 0) return;
    const double emitEnd = std::min(e.stopTime(), now);
    const double rate = e.rate;
    // Only particles emitted within the last lifetime can still be alive.
    const double kFirst = std::max(0.0, std::ceil((now - life - start) * rate));
    // With start 0, rate 10, lifetime 1 and now 2.55, k runs from 16 to 25; a stop at 2.0 ends it
    // at 19. Oldest come first, so the cap drops the newest.
    const double kEnd = std::ceil((emitEnd - start) * rate);  // emitted strictly before emitEnd
    for (double k = kFirst; k < kEnd && !full(); k += 1.0) {
        const auto idx = static_cast<uint64_t>(k);
        // The offset of 2^32 keeps these indices apart from the burst's, which would otherwise
        // share their hashes.
        Emit(e, now, start + k / rate, seed, idx + 0x100000000ull, planar, out);
    }
}

}  // namespace eng::render
