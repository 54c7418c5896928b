#pragma once
// Sphere-overlap queries against the scene's colliders, and the rigid-body step.
//
// Reached as engine.Get<eng::PhysicsWorld>(). Queries are exact on each shape (no margin).
// The broadphase keeps every collider's world height interval, sorted; it is kept current
// by watching the transforms on each collider's parent chain (Transform observers), and a
// change that leaves heights alone - a tower turning about its vertical axis - costs one
// check of the changed node, not a walk of its subtree. A query then tests exactly only
// the colliders whose height interval meets the sphere's, and allocates nothing once the
// caller's vector has grown to its needed size.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Transform.h"

namespace eng {

class Collider;
class Engine;
class RigidBody;

class PhysicsWorld : public TransformObserver {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Clears `out`, then appends every collider in the world that touches the sphere
    // (touching counts), in ascending order of their lowest world height. Returns the count.
    size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out);

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    size_t colliderCount() const { return colliders_.size(); }
    size_t rigidBodyCount() const { return bodies_.size(); }
    // Colliders tested exactly by the last query (a measure of the broadphase).
    size_t lastCandidateCount() const { return lastCandidates_; }

    // Advances every rigid body by one physics step (the engine's physics-step hook does this).
    void Step(float dt);

    // --- used by Collider and RigidBody ---
    void Add(Collider& c);
    void Remove(Collider& c);
    void Refresh(Collider& c);  // its shape changed
    void Add(RigidBody& b);
    void Remove(RigidBody& b);

    // TransformObserver
    void OnTransformChanged(Transform& t, bool parentChanged) override;
    void OnTransformDestroyed(Transform& t) override;

private:
    struct Node {
        Transform* transform = nullptr;    // null: a free record
        Transform* parent = nullptr;       // as last seen (a re-parent moves the record)
        uint32_t parentSlot = UINT32_MAX;  // record of the parent, UINT32_MAX for a root
        uint32_t refs = 0;                 // records of children and colliders that hold this one
        glm::vec4 heightRow{0, 1, 0, 0};   // world y = dot(heightRow, (local, 1))
        float scaleBound = 1.0f;           // >= the largest axis of the world scale
        Collider* colliders = nullptr;     // colliders on this very object
        bool dirty = false;                // in dirty_: its pose changed
        bool force = false;                // place its colliders even if nothing changed
        bool structural = false;           // in structural_: re-parented
    };
    struct Entry {
        float yMin, yMax;
        Collider* collider;
        // A bounding sphere of the collider in its parent's local space: a cull before
        // the exact test that reads no collider or transform.
        glm::vec3 boundCenter;
        float boundRadius;
    };

    // A record holds one reference on its parent's record, a collider one on its object's.
    uint32_t Watch(Transform& t);
    void Unwatch(uint32_t slot);
    void MarkDirty(uint32_t slot, bool force);
    void FlushDirty();
    void Refresh(uint32_t slot);
    void Recompute(uint32_t slot);
    void LocalBound(const Collider& c, glm::vec3& center, float& radius) const;
    // A re-parented node's record joins its new parent's chain.
    void Reattach(uint32_t slot);
    void Place(Collider& c);
    void Unplace(Collider& c);
    // Brings the entries placed since the last merge into sorted_ and drops the removed
    // ones, as if each had been inserted and erased there in turn.
    void MergePending();
    void ComputeInterval(const Collider& c, const Node& n, float& yMin, float& yMax) const;
    void RecomputeMaxExtent();

    Engine& engine_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> freeNodes_;
    std::vector<uint32_t> dirty_;
    std::vector<uint32_t> structural_;
    // By yMin; between queries it may hold removed entries (collider null, yMin kept).
    // Entries placed since the last query wait in pending_, in the order they were placed,
    // and are merged before the next query: a spawned ring's dozen segments then cost one
    // pass over the list instead of a dozen insertions into it.
    std::vector<Entry> sorted_;
    std::vector<Entry> pending_;          // placed since the last merge (null: removed again)
    std::vector<uint32_t> pendingOrder_;  // scratch: pending_ indices by yMin
    std::vector<Entry> merged_;           // scratch
    size_t holes_ = 0;                    // removed entries in sorted_
    size_t firstHole_ = SIZE_MAX;         // index of the first of them
    size_t lastHole_ = SIZE_MAX;          // index of the one made last
    // A NaN height has no place in an order: once one is placed, every placement and
    // removal goes straight into sorted_ as they come (the list keeps the order it always had).
    bool immediate_ = false;
    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    // Never below the largest yMax - yMin in sorted_ (bounds the scan); above it when stale.
    float maxExtent_ = 0.0f;
    bool maxExtentStale_ = false;
    static constexpr uint32_t kStaleFlushes = 16;  // flushes a stale bound is kept for
    uint32_t staleFlushes_ = 0;
    size_t lastCandidates_ = 0;
};

}  // namespace eng
