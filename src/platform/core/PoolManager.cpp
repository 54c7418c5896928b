#include "platform/core/PoolManager.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace eng {

namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void PoolManager::CreatePool(std::string name, GameObject& templ, int initialSize, int growth, Transform* parent,
                             bool keepAcrossLoads) {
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
    p.keep = keepAcrossLoads && keepAllowed_;
    p.items.clear();
    Grow(p, std::max(0, initialSize));
}

// ------------------------------------------------------------------ clones kept across loads

uint64_t PoolManager::clonesMade(std::string_view name) const {
    for (const Pool& p : pools_)
        if (p.name == name) return p.clonesMade;
    return 0;
}

size_t PoolManager::keptCloneCount() const {
    size_t n = 0;
    for (const Kept& k : kept_)
        for (size_t i = k.next; i < k.items.size(); ++i)
            if (k.items[i].Get()) ++n;
    return n;
}

void PoolManager::TakeBackKeptClones() {
    for (Pool& p : pools_) {
        GameObject* t = p.templ.Get();
        if (!p.keep || !t) continue;
        // A template that outlives the unload keeps its pool as it is.
        const Transform* top = &t->transform();
        while (top->parent()) top = top->parent();
        if (top->gameObject().keptAcrossLoads()) continue;
        TakeBack(p);
    }
}

void PoolManager::TakeBack(Pool& p) {
    Kept& k = KeptFor(p.name, p.templ.Get()->name());
    // The clones as plain pointers: the pool's handles let go of their lives first.
    std::vector<GameObject*>& items = scratch_;
    items.clear();
    for (const auto& h : p.items)
        if (GameObject* o = h.Get()) items.push_back(o);
    p.items.clear();
    auto isItem = [&items](const GameObject* o) { return std::find(items.begin(), items.end(), o) != items.end(); };
    // The unload deactivates a parent's children in their order: their colliders leave the
    // world (and its records are freed) in that order here too.
    for (GameObject* o : items) {
        if (!o->activeSelf()) continue;
        Transform* parent = o->transform().parent();
        if (!parent) {
            o->SetActive(false);
            continue;
        }
        for (size_t i = 0; i < parent->childCount(); ++i) {
            GameObject& child = parent->GetChild(i)->gameObject();
            if (child.activeSelf() && isItem(&child)) child.SetActive(false);
        }
    }
    // The pool's order next time: its clones as they stand, then those it did not take.
    std::vector<Handle<GameObject>>& order = handleScratch_;
    order.clear();
    for (GameObject* o : items) {
        if (o->transform().parent()) o->transform().SetParent(nullptr, false);
        RenewLives(*o);
        order.push_back(MakeHandle(o));
    }
    for (size_t i = k.next; i < k.items.size(); ++i) order.push_back(std::move(k.items[i]));
    k.items.swap(order);
    k.next = 0;
    order.clear();
    engine_->Shelve(items);  // out of the scene: the unload and every lookup pass them by
    items.clear();
}

PoolManager::Kept& PoolManager::KeptFor(std::string_view pool, std::string_view templName) {
    for (Kept& k : kept_)
        if (k.pool == pool && k.templName == templName) return k;
    kept_.emplace_back();
    kept_.back().pool = std::string(pool);
    kept_.back().templName = std::string(templName);
    return kept_.back();
}

void PoolManager::RenewLives(GameObject& o) {
    // What destruction tells the rest of the scene: handles to it read null, its tweens,
    // routines and delayed calls end. A life no one else holds has no one to tell.
    auto renew = [](std::shared_ptr<LifeToken>& life) {
        if (life.use_count() <= 1) return;  // none made yet, or no one else holds it
        life->alive = false;
        life = NewLifeToken();
    };
    renew(o.life_);
    for (const auto& c : o.components_) {
        c->StopRoutines();
        renew(c->life_);
    }
    for (Transform* ch : o.transform().children()) RenewLives(ch->gameObject());
}

GameObject* PoolManager::TakeKept(Pool& p, const GameObject& templ) {
    Kept* k = nullptr;
    for (Kept& c : kept_)
        if (c.pool == p.name && c.templName == templ.name()) k = &c;
    if (!k) return nullptr;
    while (k->next < k->items.size()) {
        GameObject* o = k->items[k->next].Get();
        k->items[k->next++] = {};
        if (!o) continue;
        const bool reset = SameShape(*o, templ) && ResetClone(*o, templ, true);
        // Back in the scene where a fresh clone would stand: last.
        adoptScratch_.assign(1, o);
        engine_->Unshelve(adoptScratch_);
        if (!reset) {
            engine_->Destroy(o);  // a fresh clone takes its place
            continue;
        }
        return o;
    }
    k->items.clear();
    k->next = 0;
    return nullptr;
}

bool PoolManager::SameShape(const GameObject& clone, const GameObject& original) {
    // As Instantiate copies: the components and children not destroyed.
    size_t ci = 0;
    for (const auto& c : original.components_) {
        if (c->destroyed_) continue;
        while (ci < clone.components_.size() && clone.components_[ci]->destroyed_) ++ci;
        if (ci == clone.components_.size()) return false;
        const Component& mine = *clone.components_[ci++];
        const Component& theirs = *c;
        if (typeid(mine) != typeid(theirs)) return false;
    }
    while (ci < clone.components_.size() && clone.components_[ci]->destroyed_) ++ci;
    if (ci != clone.components_.size()) return false;
    const auto& kids = clone.transform().children();
    size_t k = 0;
    for (const Transform* ch : original.transform().children()) {
        if (ch->gameObject().destroyed()) continue;
        if (k == kids.size() || !SameShape(kids[k]->gameObject(), ch->gameObject())) return false;
        ++k;
    }
    return k == kids.size();
}

bool PoolManager::ResetClone(GameObject& clone, const GameObject& original, bool isRoot) {
    if (clone.name_ != original.name_) clone.name_ = original.name_;
    if (clone.tag_ != original.tag_) clone.tag_ = original.tag_;
    // A node left where the template has it is not touched: setting the same bits again
    // would only drop its cached matrices.
    Transform& t = clone.transform();
    const Transform& ot = original.transform();
    if (!SameBits(t.localPosition(), ot.localPosition())) t.SetLocalPosition(ot.localPosition());
    const glm::quat rotation = glm::normalize(ot.localRotation());  // as SetLocalRotation stores it
    if (!SameBits(t.localRotation(), rotation)) t.SetLocalRotation(ot.localRotation());
    if (!SameBits(t.localScale(), ot.localScale())) t.SetLocalScale(ot.localScale());
    // The root is inactive, so these changes run no callback.
    const bool active = isRoot ? false : original.activeSelf();
    if (clone.activeSelf() != active) clone.SetActive(active);
    size_t ci = 0;
    for (const auto& oc : original.components_) {
        if (oc->destroyed_) continue;
        while (clone.components_[ci]->destroyed_) ++ci;
        Component& c = *clone.components_[ci++];
        if (!c.ResetAsCloneOf(*oc)) return false;
        c.enabled_ = oc->enabled_;
        c.callbackMask_ = oc->callbackMask_;
        c.awoken_ = false;
        c.started_ = false;
        c.enabledCalled_ = false;
        c.RefreshStepReady();
    }
    const auto& kids = t.children();
    size_t k = 0;
    for (const Transform* ch : ot.children()) {
        if (ch->gameObject().destroyed()) continue;
        if (!ResetClone(kids[k++]->gameObject(), ch->gameObject(), false)) return false;
    }
    return true;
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
        // A kept clone of the last scene first, taken as a fresh one would be made.
        GameObject* clone = p.keep ? TakeKept(p, *t) : nullptr;
        if (clone) {
            if (parent) clone->transform().SetParent(parent, false);
        } else {
            clone = engine_->Instantiate(*t, parent);
            ++p.clonesMade;
            clone->SetActive(false);
        }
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
    // A null parent leaves the clone where it is, possibly under the parent of an earlier spawn.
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
    // Dead handles may stay in the list until a Spawn finds no free clone, so only live ones are
    // counted.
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
