#include "platform/core/PoolManager.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace eng {

void PoolManager::CreatePool(std::string name, GameObject& templ, int initialSize, int growth, Transform* parent) {
    // A pool of the same name is replaced in its place: every scene load makes its pools
    // again, and the list of clones keeps its room.
    auto it = std::find_if(pools_.begin(), pools_.end(), [&](const Pool& p) { return p.name == name; });
    if (it == pools_.end()) {
        pools_.emplace_back();
        it = pools_.end() - 1;
        it->name = std::move(name);
    }
    Pool& p = *it;
    p.templ = MakeHandle(&templ);
    p.parent = parent;
    p.parentHandle = parent ? MakeHandle(&parent->gameObject()) : Handle<GameObject>{};
    p.growth = std::max(1, growth);
    p.items.clear();
    Grow(p, std::max(0, initialSize));
}

PoolManager::Pool* PoolManager::FindPool(std::string_view name) {
    for (auto& p : pools_) {
        if (p.name != name) continue;
        if (!p.templ.Get()) {  // its scene is gone: the entry waits, empty, for the pool's next making
            p.items.clear();
            return nullptr;
        }
        return &p;
    }
    return nullptr;
}

bool PoolManager::HasPool(std::string_view name) { return FindPool(name) != nullptr; }

void PoolManager::Grow(Pool& p, int count) {
    GameObject* t = p.templ.Get();
    if (!t) return;
    Transform* parent = p.parentHandle.Get() ? p.parent : nullptr;
    for (int i = 0; i < count; ++i) {
        GameObject* clone = engine_->Instantiate(*t, parent);
        clone->SetActive(false);
        p.items.push_back(MakeHandle(clone));
    }
}

GameObject* PoolManager::Spawn(std::string_view name) {
    Pool* p = FindPool(name);
    if (!p) return nullptr;
    GameObject* found = nullptr;
    for (auto& h : p->items) {
        GameObject* o = h.Get();
        if (o && !o->activeSelf()) {
            found = o;
            break;
        }
    }
    if (!found) {
        // Drop handles of clones destroyed elsewhere, then grow.
        p->items.erase(
            std::remove_if(p->items.begin(), p->items.end(), [](const Handle<GameObject>& h) { return !h.Get(); }),
            p->items.end());
        const size_t before = p->items.size();
        Grow(*p, p->growth);
        if (p->items.size() == before) return nullptr;
        found = p->items[before].Get();
    }
    found->SetActive(true);
    return found;
}

GameObject* PoolManager::Spawn(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    Pool* p = FindPool(name);
    if (!p) return nullptr;
    // Place before activation so OnEnable sees the final pose.
    GameObject* found = nullptr;
    for (auto& h : p->items) {
        GameObject* o = h.Get();
        if (o && !o->activeSelf()) {
            found = o;
            break;
        }
    }
    if (!found) {
        found = Spawn(name);
        if (!found) return nullptr;
        found->SetActive(false);
    }
    if (parent && found->transform().parent() != parent) found->transform().SetParent(parent, false);
    found->transform().SetPosition(position);
    found->transform().SetRotation(rotation);
    found->SetActive(true);
    return found;
}

void PoolManager::Despawn(GameObject& object) { object.SetActive(false); }

size_t PoolManager::Size(std::string_view name) {
    Pool* p = FindPool(name);
    if (!p) return 0;
    return static_cast<size_t>(std::count_if(p->items.begin(), p->items.end(), [](const auto& h) { return h.Get(); }));
}

size_t PoolManager::FreeCount(std::string_view name) {
    Pool* p = FindPool(name);
    if (!p) return 0;
    return static_cast<size_t>(std::count_if(p->items.begin(), p->items.end(), [](const auto& h) {
        auto* o = h.Get();
        return o && !o->activeSelf();
    }));
}

}  // namespace eng
