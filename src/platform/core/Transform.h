#pragma once
// A scene object's node: local position, rotation and scale relative to its parent.
// World values are computed on demand from the parent chain (towers are shallow).
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/RecyclingAllocator.h"

namespace eng {

class GameObject;
class Transform;

// A node's children in order (their blocks are recycled: scene loads make thousands).
using TransformList = std::vector<Transform*, RecyclingAllocator<Transform*>>;

// Told when a watched node moves or goes away; a node has at most one observer (the
// physics world keeps its broadphase current this way instead of polling every node).
class TransformObserver {
public:
    virtual ~TransformObserver() = default;
    // Local pose or parent changed (parentChanged: re-parented).
    virtual void OnTransformChanged(Transform& t, bool parentChanged) = 0;
    virtual void OnTransformDestroyed(Transform& t) = 0;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() {
        if (observer_) observer_->OnTransformDestroyed(*this);
    }

    GameObject& gameObject() const { return *owner_; }

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, as an engine re-parent does.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return children_.at(index); }
    const TransformList& children() const { return children_; }
    // Room for this many children without growing (a container that pooled objects join).
    void ReserveChildren(size_t count) { children_.reserve(count); }
    // Direct child by object name, or a path "a/b/c".
    Transform* Find(std::string_view path) const;

    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Changed();
    }
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        Changed();
    }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Changed();
    }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const {
        if (worldValid_) return glm::vec3(world_[3]);
        if (positionValid_) return worldPosition_;
        return ComputePosition();
    }
    void SetPosition(const glm::vec3& world) {
        localPosition_ = parent_ ? glm::vec3(parent_->WorldInverse() * glm::vec4(world, 1.0f)) : world;
        Changed();
    }
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

    // Rotates by Euler degrees about the local axes (or world axes when inWorld).
    void Rotate(const glm::vec3& degrees, bool inWorld = false);
    void Translate(const glm::vec3& delta, bool inWorld = true);

    glm::vec3 up() const { return TransformDirection({0, 1, 0}); }
    glm::vec3 forward() const { return TransformDirection({0, 0, 1}); }
    glm::vec3 right() const { return TransformDirection({1, 0, 0}); }

    // Changes whenever the local pose or the parent does, and is never handed out twice in
    // the process: a reader that keeps something worked out from a node can tell it holds.
    uint64_t changeStamp() const { return changeStamp_; }

    // The node's observer and the observer's own index for it (see TransformObserver).
    TransformObserver* observer() const { return observer_; }
    uint32_t observerSlot() const { return observerSlot_; }
    void SetObserver(TransformObserver* o, uint32_t slot = 0) {
        observer_ = o;
        observerSlot_ = slot;
    }

private:
    friend class GameObject;
    friend class Engine;
    void DetachChild(Transform* child);
    void Changed(bool parentChanged = false) {
        changeStamp_ = NextStamp();
        localValid_ = false;
        Invalidate();
        if (observer_) observer_->OnTransformChanged(*this, parentChanged);
    }
    // The cached world matrices of this node and its subtree are stale. A valid node always
    // has a valid parent, so a subtree that is already stale needs no walk, and only the
    // children that hold a cached value are visited (a turning tower holds dozens of rings,
    // of which a step reads a few).
    void Invalidate() {
        positionValid_ = false;
        if (worldValid_) InvalidateTree();
    }
    void InvalidateTree();
    static uint64_t NextStamp();
    // Called when this node's world matrix or position becomes valid.
    void Listed() const {
        if (parent_ && !listed_) {
            parent_->validChildren_.push_back(const_cast<Transform*>(this));
            listed_ = true;
        }
    }
    const glm::mat4& World() const {
        if (worldValid_) return world_;
        return ComputeWorld();
    }
    // A valid inverse always has a valid matrix: every change clears both.
    const glm::mat4& WorldInverse() const {
        if (inverseValid_) return worldInverse_;
        return ComputeWorldInverse();
    }
    const glm::mat4& ComputeWorld() const;
    const glm::mat4& Local() const;
    const glm::mat4& ComputeWorldInverse() const;
    glm::vec3 ComputePosition() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    TransformList children_;
    // Children that may hold a valid world matrix or position (every one that does is here;
    // one whose cache went stale on its own may stay till the next walk), each at most once.
    mutable TransformList validChildren_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1.0f};
    TransformObserver* observer_ = nullptr;
    uint32_t observerSlot_ = 0;
    uint64_t changeStamp_ = NextStamp();
    // World matrix cache: world queries of tweened segments under a turning tower are the
    // hot path of a physics step.
    mutable glm::mat4 world_{1.0f};
    // T * R * S of the local pose, kept until the pose changes: a parent's move (the turning
    // tower) recomputes every child's world matrix, but not their local ones.
    mutable glm::mat4 local_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f};
    // The world position alone: a world-space tween reads it every step, and it costs a
    // fraction of the whole matrix. A valid position, like a valid matrix, has a valid parent.
    mutable glm::vec3 worldPosition_{0.0f};
    mutable bool localValid_ = false;
    mutable bool worldValid_ = false;
    mutable bool inverseValid_ = false;
    mutable bool positionValid_ = false;
    mutable bool listed_ = false;  // in parent_->validChildren_
};

}  // namespace eng
