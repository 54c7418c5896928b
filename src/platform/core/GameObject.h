#pragma once
// A named scene object with a tag, an active flag, a transform node and components.
// Objects are created and destroyed through the Engine; destruction marks the object
// (handles resolve to null at once) and frees it at the end of the frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Message.h"
#include "platform/core/RecycledMemory.h"
#include "platform/core/RecyclingAllocator.h"
#include "platform/core/Transform.h"

namespace eng {

class Component;
class Engine;
template <class T>
constexpr uint8_t CallbackMaskOf();

// dynamic_cast<T*>(c) for a component, with the answer remembered per dynamic type: a scan
// of an object's components for one kind (GetComponent, the UI's draw list) then costs a
// table read per component instead of a walk of the type hierarchy. A component is never
// an ambiguous base, so a type that is a T converts by static_cast where T derives from the
// component base; other targets (interfaces) still take dynamic_cast when the answer is yes.
template <class T, class C>
T* ComponentCast(C* c) {
    using Base = std::remove_cv_t<C>;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Base>) {
        return c;
    } else {
        if (!c) return nullptr;
        struct Entry {
            const std::type_info* type;
            bool is;
        };
        thread_local Entry cache[64] = {};
        const std::type_info* dyn = &typeid(*c);
        Entry& e = cache[(reinterpret_cast<uintptr_t>(dyn) >> 4) & 63];
        if (e.type != dyn) {
            e.type = dyn;
            e.is = dynamic_cast<T*>(c) != nullptr;
        }
        if (!e.is) return nullptr;
        if constexpr (std::is_base_of_v<Base, std::remove_cv_t<T>>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
}

// An object's components in the order they were added.
using ComponentList = std::vector<std::unique_ptr<Component>, RecyclingAllocator<std::unique_ptr<Component>>>;

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    GameObject(Engine& engine, std::string_view name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A scene load frees and makes hundreds of objects: their memory is recycled.
    static void* operator new(std::size_t bytes) { return RecycledMemory::Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { RecycledMemory::Release(p, bytes); }

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    bool destroyed() const { return destroyed_; }
    bool keptAcrossLoads() const { return keep_; }
    // Made on first request, as a component's (see Component::Life).
    std::shared_ptr<const LifeToken> Life() const {
        if (!life_) {
            life_ = NewLifeToken();
            life_->alive = !destroyed_;
        }
        return life_;
    }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        SetMaskOf(raw, CallbackMaskOf<T>());
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsRemoved(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (auto* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children()) ch->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    const ComponentList& components() const { return components_; }

    // Delivers to the first component of this object that handles the method.
    bool SendMessage(std::string_view method, const MessageArg& arg = {});
    // Delivers to this object and then each parent, to the first that handles it.
    bool SendMessageUpwards(std::string_view method, const MessageArg& arg = {});

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class PoolManager;
    void Attach(std::unique_ptr<Component> c);
    static void SetMaskOf(Component* c, uint8_t mask);
    bool IsRemoved(const Component* c) const;
    void OnParentChanged();
    void RefreshActive(bool parentActive);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    ComponentList components_;
    mutable std::shared_ptr<LifeToken> life_;  // null until Life() is first asked for
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool keep_ = false;
    bool awoken_ = false;
    bool shelved_ = false;  // see Engine::Shelve
    size_t shelfSlot_ = 0;  // its place among the shelved objects
    uint64_t order_ = 0;
};

// The clones of a template's objects, by the template object. A flat list in the order the
// copy was made (a template has a handful of objects); lookups start where the last one
// ended, as remaps tend to ask in that same order. The engine reuses one per nesting level.
class CloneMap {
public:
    // Each template object is added once, as its copy is made.
    void Add(const GameObject* original, GameObject* clone) { entries_.emplace_back(original, clone); }
    GameObject* Find(const GameObject* original) const {
        const size_t n = entries_.size();
        for (size_t k = 0, i = cursor_; k < n; ++k, i = (i + 1 == n ? 0 : i + 1))
            if (entries_[i].first == original) {
                cursor_ = i + 1 == n ? 0 : i + 1;
                return entries_[i].second;
            }
        return nullptr;
    }
    template <class T>
    T* MapComponent(const T* original) const;
    void Clear() {
        entries_.clear();
        cursor_ = 0;
    }

private:
    std::vector<std::pair<const GameObject*, GameObject*>> entries_;
    mutable size_t cursor_ = 0;
};

}  // namespace eng
