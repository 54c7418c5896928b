/*
 * Turns touch calls into drops and smashes. MouseDown starts JumpCoroutine, which checks the ring
 * below and starts a drop tween; the tween's completion runs SmashStep, which scores, breaks the
 * ring, charges the fire bar and decides a win, while the routine waits to start the next drop.
 * The routine, the tween callback and Update share mouseDown, isEnabled, destructInARow and the
 * combo fields, so the order in which these change matters. Die and a win both clear isEnabled and
 * then go through MouseUp; Revive sets isEnabled again.
 */
#include "gameplay/PlayerController.h"

#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "gameplay/Platform.h"
#include "gameplay/ProjectData.h"
#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/audio/AudioController.h"
#include "platform/audio/Vibration.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/ui/UiImage.h"
#include "services/CompanySDKInterfaces.h"
#include "platform/base/Saturating.h"
#include "services/StatisticEvents.h"

void PlayerController::Awake() {
    // Publishes this ball for the static sound methods and for listeners that look it up, so it
    // has to run before they do.
    instance = eng::MakeHandle(this);

    // The two lists run in parallel: entry i of the positions is the local rest position of shard
    // i, and DestructPlayer relies on the shared index.
    destructRigidbodies.clear();
    desctructPlayerPositions.clear();
    if (eng::GameObject* model = playerDestructedModel.Get()) {
        std::vector<eng::RigidBody*> bodies;
        model->GetComponentsInChildren(bodies, true);
        for (eng::RigidBody* b : bodies) {
            destructRigidbodies.push_back(eng::MakeHandle(b));
            desctructPlayerPositions.push_back(b->transform().localPosition());
        }
    }

    if (projectData) {
        // The tuning is copied once here, so a later change to the record does not reach these
        // three values. The fall time and grace time are read from the record at each use instead.
        comboStartColums = projectData->comboStartColums;
        comboRequireColums = projectData->comboRequireColums;
        comboActiveTime = projectData->comboActiveTime;
    }
    // A tuning record with no charging smashes would divide by zero: such a bar is full at
    // the first charging smash.
    comboTimePerDestruct = comboRequireColums > 0 ? 1.0f / static_cast<float>(comboRequireColums) : 1.0f;
    hits_.reserve(16);
}

void PlayerController::OnDestroy() {
    // A newer ball may already have published itself, and its handle must survive the end of this
    // one.
    if (instance.Is(this)) instance.Reset();
}

// Rests the ball on the next ring without moving it sideways. With a ring at y = 3.0 and an offset
// of 0.45, the ball stands at 3.45. It needs the tower's queue to be filled first; with no next
// ring the ball stays where it is.
void PlayerController::Init() {
    LevelController* lc = levelController.Get();
    eng::Transform* ball = playerTransform.Get();
    if (!lc || !ball) return;
    if (Platform* next = lc->NextPlatform()) {
        glm::vec3 p = ball->position();
        p.y = next->transform().position().y + playerOffset;
        ball->SetPosition(p);
    }
}

void PlayerController::OnClickStartGame() {
    if (isGameStarted) return;
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::GAME_BEGIN, "", "", "");
    // Listeners run before the flag is set, so IsGameStarted() still reads false inside them.
    OnGameStarted.Raise();
    isGameStarted = true;
}

// The guard gives one routine per press. isEnabled is not tested here: a press on a dead ball
// still starts a routine, which ends at its own check.
void PlayerController::MouseDown() {
    if (mouseDown) return;
    mouseDown = true;
    if (eng::Animator* a = playerAnimator.Get()) a->SetBool(DOWN_PARAMETER, true);
    jumpCoroutine = StartCoroutine(JumpCoroutine());
    if (OnPlayerDown.HasSubscribers()) OnPlayerDown.Raise(true);
}

// Stops no routine and no tween: a drop in flight finishes, and the routine ends when it next sees
// mouseDown false. Die and a win call this too, so listeners can get OnPlayerDown(false) again
// when the finger really lifts.
void PlayerController::MouseUp() {
    // Letting go after two or more smashes above an obstacle gives the blocked bump. Die and the
    // win clear isEnabled before calling here, which keeps the bump out of both.
    if (isEnabled && destructInARow >= 2) {
        LevelController* lc = levelController.Get();
        if (Platform* next = lc ? lc->NextPlatform() : nullptr) {
            if (CheckPlatformGround(next)) BlockedLandingFeedback(next);
        }
    }
    if (eng::Animator* a = playerAnimator.Get()) a->SetBool(DOWN_PARAMETER, false);
    if (OnPlayerDown.HasSubscribers()) OnPlayerDown.Raise(false);
    mouseDown = false;
}

// Tests a small sphere at the ball's x and z but at the ring's height, so the answer tells what
// lies under the ball before it gets there. A missing ring or ball counts as no obstacle.
bool PlayerController::CheckPlatformGround(const Platform* platform) {
    const eng::Transform* ball = playerTransform.Get();
    if (!platform || !ball) return false;
    const glm::vec3 b = ball->position();
    const glm::vec3 centre(b.x, platform->transform().position().y, b.z);
    // The cached physics world is valid for one engine, so it is looked up again when the
    // component finds itself under another.
    if (physicsEngine_ != &engine()) {
        physics_ = &engine().Get<eng::PhysicsWorld>();
        physicsEngine_ = &engine();
    }
    physics_->OverlapSphere(centre, GROUND_CHECK_RADIUS, hits_);
    for (const eng::Collider* c : hits_)
        if (c->CompareTag(OBSTACLE_TAG)) return true;
    return false;
}

eng::Routine PlayerController::JumpCoroutine() {
    // Ids start at 1, so the initial endedRoutine_ of 0 matches no routine.
    const uint32_t id = ++nextRoutineId_;
    // Each press starts a new streak, but the bar's charge carries over from the last one.
    destructInARow = 0;
    while (endedRoutine_ != id) {
        // Wait for the drop in flight (this routine's or an earlier one's).
        while (movementTween.exists() && !movementTween.IsComplete()) co_await fallWait;
        if (endedRoutine_ == id) break;  // the drop just finished won the level
        if (!mouseDown || !isEnabled) co_return;
        LevelController* lc = levelController.Get();
        Platform* next = lc ? lc->NextPlatform() : nullptr;
        eng::Transform* ball = playerTransform.Get();
        if (!next || !ball) co_return;
        const bool obstacle = CheckPlatformGround(next);
        if (obstacle && !isComboReached) {
            // A streak gets a short grace to let go; a fresh touch dies at once.
            float grace = destructInARow > 0 && projectData ? projectData->playerSafeTime : 0.0f;
            // The ring may be destroyed while the loop waits. The handle then reads null, which
            // Die accepts.
            const eng::Handle<Platform> killer = eng::MakeHandle(next);
            while (true) {
                // Another routine of the same hold may have met this obstacle first: a dead
                // ball does not die again.
                if (!isEnabled) co_return;
                if (grace <= 0.0f) {
                    Die(killer.Get());
                    co_return;
                }
                // This loop ends in death or release and never in a drop. With a grace of 0.05 s
                // and a physics step of 0.02 s, the remainder goes 0.03, 0.01, -0.01, so the ball
                // dies after the third wait.
                grace -= engine().time().fixedDeltaTime();
                if (!mouseDown) co_return;
                co_await fallWait;
            }
        }
        const float fallTime = isComboReached ? FIRE_FALL_TIME : (projectData ? projectData->playerFallTime : 0.05f);
        // The target is the rest height on the row below, taken from the ring rather than from the
        // ball, so errors do not add up over many drops. With a ring at y = 3.0 and an offset of
        // 0.45, the ball goes from 3.45 to 2.95.
        const float targetY = playerOffset + (next->transform().position().y - RING_SPACING);
        dropTarget_ = eng::MakeHandle(next);
        dropRoutine_ = id;
        movementTween = engine()
                            .tweens()
                            .MoveY(*ball, targetY, fallTime)
                            .SetEase(eng::Ease::Linear)
                            .SetLink(gameObject())
                            .OnComplete([this] { SmashStep(); });
    }
}

// Runs when a drop tween completes, whether or not the touch is still held. If the ring has gone
// in the meantime, nothing is scored or smashed.
void PlayerController::SmashStep() {
    Platform* ring = dropTarget_.Get();
    dropTarget_.Reset();
    LevelController* lc = levelController.Get();
    if (!ring || !lc) return;
    eng::Engine& e = engine();

    // The smash vibration is rate-limited on the published ball.
    if (PlayerController* p = instance.Get()) {
        const auto now = static_cast<float>(e.time().time());
        // vibrationTime starts at the lowest float, so the first smash passes. With a cooldown of
        // 0.2 s, a buzz at 1.0 s mutes smashes until 1.2 s.
        if (VibrationAllowed() && audioSettings.shortVibration != 0 && now >= p->vibrationTime + p->vibrationCooldown) {
            e.Get<eng::Vibration>().Vibrate(audioSettings.shortVibration);
            p->vibrationTime = now;
        }
    }

    GameController::SetScore(eng::SaturatingIncrement(GameController::Score()));
    ++destructInARow;
    lc->DestructPlatform(ring);
    OnPlayerDestructPlatform.Raise(ring);

    // Read after DestructPlatform, so the win is judged on the queue as this smash left it.
    if (lc->PlatformsQueueCount() == 0) {
        SetTrail(true);
        SetShown(comboParticleSystem2, false);
        SetShown(comboObject, false);
        GameController::WinGame();
        isEnabled = false;
        MouseUp();
        endedRoutine_ = dropRoutine_;
        return;
    }

    // With a start of 2, the third smash in a row is the first to charge. At 0.05 per smash an
    // empty bar needs about twenty charging smashes to light the fire.
    if (!isComboReached && destructInARow > comboStartColums) {
        eng::UiImage* bar = comboFillbarImage.Get();
        if (!isComboEnabled) {
            SetShown(comboObject, true);
            if (bar) bar->color = COMBO_CHARGE_COLOR;
            isComboEnabled = true;
        }
        comboTimer += comboTimePerDestruct;
        if (comboTimer >= 1.0f) {
            SetTrail(false);
            SetShown(comboParticleSystem2, true);
            isComboReached = true;
            if (bar) {
                bar->color = COMBO_FIRE_COLOR;
                bar->SetFillAmount(1.0f);
            }
        }
    }

    // The touch ended during this drop, so the ring the ball now lands on is checked here; MouseUp
    // ran too early to judge it.
    if (destructInARow >= 2 && !mouseDown) {
        Platform* next = lc->NextPlatform();
        if (next && CheckPlatformGround(next)) BlockedLandingFeedback(next);
    }
}

void PlayerController::Die(Platform* killer) {
    if (killer) killer->ScalePlatform();
    DestructPlayer();
    engine().Get<eng::AudioController>().PlaySound(audioSettings.gameOverClip, 1.0f);
    // Cleared before MouseUp, which would otherwise bump the ring a second time, and before
    // GameOver, so the game flow finds the ball already dead.
    isEnabled = false;
    SetShown(comboObject, false);
    MouseUp();
    GameController::GameOver();
}

void PlayerController::BlockedLandingFeedback(Platform* ring) {
    LongVibration();
    ring->ScalePlatform();
    PlayBounceSound();
}

// Drains the bar when the touch is up, and also during a hold once fire is on; a bar still
// charging under a held touch keeps its level. At 2.5 s of active time a full bar lasts 2.5 s, and
// the warning shows for the last 0.5 s. A dead ball's bar is frozen by the first check.
void PlayerController::Update() {
    if (!isEnabled || !isComboEnabled) return;
    const float drain = engine().time().deltaTime() / comboActiveTime;
    if (!mouseDown) {
        comboTimer -= drain;
    } else if (isComboReached) {
        comboTimer -= drain;
        if (comboTimer <= COMBO_WARNING_LEVEL) SetShown(comboWarningObject, true);
    }
    if (eng::UiImage* bar = comboFillbarImage.Get()) bar->SetFillAmount(comboTimer);
    if (comboTimer <= 0.0f) {
        SetTrail(true);
        SetShown(comboParticleSystem2, false);
        isComboReached = false;
        isComboEnabled = false;
        SetShown(comboObject, false);
        SetShown(comboWarningObject, false);
        // The streak restarts too, so a hold that outlasts the fire must pass comboStartColums
        // again before it charges.
        destructInARow = 0;
    }
}

// Puts the shards back at their rest positions, swaps the ball for the shattered model at the same
// place, then pushes the shards apart. Without a model the ball is still hidden.
void PlayerController::DestructPlayer() {
    for (size_t i = 0; i < destructRigidbodies.size(); ++i) {
        eng::RigidBody* b = destructRigidbodies[i].Get();
        if (!b) continue;
        b->transform().SetLocalPosition(desctructPlayerPositions[i]);
        b->Sleep();  // a shard shown again starts at rest, as a re-enabled body does
        b->gameObject().SetActive(true);
    }
    eng::GameObject* model = playerDestructedModel.Get();
    if (eng::Transform* ball = playerTransform.Get()) {
        ball->gameObject().SetActive(false);
        if (model) model->transform().SetPosition(ball->position());
    }
    if (!model) return;
    model->SetActive(true);
    glm::vec3 centre = model->transform().position();
    // The blast is centred on the z = 0 plane, so a ball at z = -1.2 has its shards thrown further
    // towards negative z.
    centre.z = 0.0f;
    for (const auto& h : destructRigidbodies)
        if (eng::RigidBody* b = h.Get()) b->AddExplosionForce(EXPLOSION_FORCE, centre, EXPLOSION_RADIUS, 0.0f);
}

void PlayerController::Revive() {
    for (const auto& h : destructRigidbodies)
        if (eng::RigidBody* b = h.Get()) b->gameObject().SetActive(false);
    SetShown(playerDestructedModel, false);
    if (eng::Transform* ball = playerTransform.Get()) ball->gameObject().SetActive(true);
    isEnabled = true;
    // Death hid the bar but kept its state: a bar still charging or burning shows again.
    if (isComboEnabled) SetShown(comboObject, true);
    // Comes last, so the game flow resumes with the ball already visible and enabled.
    GameController::Revive();
}

bool PlayerController::VibrationAllowed() const { return engine().gameSettings().vibration(); }

void PlayerController::LongVibration() {
    if (VibrationAllowed() && audioSettings.longVibration != 0)
        engine().Get<eng::Vibration>().Vibrate(audioSettings.longVibration);
}

const eng::AudioSettings& PlayerController::Clips() {
    static const eng::AudioSettings kDefaults;
    const PlayerController* p = instance.Get();
    return p ? p->audioSettings : kDefaults;
}

void PlayerController::PlayDestructSound(float pitch) {
    // Maps 0 to the highest pitch and 1 to the lowest: 0.25 gives 2 - 0.25 = 1.75.
    eng::Engine::Current().Get<eng::AudioController>().PlaySound(Clips().destructClip, 1.0f,
                                                                 PITCH_MAX + (PITCH_MIN - PITCH_MAX) * pitch);
}

void PlayerController::PlayBounceSound() {
    eng::Engine::Current().Get<eng::AudioController>().PlaySound(Clips().bounceClip, 1.0f);
}

// The normal trail and the fire effect replace each other: callers stop the trail when fire starts
// and play it again when fire or the level ends.
void PlayerController::SetTrail(bool playing) {
    eng::ParticleEffect* trail = playerTrailParticleSystem.Get();
    if (!trail) return;
    if (playing)
        trail->Play();
    else
        trail->Stop();
}

// An unset or expired handle is skipped, so callers need not test their scene references.
void PlayerController::SetShown(const eng::Handle<eng::GameObject>& h, bool on) {
    if (eng::GameObject* o = h.Get()) o->SetActive(on);
}
