/*
 * Keeps components in step with whether their object is effectively active, and passes messages to
 * them. SetActive and OnParentChanged both go through RefreshActive, which acts only when the
 * effective state flips and then recurses into the child transforms. Attach does the same start-up
 * for a single new component. The awoken_ and enabledCalled_ flags are shared by both paths, so
 * neither repeats a callback the other has made.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::GameObject(Engine& engine, std::string_view name) : engine_(&engine), name_(name), transform_(*this) {}

GameObject::~GameObject() {
    // Handles share this token and may outlive the object; life_ is null if none was ever
    // requested.
    if (life_) life_->alive = false;
}

void GameObject::SetMaskOf(Component* c, uint8_t mask) { c->SetCallbackMask(mask); }

bool GameObject::IsRemoved(const Component* c) const { return c->destroyed_; }

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    // Most objects carry one to four components: one block for the list instead of three.
    if (components_.capacity() == 0) components_.reserve(4);
    components_.push_back(std::move(c));
    engine_->RegisterComponent(raw);
    // On an inactive object Awake waits for the first activation, in RefreshActive.
    if (activeInHierarchy_ && !destroyed_) {
        raw->awoken_ = true;
        raw->Awake();
        // Awake can disable or destroy the component or switch the object, so everything is read
        // again.
        if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_ && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            raw->OnEnable();
        }
    }
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    const Transform* p = transform_.parent();
    // A root counts as having an active parent.
    RefreshActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void GameObject::OnParentChanged() {
    const Transform* p = transform_.parent();
    RefreshActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    // Set before any callback, so a component added from one is started by Attach itself.
    activeInHierarchy_ = now;
    // Callbacks may add components or children: walk by index over a snapshot count.
    const size_t n = components_.size();
    if (now) {
        for (size_t i = 0; i < n && activeInHierarchy_; ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_ && !c->destroyed_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            Component* c = components_[i].get();
            c->StopRoutines();  // routines of an inactive object stop
            if (c->enabledCalled_ && !c->destroyed_) {
                // Cleared first, so a nested switch can't call OnDisable twice.
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
    }
    if (now) engine_->OnObjectActivated(*this);
    const size_t kids = transform_.childCount();
    // Callbacks may detach children, so the count is read again; children beyond the first count
    // are not visited.
    for (size_t i = 0; i < kids && i < transform_.childCount(); ++i)
        transform_.GetChild(i)->gameObject().RefreshActive(activeInHierarchy_);
}

bool GameObject::SendMessage(std::string_view method, const MessageArg& arg) {
    if (destroyed_) return false;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].get();
        if (!c->destroyed_ && c->ReceiveMessage(method, arg)) return true;
    }
    return false;
}

bool GameObject::SendMessageUpwards(std::string_view method, const MessageArg& arg) {
    // An inactive object is passed over, but the climb continues to its parents.
    for (GameObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->gameObject() : nullptr)
        if (o->activeInHierarchy_ && o->SendMessage(method, arg)) return true;
    return false;
}

}  // namespace eng
