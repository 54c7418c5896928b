#pragma once
// One ring of the tower. Applies a layout row to its segments (material, tint, the
// "Obstacle" tag the ball's query looks for), plays the bump of a blocked smash, breaks
// apart when smashed and puts its segments back when the pooled ring is used again.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/scene/Material.h"
#include "platform/core/TweenManager.h"

namespace eng {
class Collider;
class MeshRenderer;
class Transform;
}  // namespace eng

class Platform : public eng::Cloneable<Platform> {
public:
    static inline const glm::vec3 SCALE_POSITION{1.4f, 1.0f, 1.4f};
    static constexpr const char* OBSTACLE_TAG = "Obstacle";
    static constexpr const char* UNTAGGED = "Untagged";
    static constexpr float DESTRUCT_MOVE_TIME = 1.0f;
    static constexpr float DESTRUCT_ROTATE_TIME = 0.4f;
    static constexpr float SCALE_TIME = 0.15f;

    Platform() = default;
    Platform(const Platform& other);  // a clone keeps the part list (remapped), no run-time state

    int32_t platformIndex = 0;
    std::vector<eng::Transform*> platformParts;  // authored: the segments in order
    std::vector<eng::Collider*> platformColliders;
    std::vector<eng::MeshRenderer*> platformRenderer;
    std::vector<glm::vec3> defaultPositions;
    std::vector<glm::quat> defaultRotations;
    eng::MaterialPropertyBlock materialPropertyBlock;
    float pitchValue = 0.0f;
    bool isInitted = false;

    // Once per ring object, when it is first activated (the pool creates clones inactive).
    void InitializeComponent();
    void Init(int32_t platformIndex, std::span<const uint8_t> elements, const glm::vec4& platformColor,
              float pitchValue, const std::shared_ptr<eng::Material>& defaultMaterial,
              const std::shared_ptr<eng::Material>& obstacleMaterial);
    void ScalePlatform();
    void DestructObject();
    void ResetPositions();

    bool initialized() const { return initialized_; }
    // Changes with every Init of any ring: a reader that caches what a ring shows keys on it.
    uint64_t layoutSerial() const { return layoutSerial_; }

    void Awake() override;
    void RemapAfterClone(const eng::CloneMap& map) override;
    bool ResetAsCloneOf(const eng::Component& original) override;

private:
    void KillBreakTweens();
    // The break-apart tweens of the last DestructObject, so a reuse from the pool can stop
    // any that still run before it puts the segments back.
    std::vector<eng::TweenHandle> breakTweens_;
    eng::TweenManager::Group breakWaits_;  // headless: what stands in for them
    std::vector<eng::TweenManager::Wait> breakWaitList_;
    bool initialized_ = false;
    uint64_t layoutSerial_ = 0;
};
