#pragma once
// The ball. Untouched it bounces in place on the ring under it; while a touch is held a
// descent routine drops it through ring after ring, each drop ending in a smash. A held
// ball that reaches an obstacle segment dies, unless it is in a streak and lets go within
// the grace time, or fire mode (a full combo bar) is on. Also owns the fire bar, the
// shattering and revival of the ball, and the sounds and vibrations of play.
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "gameplay/EventList.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/TweenManager.h"
#include "platform/audio/AudioSettings.h"

namespace eng {
class Animator;
class Collider;
class Engine;
class GameObject;
class ParticleEffect;
class PhysicsWorld;
class RigidBody;
class Transform;
class UiImage;
}  // namespace eng

class LevelController;
class Platform;
class ProjectData;

class PlayerController : public eng::Component {
public:
    static constexpr float PITCH_MIN = 1.0f;
    static constexpr float PITCH_MAX = 2.0f;
    static constexpr const char* DOWN_PARAMETER = "Down";  // animator bool: the touch is held
    static constexpr const char* OBSTACLE_TAG = "Obstacle";
    static constexpr float GROUND_CHECK_RADIUS = 0.1f;
    static constexpr float FIRE_FALL_TIME = 0.05f;  // a drop in fire mode
    static constexpr float RING_SPACING = 0.5f;     // rows stand this far apart
    static constexpr float COMBO_WARNING_LEVEL = 0.2f;
    static constexpr float EXPLOSION_FORCE = 5.0f;
    static constexpr float EXPLOSION_RADIUS = 10.0f;
    static inline const glm::vec4 COMBO_CHARGE_COLOR{1, 1, 1, 1};
    static inline const glm::vec4 COMBO_FIRE_COLOR{1, 0, 0, 1};

    // The ball of the newest game scene.
    static inline eng::Handle<PlayerController> instance;

    // --- scene references ---
    eng::Handle<eng::Transform> playerTransform;
    eng::Handle<eng::Animator> playerAnimator;
    eng::Handle<eng::GameObject> playerDestructedModel;
    eng::Handle<eng::ParticleEffect> playerTrailParticleSystem;
    ProjectData* projectData = nullptr;
    eng::AudioSettings audioSettings;
    float playerOffset = 0.45f;
    eng::Handle<LevelController> levelController;
    eng::Handle<eng::GameObject> comboObject;
    eng::Handle<eng::UiImage> comboFillbarImage;
    eng::Handle<eng::GameObject> comboWarningObject;
    eng::Handle<eng::GameObject> comboParticleSystem2;

    // --- tuning copied at creation ---
    int32_t comboStartColums = 2;
    int32_t comboRequireColums = 20;
    float comboActiveTime = 2.5f;
    float comboTimePerDestruct = 0.05f;

    // --- run-time state ---
    bool isComboEnabled = false;
    float comboTimer = 0.0f;
    bool isComboReached = false;
    int32_t destructInARow = 0;
    eng::RoutineHandle jumpCoroutine;
    eng::TweenHandle movementTween;
    std::vector<eng::Handle<eng::RigidBody>> destructRigidbodies;
    std::vector<glm::vec3> desctructPlayerPositions;
    eng::WaitForFixedUpdate fallWait;  // the one physics-step wait of every descent routine
    bool isEnabled = true;
    bool isGameStarted = false;
    bool mouseDown = false;
    float vibrationCooldown = 0.2f;
    float vibrationTime = std::numeric_limits<float>::lowest();

    // --- events ---
    EventList<> OnGameStarted;
    EventList<bool> OnPlayerDown;
    EventList<Platform*> OnPlayerDestructPlatform;

    bool IsGameStarted() const { return isGameStarted; }

    void Init();
    void OnClickStartGame();
    void MouseDown();
    void MouseUp();
    bool CheckPlatformGround(const Platform* platform);
    void Revive();
    void DestructPlayer();
    void LongVibration();
    static void PlayDestructSound(float pitch);
    static void PlayBounceSound();
    eng::Routine JumpCoroutine();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SmashStep();
    void Die(Platform* killer);
    void BlockedLandingFeedback(Platform* ring);
    void SetTrail(bool playing);
    static void SetShown(const eng::Handle<eng::GameObject>& h, bool on);
    bool VibrationAllowed() const;
    // The published ball's clips (the defaults when there is none): the sounds are static.
    static const eng::AudioSettings& Clips();

    // The ring the current drop was started for, and the routine that started it (a win
    // ends that routine).
    eng::Handle<Platform> dropTarget_;
    uint32_t dropRoutine_ = 0;
    uint32_t endedRoutine_ = 0;
    uint32_t nextRoutineId_ = 0;
    std::vector<eng::Collider*> hits_;  // reused by every ground check
    // The engine's physics world, looked up once (it lives as long as the engine).
    const eng::Engine* physicsEngine_ = nullptr;
    eng::PhysicsWorld* physics_ = nullptr;
};
