#pragma once
// A collision shape attached to a scene object. It follows its object's transform (a
// rotating parent turns it), takes part in queries only while it is enabled and its object
// is active, and carries its object's tag. Shapes are given in the object's local space.
//
// Ring segment: the part of an annulus between innerRadius and outerRadius spanning
// spanDegrees from startDegrees about local +Y, extruded to `thickness` and centred on
// y = 0 (plus `center`). The point at angle a lies at (r cos a, 0, -r sin a), as for
// MakeRingSegmentMesh, so a segment's collider and its mesh are the same solid.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

class Engine;
class PhysicsWorld;

enum class ColliderShape { RingSegment, Sphere, Box };

struct RingSegmentShape {
    float innerRadius = 0.6f;
    float outerRadius = 1.6f;
    float startDegrees = 0.0f;
    float spanDegrees = 30.0f;
    float thickness = 0.2f;
};

class Collider : public Cloneable<Collider> {
public:
    Collider();
    Collider(const Collider& other);  // a clone starts outside the world
    ~Collider() override;

    static Collider* AddRingSegment(GameObject& o, const RingSegmentShape& s);
    static Collider* AddSphere(GameObject& o, float radius, const glm::vec3& center = glm::vec3(0.0f));
    static Collider* AddBox(GameObject& o, const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));

    ColliderShape shape() const { return shape_; }
    const RingSegmentShape& ringSegment() const { return ring_; }
    float radius() const { return radius_; }
    const glm::vec3& size() const { return size_; }      // box: full edge lengths
    const glm::vec3& center() const { return center_; }  // local offset of the shape
    // (cos, sin) of a ring segment's start and end angles.
    const glm::vec2& edge0() const { return edge0_; }
    const glm::vec2& edge1() const { return edge1_; }

    // Changing the shape of an enabled collider refreshes its place in the world.
    void SetRingSegment(const RingSegmentShape& s);
    // A ring segment whose solid sits off its object's origin (a segment part with its
    // origin at the segment's middle keeps its solid where the ring has it).
    void SetRingSegment(const RingSegmentShape& s, const glm::vec3& center) {
        SetRingSegment(s);
        center_ = center;
        ShapeChanged();
    }
    void SetSphere(float radius, const glm::vec3& center = glm::vec3(0.0f));
    void SetBox(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));

    // The object's tag (colliders carry the tag of their object).
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Taking part in queries: enabled, object active in the hierarchy, not destroyed.
    bool inWorld() const { return world_ != nullptr; }

    // Exact overlap of this collider, at its object's current pose, with a world sphere.
    // Works whether or not the collider is in the world (tests, tools).
    bool OverlapsSphere(const glm::vec3& worldCenter, float radius) const;

    // Axis-aligned box of the shape in local space (before `center`/scale are applied
    // by the world; `center` is included).
    void LocalBounds(glm::vec3& min, glm::vec3& max) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool ResetAsCloneOf(const Component& original) override;  // outside the world only

private:
    friend class PhysicsWorld;
    void ShapeChanged();
    void PrecomputeEdges();

    ColliderShape shape_ = ColliderShape::Box;
    RingSegmentShape ring_;
    float radius_ = 0.5f;
    glm::vec3 size_{1.0f};
    glm::vec3 center_{0.0f};
    // Edge directions of the sector in the XZ plane, as (x, -z) pairs: cos/sin of start and end.
    glm::vec2 edge0_{1, 0}, edge1_{1, 0};
    // A bounding sphere of the shape in the object's local space before its pose (the
    // broadphase's cull), worked out when the shape changes.
    void ComputeShapeBound();
    glm::vec3 shapeBoundCenter_{0.0f};
    float shapeBoundRadius_ = 0.0f;

    // The world of this collider's engine, looked up once (clones share their template's).
    PhysicsWorld& HomeWorld();
    void FindHomeWorld();
    const Engine* homeEngine_ = nullptr;
    PhysicsWorld* home_ = nullptr;
    // Owned by the world while registered.
    PhysicsWorld* world_ = nullptr;
    uint32_t slot_ = 0;               // index in the world's collider table
    uint32_t nodeSlot_ = 0;           // the world's record of this object's transform
    Collider* nextOnNode_ = nullptr;  // other colliders on the same object
    float yMin_ = 0, yMax_ = 0;       // world height interval, while placed
    uint32_t pendingSlot_ = 0;        // index in the world's not yet merged entries
    bool placed_ = false;
    bool pending_ = false;  // placed, its entry not yet merged into the sorted list
    // The world's bound of the shape in the parent's space, as of the transform's change
    // stamp (0: none; a shape change clears it).
    uint64_t localBoundStamp_ = 0;
    uint64_t localMatrixStamp_ = 0;  // the transform's stamp localMatrix_ was worked out at
    glm::mat4 localMatrix_{1.0f};
    glm::vec3 localBoundCenter_{0.0f};
    float localBoundRadius_ = 0.0f;
};

// Exact shape tests in the collider's own frame (translation and rotation removed,
// scale applied to the shape). Exposed for tests and benchmarks.
// Here so the world's placement of a collider (every segment of a spawned ring) pays no call.
inline void Collider::LocalBounds(glm::vec3& mn, glm::vec3& mx) const {
    glm::vec3 h;
    switch (shape_) {
        case ColliderShape::RingSegment:
            h = {ring_.outerRadius, ring_.thickness * 0.5f, ring_.outerRadius};
            break;
        case ColliderShape::Sphere:
            h = glm::vec3(radius_);
            break;
        default:
            h = size_ * 0.5f;
            break;
    }
    mn = center_ - h;
    mx = center_ + h;
}

namespace shapes {
// Squared distance from p to the solid annular sector prism (0 inside). edge0/edge1 are
// (cos, sin) of the start and end angles; span >= 360 means a full annulus.
float RingSegmentDistanceSq(const glm::vec3& p, float innerRadius, float outerRadius, float spanDegrees,
                            const glm::vec2& edge0, const glm::vec2& edge1, float halfThickness);
// The same in the plane: q = (x, -z) of a local point, so that q's polar angle is the
// segment angle.
float RingSectorDistanceSq2D(const glm::vec2& q, float innerRadius, float outerRadius, float spanDegrees,
                             const glm::vec2& edge0, const glm::vec2& edge1);
float BoxDistanceSq(const glm::vec3& p, const glm::vec3& halfExtents);
}  // namespace shapes

}  // namespace eng
