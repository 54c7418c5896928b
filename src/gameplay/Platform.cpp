#include "gameplay/Platform.h"

#include <atomic>
#include <cstring>
#include <typeinfo>

#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/base/MathUtil.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/physics/Collider.h"

namespace {

// Equal to the bit (a -0 is not a 0: the bot's angles read the sign).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

Platform::Platform(const Platform& other) : eng::Cloneable<Platform>(other), platformParts(other.platformParts) {}

void Platform::RemapAfterClone(const eng::CloneMap& map) {
    for (eng::Transform*& part : platformParts) {
        eng::GameObject* clone = part ? map.Find(&part->gameObject()) : nullptr;
        part = clone ? &clone->transform() : nullptr;
    }
}

bool Platform::ResetAsCloneOf(const eng::Component& original) {
    // The part list stays: it names this ring's own segments, as a clone's remapped list would.
    if (typeid(original) != typeid(*this)) return false;
    const auto* o = static_cast<const Platform*>(&original);
    if (o->platformParts.size() != platformParts.size()) return false;
    platformIndex = 0;
    platformColliders.clear();
    platformRenderer.clear();
    defaultPositions.clear();
    defaultRotations.clear();
    materialPropertyBlock.Clear();
    pitchValue = 0.0f;
    isInitted = false;
    breakTweens_.clear();  // their rings' lives ended: the tween manager drops them
    initialized_ = false;
    layoutSerial_ = 0;
    return true;
}

void Platform::Awake() {
    if (!initialized_) InitializeComponent();
}

void Platform::InitializeComponent() {
    const size_t n = platformParts.size();
    platformColliders.assign(n, nullptr);
    platformRenderer.assign(n, nullptr);
    defaultPositions.assign(n, glm::vec3(0.0f));
    defaultRotations.assign(n, glm::quat(1, 0, 0, 0));
    for (size_t i = 0; i < n; ++i) {
        eng::Transform* part = platformParts[i];
        if (!part) continue;
        // GetComponent of each kind (the first live one), both found in one walk of the list.
        eng::Collider* collider = nullptr;
        eng::MeshRenderer* renderer = nullptr;
        for (const auto& c : part->gameObject().components()) {
            if (c->destroyed()) continue;
            if (!collider) collider = eng::ComponentCast<eng::Collider>(c.get());
            if (!renderer) renderer = eng::ComponentCast<eng::MeshRenderer>(c.get());
            if (collider && renderer) break;
        }
        platformColliders[i] = collider;
        platformRenderer[i] = renderer;
        defaultPositions[i] = part->localPosition();
        defaultRotations[i] = part->localRotation();
    }
    materialPropertyBlock.Clear();
    breakTweens_.clear();
    breakTweens_.reserve(3 * n);
    initialized_ = true;
}

void Platform::Init(int32_t index, std::span<const uint8_t> elements, const glm::vec4& platformColor, float pitch,
                    const std::shared_ptr<eng::Material>& defaultMaterial,
                    const std::shared_ptr<eng::Material>& obstacleMaterial) {
    if (!initialized_) InitializeComponent();
    if (isInitted) ResetPositions();
    platformIndex = index;
    pitchValue = pitch;
    // A row longer than the part list is refused when the levels load; never index past it.
    const size_t count = std::min(elements.size(), platformParts.size());
    // The material tells an obstacle (the bot looks at it as a player does); the tint of a
    // normal segment is only seen, so it is left out while visual work is skipped.
    const bool tinted = !engine().tweens().skipVisual();
    for (size_t i = 0; i < count; ++i) {
        eng::Transform* part = platformParts[i];
        if (!part) continue;
        eng::MeshRenderer* r = platformRenderer[i];
        if (elements[i] == 1) {
            if (r) {
                if (r->HasPropertyBlock()) r->ClearPropertyBlock();
                // A reused ring mostly keeps its materials too: no count taken and dropped.
                if (r->sharedMaterial != obstacleMaterial) r->sharedMaterial = obstacleMaterial;
            }
            // A reused ring mostly keeps its tags: a new string only for a change.
            if (!part->gameObject().CompareTag(OBSTACLE_TAG)) part->gameObject().SetTag(OBSTACLE_TAG);
        } else if (elements[i] == 0) {
            if (r) {
                if (r->sharedMaterial != defaultMaterial) r->sharedMaterial = defaultMaterial;
                if (tinted) {
                    r->GetPropertyBlock(materialPropertyBlock);
                    materialPropertyBlock.SetColor(eng::MaterialPropertyBlock::kColor, platformColor);
                    r->SetPropertyBlock(materialPropertyBlock);
                }
            }
            if (!part->gameObject().CompareTag(UNTAGGED)) part->gameObject().SetTag(UNTAGGED);
        }
    }
    isInitted = true;
    static std::atomic<uint64_t> serials{0};
    layoutSerial_ = ++serials;
}

void Platform::ScalePlatform() {
    eng::TweenManager& tweens = engine().tweens();
    tweens.Scale(transform(), SCALE_POSITION, SCALE_TIME).SetEase(eng::Ease::InBack).OnComplete([this] {
        engine().tweens().Scale(transform(), glm::vec3(1.0f), SCALE_TIME).SetEase(eng::Ease::Linear);
    });
}

void Platform::DestructObject() {
    PlayerController::PlayDestructSound(pitchValue);
    for (eng::Collider* c : platformColliders)
        if (c) c->SetEnabled(false);
    eng::Engine& e = engine();
    eng::TweenManager& tweens = e.tweens();
    eng::Random& random = e.random();
    KillBreakTweens();
    // Where the pieces fly only shows on screen. Headless, each piece's tweens are stand-ins
    // that move nothing but take the same slots and complete on the same steps (the first
    // landing sends the ring back to the pool), and the random draws are made as ever.
    if (tweens.skipVisual()) {
        breakWaits_ = tweens.BeginWaitGroup(gameObject(), [this] { gameObject().SetActive(false); });
        size_t pieces = 0;
        for (const eng::Transform* part : platformParts) {
            if (!part) continue;
            ++pieces;
            random.Range(-2, 2);
            for (int k = 0; k < 3; ++k) random.Range(-40, 40);
        }
        // Each piece's moves in x and y, then its tumble, as the tweens below are made.
        if (breakWaitList_.size() != 3 * pieces) {
            breakWaitList_.clear();
            for (size_t k = 0; k < pieces; ++k)
                breakWaitList_.insert(
                    breakWaitList_.end(),
                    {{DESTRUCT_MOVE_TIME, true}, {DESTRUCT_MOVE_TIME, false}, {DESTRUCT_ROTATE_TIME, false}});
        }
        tweens.AddWaits(breakWaits_, breakWaitList_);
        return;
    }
    const glm::vec3 ringPos = transform().position();
    for (eng::Transform* part : platformParts) {
        if (!part) continue;
        const glm::vec3 partPos = part->position();
        const float side = (ringPos.x - partPos.x) >= 0 ? -10.0f : 10.0f;
        const glm::vec3 target = ringPos + glm::vec3(side, 10.0f, 0.0f);
        const auto r = static_cast<float>(random.Range(-2, 2));
        // The pieces fly off with their colliders disabled, and a reuse puts them back: no
        // rule reads where they are, so their moves are visual only.
        breakTweens_.push_back(tweens.MoveX(*part, target.x + r, DESTRUCT_MOVE_TIME)
                                   .SetEase(eng::Ease::Linear)
                                   .SetLink(gameObject())
                                   .SetVisualOnly()
                                   // The first segment to land sends the ring back to the pool.
                                   .OnComplete([this] { gameObject().SetActive(false); }));
        breakTweens_.push_back(tweens.MoveY(*part, target.y, DESTRUCT_MOVE_TIME)
                                   .SetEase(eng::Ease::Linear)
                                   .SetLink(gameObject())
                                   .SetVisualOnly());
        const glm::vec3 tumble(static_cast<float>(random.Range(-40, 40)), static_cast<float>(random.Range(-40, 40)),
                               static_cast<float>(random.Range(-40, 40)));
        breakTweens_.push_back(
            tweens.LocalRotate(*part, eng::QuatFromEuler(part->eulerAngles() + tumble), DESTRUCT_ROTATE_TIME)
                .SetEase(eng::Ease::Linear)
                .SetLink(gameObject())
                .SetVisualOnly());
    }
}

void Platform::KillBreakTweens() {
    for (eng::TweenHandle& h : breakTweens_) h.Kill();
    breakTweens_.clear();
    if (breakWaits_.generation != 0) engine().tweens().KillGroup(breakWaits_);
    breakWaits_ = {};
}

void Platform::ResetPositions() {
    // A tween of the last break-apart may still be running (a ring sent back to the pool
    // by its first landed segment and taken again in the same step); it must not move
    // the segments after they are put back.
    KillBreakTweens();
    for (size_t i = 0; i < platformParts.size(); ++i) {
        eng::Transform* part = platformParts[i];
        if (!part) continue;
        // A segment that never moved (headless its flight is not played) is left as it is:
        // setting the same bits again would only make its collider be placed anew.
        if (!SameBits(part->localPosition(), defaultPositions[i])) part->SetLocalPosition(defaultPositions[i]);
        if (!SameBits(part->localRotation(), glm::normalize(defaultRotations[i])))
            part->SetLocalRotation(defaultRotations[i]);
        if (platformColliders[i]) platformColliders[i]->SetEnabled(true);
    }
}
