#pragma once
// Named object pools of template clones. Spawn hands out an inactive clone (growing the
// pool by `growth` clones when none is free); returning an object is deactivating it.
// Pools whose template has been destroyed (its scene unloaded) are dropped on next use.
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
    void CreatePool(std::string name, GameObject& templ, int initialSize, int growth, Transform* parent = nullptr);
    bool HasPool(std::string_view name);
    // Activates and returns a free clone, placed at the given world pose; null for an
    // unknown pool.
    GameObject* Spawn(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent = nullptr);
    GameObject* Spawn(std::string_view name);
    void Despawn(GameObject& object);  // deactivates
    size_t Size(std::string_view name);
    size_t FreeCount(std::string_view name);

private:
    struct Pool {
        std::string name;
        Handle<GameObject> templ;
        Transform* parent = nullptr;
        Handle<GameObject> parentHandle;
        int growth = 1;
        std::vector<Handle<GameObject>> items;
    };
    Pool* FindPool(std::string_view name);
    void Grow(Pool& p, int count);

    Engine* engine_;
    std::vector<Pool> pools_;
};

}  // namespace eng
