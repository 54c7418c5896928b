/*
 * Keeps a node's local position, rotation and scale, and derives world values from them through
 * the chain of parents. Matrices are computed on demand and cached behind validity flags; a change
 * to a local value must be followed by Changed, or readers keep getting old results. Invalidation
 * walks validChildren_ and not the full children_ list, so its cost follows the nodes whose cached
 * values were in use.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "platform/core/GameObject.h"
#include "platform/base/MathUtil.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

uint64_t Transform::NextStamp() {
    // Each thread hands out stamps from a range of its own, so that a node made on one
    // thread and moved on another never gets a stamp twice.
    static std::atomic<uint64_t> ranges{0};
    // Zero means that this thread has no range yet. The first range starts at 1 << 40 and the
    // second at 2 << 40, so each has room for 2^40 stamps. Relaxed order is enough, since the
    // counter only has to give distinct numbers.
    thread_local uint64_t last = 0;
    if (last == 0) last = (ranges.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
    return ++last;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    // World values are read while the old parent is still linked; after the switch they would come
    // out relative to the new one.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    if (parent_) parent_->DetachChild(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // Divides the new parent's scale out per axis: world scale 6 under a parent of 2 gives 3.
        // A zero axis cannot be divided out, so the world value is kept as the local one.
        localScale_ =
            glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    Changed(true);
    owner_->OnParentChanged();
}

void Transform::DetachChild(Transform* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // Erasing keeps the order of the siblings, which decides the match in Find when names repeat.
    // The order of validChildren_ does not matter, so there the last entry fills the gap.
    if (it != children_.end()) children_.erase(it);
    if (child->listed_) {
        child->listed_ = false;
        auto v = std::find(validChildren_.begin(), validChildren_.end(), child);
        if (v != validChildren_.end()) {
            *v = validChildren_.back();
            validChildren_.pop_back();
        }
    }
}

// Each part matches direct children only, and the first of that name wins without backtracking.
// "a/b" looks for b under the first a; an empty path gives this node.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    localRotation_ = QuatFromEuler(d);
    Changed();
}

glm::quat Transform::rotation() const {
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    const glm::quat pr = parent_ ? parent_->rotation() : glm::quat(1, 0, 0, 0);
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // stops rounding errors from building up over repeated calls.
    localRotation_ = glm::normalize(glm::inverse(pr) * world);
    Changed();
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(QuatFromEuler(d)); }

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    // A product per axis that ignores rotation, so it is only approximate when a rotated node sits
    // under a non-uniform scale.
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::InvalidateTree() {
    worldValid_ = false;
    inverseValid_ = false;
    // Invalidate never lists a node, so the list does not change while it is walked.
    for (Transform* c : validChildren_) {
        c->listed_ = false;
        c->Invalidate();
    }
    validChildren_.clear();
}

const glm::mat4& Transform::Local() const {
    if (!localValid_) {
        // Applied right to left: scale, then rotation, then translation.
        local_ = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(glm::mat4(1.0f), localScale_);
        localValid_ = true;
    }
    return local_;
}

const glm::mat4& Transform::ComputeWorld() const {
    const glm::mat4& local = Local();
    world_ = parent_ ? parent_->World() * local : local;
    worldValid_ = true;
    Listed();
    // The cached inverse belonged to the previous world matrix.
    inverseValid_ = false;
    return world_;
}

const glm::mat4& Transform::ComputeWorldInverse() const {
    worldInverse_ = glm::inverse(World());
    inverseValid_ = true;
    return worldInverse_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(World() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldInverse() * glm::vec4(world, 1.0f));
}

// Uses rotation alone, so neither scale nor translation affects the result.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

glm::vec3 Transform::ComputePosition() const {
    // Column 3 of parent * T * R * S, summed in the same order as the matrix product,
    // so it equals World()[3] to the bit; + 0.0f turns a -0 into +0 as that product does.
    const glm::vec4 local(localPosition_ + 0.0f, 1.0f);
    if (parent_) {
        // Needs only the parent's matrix: a node's own rotation and scale do not move its origin,
        // so its own world matrix need not be built.
        const glm::mat4& p = parent_->World();
        worldPosition_ = glm::vec3(p[0] * local.x + p[1] * local.y + p[2] * local.z + p[3] * local.w);
    } else {
        worldPosition_ = glm::vec3(local);
    }
    positionValid_ = true;
    Listed();
    return worldPosition_;
}

glm::mat4 Transform::localToWorldMatrix() const { return World(); }

glm::mat4 Transform::worldToLocalMatrix() const { return WorldInverse(); }

void Transform::Rotate(const glm::vec3& degrees, bool inWorld) {
    const glm::quat d = QuatFromEuler(degrees);
    if (inWorld)
        SetRotation(d * rotation());
    else {
        // Multiplying on the right turns about the node's own axes; the world case puts d on the
        // left.
        localRotation_ = glm::normalize(localRotation_ * d);
        Changed();
    }
}

void Transform::Translate(const glm::vec3& delta, bool inWorld) {
    if (inWorld)
        SetPosition(position() + delta);
    else {
        // The delta follows the node's own axes, unscaled: after a half turn about Y, (0, 0, 1)
        // moves localPosition_ by (0, 0, -1).
        localPosition_ += localRotation_ * delta;
        Changed();
    }
}

}  // namespace eng
