#pragma once
// Keeps the tower's ring templates across loads of the game scene: every load would build
// the same templates from the same level types again. A template left as it was built (never
// activated, no node moved, the same mesh and collider shape) is taken out of the scene at
// the unload, as the unload would leave it for everyone else (see Engine::ShelveAsUnloaded),
// and the next build of the same type takes it back where it would create a fresh one: its
// objects and components join the scene in the same order a fresh build gives, under the
// same parent, with the new build's material. One per engine (engine.Get<RingTemplateShelf>()).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"
#include "platform/physics/Collider.h"

namespace eng {
class Engine;
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace eng

class LevelPlatformType;

class RingTemplateShelf {
public:
    explicit RingTemplateShelf(eng::Engine& e);

    // Off: every build makes its templates anew and nothing more is kept (tests compare both).
    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // A kept template of exactly this type, back in the scene as the last child of `parent`,
    // its parts drawn with `material`; null when none is kept.
    eng::GameObject* Take(const LevelPlatformType& type, eng::Transform& parent,
                          const std::shared_ptr<eng::Material>& material);
    // A template this build made or took, to keep at the next unload if it is left as it is now.
    void Remember(eng::GameObject& ring, const LevelPlatformType& type);

    size_t keptCount() const;
    // Templates builds took back instead of making them (tests, benchmarks).
    uint64_t takenCount() const { return taken_; }

private:
    struct Key {
        std::string name;
        int32_t elements = 0;
        float inner = 0, outer = 0, thickness = 0;
        bool operator==(const Key&) const = default;
    };
    struct Part {
        uint64_t stamp = 0;
        const eng::Mesh* mesh = nullptr;
        eng::RingSegmentShape shape;
        glm::vec3 center{0.0f};
    };
    struct Entry {
        Key key;
        eng::Handle<eng::GameObject> ring;
        uint64_t stamp = 0;
        std::vector<Part> parts;
    };
    static Key KeyOf(const LevelPlatformType& type);
    // The template is as Remember saw it, never activated, and nothing was added to it.
    static bool Unchanged(const Entry& entry, const eng::GameObject& ring);
    void OnUnload();

    eng::Engine* engine_;
    bool enabled_ = true;
    uint64_t taken_ = 0;
    std::vector<Entry> built_;  // this scene's templates
    std::vector<Entry> kept_;   // out of the scene, waiting for the next build
};
