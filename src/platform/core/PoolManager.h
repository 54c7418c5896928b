#pragma once
// Named object pools of template clones. Spawn hands out an inactive clone (growing the
// pool by `growth` clones when none is free); returning an object is deactivating it.
// Pools whose template has been destroyed (its scene unloaded) are dropped on next use.
//
// A pool made with keepAcrossLoads keeps its clones when the scene unloads: the scene
// manager hands them back before it destroys the scene (deactivated in the order their
// parent lists them, as the unload's walk would; each given new life tokens, so every
// handle, tween, routine and delayed call of the old scene sees them gone, and shelved out
// of the scene: see Engine::Shelve). The pool of that name, made again on a template of the
// same name and shape, takes them in their order wherever it would make a clone (at its
// making and as it grows), each reset to what a fresh clone of the new template would be
// and put back where that clone would stand. A level restart then makes and frees no ring
// once the pool has grown for the ring's shape.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Handle.h"

namespace eng {

class Engine;
class GameObject;
class Transform;

class PoolManager {
public:
    explicit PoolManager(Engine& e) : engine_(&e) {}
    // Replaces a pool of the same name. Clones are created inactive under `parent`.
    void CreatePool(std::string name, GameObject& templ, int initialSize, int growth, Transform* parent = nullptr,
                    bool keepAcrossLoads = false);
    bool HasPool(std::string_view name);
    // Activates and returns a free clone, placed at the given world pose; null for an
    // unknown pool.
    GameObject* Spawn(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent = nullptr);
    GameObject* Spawn(std::string_view name);
    void Despawn(GameObject& object);  // deactivates
    size_t Size(std::string_view name);
    size_t FreeCount(std::string_view name);

    // The scene manager, before a scene unload: the clones of every kept pool go back.
    void TakeBackKeptClones();
    // Off: keepAcrossLoads is ignored and every pool makes fresh clones (tests compare both).
    void SetKeepClonesAcrossLoads(bool on) { keepAllowed_ = on; }
    // Clones waiting for their pool's next making, over all kept pools.
    size_t keptCloneCount() const;
    // Clones a pool of this name made from its templates since the start (tests, benchmarks).
    uint64_t clonesMade(std::string_view name) const;

private:
    struct Pool {
        std::string name;
        Handle<GameObject> templ;
        Transform* parent = nullptr;
        Handle<GameObject> parentHandle;
        int growth = 1;
        bool keep = false;
        uint64_t clonesMade = 0;  // over every making of this name
        std::vector<Handle<GameObject>> items;
    };
    // Clones taken back from a kept pool, in pool order, by pool and template name; those
    // before `next` have gone back to their pool.
    struct Kept {
        std::string pool, templName;
        std::vector<Handle<GameObject>> items;
        size_t next = 0;
    };
    Pool* FindPool(std::string_view name);
    void Grow(Pool& p, int count);
    // The next kept clone for the pool, reset and back in the scene; null when none is left.
    GameObject* TakeKept(Pool& p, const GameObject& templ);
    void TakeBack(Pool& p);
    Kept& KeptFor(std::string_view pool, std::string_view templName);
    // Resets a clone (taken back) and its subtree to what Instantiate of `original` gives,
    // before its callbacks; false when the shapes differ or a component cannot be reset.
    static bool ResetClone(GameObject& clone, const GameObject& original, bool isRoot);
    static bool SameShape(const GameObject& clone, const GameObject& original);
    static void RenewLives(GameObject& o);

    Engine* engine_;
    std::vector<Pool> pools_;
    std::vector<Kept> kept_;
    std::vector<GameObject*> scratch_, adoptScratch_;
    std::vector<Handle<GameObject>> handleScratch_;
    bool keepAllowed_ = true;
};

}  // namespace eng
