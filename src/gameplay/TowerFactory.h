#pragma once
// The tower's scene content, built in code as a scene file would hold it: the rotating
// container, the pillar, one ring template per LevelPlatformType (written back into the
// database's ringTemplate handles), the two segment materials, the smash-effect templates
// and the LevelController wired to them. The scene builder adds the ball, the UI canvas
// and the game flow, then sets the references that point outside the tower
// (LevelController::uiCanvasTrans, playerControl).
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Material.h"

namespace eng {
class Engine;
class GameObject;
class ParticleEffect;
class Transform;
}  // namespace eng

class LevelController;
class LevelDatabase;
class LevelPlatformType;
class ProjectData;

struct TowerObjects {
    eng::GameObject* root = nullptr;                // "Tower"
    eng::GameObject* platformsContainer = nullptr;  // "Platforms": parent of every ring, turns
    eng::GameObject* pillar = nullptr;              // "Pillar"
    eng::GameObject* templates = nullptr;           // "Templates": inactive holder of the templates
    std::vector<eng::GameObject*> ringTemplates;    // by template index
    LevelController* levelController = nullptr;
    std::shared_ptr<eng::Material> defaultPlatformMaterial;
    std::shared_ptr<eng::Material> obstaclePlatformMaterial;
    std::shared_ptr<eng::Material> pillarMaterial;
    eng::ParticleEffect* moneyEffect = nullptr;
    eng::ParticleEffect* goldEffect = nullptr;
    std::vector<eng::ParticleEffect*> itemEffects;  // by lucky-roll item id 0..6
};

class TowerFactory {
public:
    static constexpr int kLuckyRollItems = 7;  // item ids 0..6 have an effect; 7 is "Nothing"
    static inline const glm::vec4 kObstacleColor{0.13f, 0.12f, 0.17f, 1.0f};
    static inline const glm::vec4 kPillarColor{0.96f, 0.96f, 0.98f, 1.0f};

    // Builds under parent (null: a root). `tuning` becomes the controller's projectData.
    static TowerObjects Build(eng::Engine& engine, eng::Transform* parent, LevelDatabase& database,
                              ProjectData* tuning);
    // One ring template: an inactive object with a Platform and one child part per segment,
    // each with a mesh renderer and a ring-segment collider. Each part's origin is its
    // segment's middle, so a break-apart can tell left from right pieces.
    static eng::GameObject* BuildRingTemplate(eng::Engine& engine, const LevelPlatformType& type,
                                              eng::Transform* parent, const std::shared_ptr<eng::Material>& material);
};
