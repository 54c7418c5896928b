#pragma once
// Builds the rotating tower of the current level from its rows and keeps the window of
// live rings (at most 19) the ball descends through, top ring first. Rings come from the
// ring pool and go back to it after they break apart; a small reward effect plays on the
// screen at every smash.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/scene/Material.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/core/Transform.h"

class Level;
class Platform;
class ProjectData;

class LevelController : public eng::Cloneable<LevelController> {
public:
    static constexpr float PLATFORM_ROTATE_VALUE = 5.0f;    // degrees of turn per row
    static constexpr float PLATFORM_POSITION_VALUE = 0.5f;  // height per row
    // Hand-outs of a busy effect at most this often (seconds) once the cap is reached.
    static constexpr float EFFECT_THROTTLE = 0.5f;
    static constexpr size_t MAX_EFFECTS = 4;
    static constexpr const char* LUCKY_ROLL_ITEM_KEY = "lucky_roll_item";
    static constexpr int32_t LUCKY_ROLL_NOTHING = 7;

    // Copy of the level's colorIdx, published for the main menu; kept across scene loads.
    static int32_t colorPresetIdx;

    // --- scene references (set by the scene builder) ---
    ProjectData* projectData = nullptr;
    eng::Handle<eng::Transform> platformsContainer;
    eng::Handle<eng::Transform> pillarTransform;
    eng::Handle<eng::ParticleEffect> moneyEffectObj;
    eng::Handle<eng::ParticleEffect> goldEffectObj;
    std::vector<eng::Handle<eng::ParticleEffect>> itemEffectObj;  // by lucky-roll item id
    eng::Handle<eng::Transform> uiCanvasTrans;
    eng::Handle<eng::Transform> playerControl;
    // The game flow's two segment materials, handed to every ring's Init.
    std::shared_ptr<eng::Material> defaultPlatformMaterial;
    std::shared_ptr<eng::Material> obstaclePlatformMaterial;

    // --- run-time state ---
    std::string platformPool;  // name of the ring pool in engine.pools()
    Level* level = nullptr;
    int32_t lastSpawnedPlatformIndex = -1;
    std::vector<eng::Handle<Platform>> platformsQueue;  // live rings, top first
    int32_t rewardType = 0;                             // 0 none, 1 cash, 2 coins
    std::vector<eng::Handle<eng::ParticleEffect>> playEffectList;
    float lastEffectTime = 0.0f;

    LevelController();
    LevelController(const LevelController& other);

    Platform* NextPlatform() const { return platformsQueue.empty() ? nullptr : platformsQueue.front().Get(); }
    int32_t PlatformsQueueCount() const { return static_cast<int32_t>(platformsQueue.size()); }

    // The level index is the game flow's current level (number - 1): it picks the
    // level's reward kind.
    void Init(std::string_view pool, Level* level, int32_t currentLevelIndex);
    void SpawnPlatforms(int32_t count);
    void SpawnAndInitializePlatform(int32_t index);
    void DestructPlatform(Platform* platform);
    void PlayMoneyEffect();
    eng::ParticleEffect* GetUnActiveEffectObj(int32_t itemID);

    void FixedUpdate() override;

private:
    int32_t rows_ = 0;
    // The tower's turn per fixed step, as last worked out (see FixedUpdate).
    float turnStep_ = 0.0f;
    glm::quat turnQuat_{1.0f, 0.0f, 0.0f, 0.0f};
    bool turnQuatValid_ = false;
};

// A transform handle tied to the life of its object.
inline eng::Handle<eng::Transform> TransformHandle(eng::Transform* t) {
    return t ? eng::Handle<eng::Transform>(t, t->gameObject().Life()) : eng::Handle<eng::Transform>{};
}
