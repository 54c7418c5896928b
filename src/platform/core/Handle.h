#pragma once
// Weak references to scene objects and components. A handle resolves to null once its
// target has been destroyed (from the moment Destroy is called), so late answers,
// delayed calls and tween completions can check before they touch anything.
#include <memory>
#include <type_traits>

#include "platform/core/RecyclingAllocator.h"

namespace eng {

struct LifeToken {
    bool alive = true;
};

// A live token for a new object or component. Tokens are made and dropped by the thousand
// at every scene load: their blocks are recycled. A token outlives its object for as long as
// a handle holds it, so a handle of a destroyed object stays null even when the object's
// memory already holds another one.
inline std::shared_ptr<LifeToken> NewLifeToken() {
    return std::allocate_shared<LifeToken>(RecyclingAllocator<LifeToken>{});
}

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* target, std::shared_ptr<const LifeToken> life) : ptr_(target), life_(std::move(life)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : ptr_(other.ptr_), life_(other.life_) {}  // NOLINT: upcast

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // Identity comparison (also for dead handles). The life token takes part: freed memory
    // is reused at once (recycled blocks), so a dead handle's address may already be a new
    // object's.
    bool Is(const T* p) const { return p != nullptr && ptr_ == p && life_ == p->Life(); }
    bool operator==(const Handle& o) const { return ptr_ == o.ptr_ && life_ == o.life_; }

private:
    template <class U>
    friend class Handle;
    T* ptr_ = nullptr;
    std::shared_ptr<const LifeToken> life_;
};

// Every GameObject and Component exposes Life(); this builds a typed handle from either.
template <class T>
Handle<T> MakeHandle(T* target) {
    if (!target) return {};
    return Handle<T>(target, target->Life());
}

}  // namespace eng
