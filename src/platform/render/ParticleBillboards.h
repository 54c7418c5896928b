#pragma once
// The particles of an effect at a moment, worked out from its play and stop times rather
// than simulated: particle k of a play is emitted at a fixed time (the burst at the start,
// then one every 1/rate seconds until the effect stops), flies along a direction drawn
// from (seed, k) at the effect's speed, shrinks and fades over its lifetime. The same
// moment always gives the same particles.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
class ParticleEffect;
}

namespace eng::render {

struct Particle {
    glm::vec3 offset;  // from the effect's origin, in the effect's space
    float size;
    glm::vec4 color;
};

// Appends the live particles of `effect` at time `now` (the effect's clock: scaled game
// time) to `out`. planar: directions in the XY plane (effects drawn in the UI).
// At most maxParticles are produced.
void ComputeParticles(const ParticleEffect& effect, double now, uint64_t seed, bool planar, std::vector<Particle>& out,
                      size_t maxParticles = 512);

}  // namespace eng::render
