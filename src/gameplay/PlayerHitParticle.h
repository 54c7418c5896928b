#pragma once
// Puts a splat on the ring under the ball at each bounce contact (the bounce animation's
// contact event calls OnHit). Splats come from a pool, turn with the ring they landed on
// and all go back to the pool as soon as any ring is smashed.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/audio/AudioSettings.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

class LevelController;
class Platform;
class PlayerController;

class PlayerHitParticle : public eng::Component {
public:
    static constexpr const char* POOL_NAME = "HitParticle";
    static constexpr int POOL_SIZE = 5;
    static constexpr float HIT_VOLUME = 0.5f;

    eng::Handle<LevelController> levelController;
    eng::Handle<eng::Transform> playerPosition;
    eng::AudioSettings audioSettings;
    eng::Handle<eng::GameObject> hitParticle;  // the splat template
    glm::vec3 particleOffset{0.0f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnHit();
    void OnPlayerDestructPlatform(Platform* platform);

    // Splats handed out so far (each pooled object once).
    const std::vector<eng::Handle<eng::GameObject>>& splats() const { return splats_; }

private:
    eng::Handle<PlayerController> subscribedTo_;
    std::vector<eng::Handle<eng::GameObject>> splats_;
};
