#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/base/PortableMath.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldPose.h"

namespace eng {

namespace shapes {

static float Cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

static float SegmentDistanceSq(const glm::vec2& q, const glm::vec2& dir, float r0, float r1) {
    const float t = std::clamp(glm::dot(q, dir), r0, r1);
    const glm::vec2 d = q - dir * t;
    return glm::dot(d, d);
}

float RingSectorDistanceSq2D(const glm::vec2& q, float innerRadius, float outerRadius, float spanDegrees,
                             const glm::vec2& edge0, const glm::vec2& edge1) {
    bool insideAngle;
    if (spanDegrees >= 360.0f)
        insideAngle = true;
    else if (spanDegrees <= 180.0f)
        insideAngle = Cross(edge0, q) >= 0.0f && Cross(q, edge1) >= 0.0f;
    else  // outside only within the missing wedge, which is narrower than a half turn
        insideAngle = !(Cross(edge1, q) > 0.0f && Cross(q, edge0) > 0.0f);
    if (insideAngle) {
        const float rho = std::sqrt(glm::dot(q, q));
        float d = 0.0f;
        if (rho < innerRadius)
            d = innerRadius - rho;
        else if (rho > outerRadius)
            d = rho - outerRadius;
        return d * d;
    }
    // Outside the span the nearest point lies on one of the two radial edges.
    return std::min(SegmentDistanceSq(q, edge0, innerRadius, outerRadius),
                    SegmentDistanceSq(q, edge1, innerRadius, outerRadius));
}

float RingSegmentDistanceSq(const glm::vec3& p, float innerRadius, float outerRadius, float spanDegrees,
                            const glm::vec2& edge0, const glm::vec2& edge1, float halfThickness) {
    const float dxz = RingSectorDistanceSq2D({p.x, -p.z}, innerRadius, outerRadius, spanDegrees, edge0, edge1);
    const float dy = std::max(std::fabs(p.y) - halfThickness, 0.0f);
    return dxz + dy * dy;
}

float BoxDistanceSq(const glm::vec3& p, const glm::vec3& h) {
    const glm::vec3 d = glm::max(glm::abs(p) - h, glm::vec3(0.0f));
    return glm::dot(d, d);
}

}  // namespace shapes

Collider::Collider() { ComputeShapeBound(); }

Collider::Collider(const Collider& other)
    : Cloneable<Collider>(other),
      shape_(other.shape_),
      ring_(other.ring_),
      radius_(other.radius_),
      size_(other.size_),
      center_(other.center_),
      edge0_(other.edge0_),
      edge1_(other.edge1_),
      shapeBoundCenter_(other.shapeBoundCenter_),
      shapeBoundRadius_(other.shapeBoundRadius_),
      homeEngine_(other.homeEngine_),
      home_(other.home_) {}

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

Collider* Collider::AddRingSegment(GameObject& o, const RingSegmentShape& s) {
    auto* c = o.AddComponent<Collider>();
    c->SetRingSegment(s);
    c->FindHomeWorld();  // clones of a template find it ready
    return c;
}

Collider* Collider::AddSphere(GameObject& o, float radius, const glm::vec3& center) {
    auto* c = o.AddComponent<Collider>();
    c->SetSphere(radius, center);
    c->FindHomeWorld();  // clones of a template find it ready
    return c;
}

Collider* Collider::AddBox(GameObject& o, const glm::vec3& size, const glm::vec3& center) {
    auto* c = o.AddComponent<Collider>();
    c->SetBox(size, center);
    c->FindHomeWorld();  // clones of a template find it ready
    return c;
}

void Collider::PrecomputeEdges() {
    const float a0 = glm::radians(ring_.startDegrees);
    const float a1 = glm::radians(ring_.startDegrees + ring_.spanDegrees);
    edge0_ = {eng::pmath::Cos(a0), eng::pmath::Sin(a0)};
    edge1_ = {eng::pmath::Cos(a1), eng::pmath::Sin(a1)};
}

void Collider::SetRingSegment(const RingSegmentShape& s) {
    shape_ = ColliderShape::RingSegment;
    ring_ = s;
    // A shape is never inside out: radii ordered and non-negative, no negative span.
    ring_.innerRadius = std::max(0.0f, std::min(s.innerRadius, s.outerRadius));
    ring_.outerRadius = std::max(0.0f, std::max(s.innerRadius, s.outerRadius));
    ring_.spanDegrees = std::max(0.0f, s.spanDegrees);
    ring_.thickness = std::fabs(s.thickness);
    center_ = glm::vec3(0.0f);
    PrecomputeEdges();
    ShapeChanged();
}

void Collider::SetSphere(float radius, const glm::vec3& center) {
    shape_ = ColliderShape::Sphere;
    radius_ = std::fabs(radius);
    center_ = center;
    ShapeChanged();
}

void Collider::SetBox(const glm::vec3& size, const glm::vec3& center) {
    shape_ = ColliderShape::Box;
    size_ = glm::abs(size);
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    ComputeShapeBound();
    localBoundStamp_ = 0;
    if (world_) world_->Refresh(*this);
}

void Collider::ComputeShapeBound() {
    glm::vec3 bc(0.0f);
    float br = 0.0f;
    switch (shape_) {
        case ColliderShape::Sphere:
            bc = center_;
            br = radius_;
            break;
        case ColliderShape::Box:
            bc = center_;
            br = glm::length(size_ * 0.5f);
            break;
        case ColliderShape::RingSegment: {
            const RingSegmentShape& r = ring_;
            const float h = r.thickness * 0.5f;
            if (r.spanDegrees >= 180.0f) {
                br = std::sqrt(r.outerRadius * r.outerRadius + h * h);
            } else {
                // Centred on the bisector at mid radius; the farthest points are corners.
                const glm::vec2 mid = glm::normalize(edge0_ + edge1_) * ((r.innerRadius + r.outerRadius) * 0.5f);
                float d = 0.0f;
                for (const glm::vec2& e : {edge0_, edge1_})
                    for (float rad : {r.innerRadius, r.outerRadius}) d = std::max(d, glm::length(e * rad - mid));
                bc = {mid.x, 0.0f, -mid.y};
                br = std::sqrt(d * d + h * h);
            }
            bc += center_;
            break;
        }
    }
    shapeBoundCenter_ = bc;
    shapeBoundRadius_ = br;
}

const std::string& Collider::tag() const { return gameObject().tag(); }
bool Collider::CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }

bool Collider::OverlapsSphere(const glm::vec3& worldCenter, float radius) const {
    return physics::OverlapsSphereAt(*this, physics::PoseOf(&transform()), worldCenter, radius);
}

PhysicsWorld& Collider::HomeWorld() {
    // The engine keeps its facilities till after its objects are gone, so the world found
    // once stays valid for as long as this collider lives in that engine.
    Engine& e = engine();
    if (homeEngine_ != &e || !home_) {
        home_ = &e.Get<PhysicsWorld>();
        homeEngine_ = &e;
    }
    return *home_;
}

void Collider::FindHomeWorld() {
    // Only a world that exists: making it here would register its step earlier than the
    // first enabled collider does.
    Engine& e = engine();
    if (PhysicsWorld* w = e.Find<PhysicsWorld>()) {
        home_ = w;
        homeEngine_ = &e;
    }
}

void Collider::OnEnable() { HomeWorld().Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

bool Collider::ResetAsCloneOf(const Component& original) {
    if (typeid(original) != typeid(*this)) return false;
    const auto* o = static_cast<const Collider*>(&original);
    if (world_) return false;
    shape_ = o->shape_;
    ring_ = o->ring_;
    radius_ = o->radius_;
    size_ = o->size_;
    center_ = o->center_;
    edge0_ = o->edge0_;
    edge1_ = o->edge1_;
    shapeBoundCenter_ = o->shapeBoundCenter_;
    shapeBoundRadius_ = o->shapeBoundRadius_;
    localBoundStamp_ = 0;  // the cached bound was of the old shape
    homeEngine_ = o->homeEngine_;
    home_ = o->home_;
    return true;
}

namespace physics {

Pose PoseOf(const Transform* t) {
    if (!t) return {};
    const Pose p = PoseOf(t->parent());
    return Compose(p, *t);
}

bool OverlapsSphereAt(const Collider& c, const Pose& pose, const glm::vec3& center, float radius) {
    return OverlapsRigid(c, glm::conjugate(pose.rotation) * (center - pose.position), pose.scale, radius);
}

bool OverlapsRigid(const Collider& c, const glm::vec3& rigid, const glm::vec3& s, float radius) {
    switch (c.shape()) {
        case ColliderShape::Sphere: {
            const float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            const glm::vec3 d = rigid - s * c.center();
            const float rr = radius + c.radius() * k;
            return glm::dot(d, d) <= rr * rr;
        }
        case ColliderShape::Box: {
            // Distances per axis in the box's own (scaled) axes are world distances.
            const glm::vec3 as = glm::abs(s);
            const glm::vec3 d = glm::max(glm::abs(rigid - s * c.center()) - as * (c.size() * 0.5f), glm::vec3(0.0f));
            return glm::dot(d, d) <= radius * radius;
        }
        case ColliderShape::RingSegment: {
            const RingSegmentShape& r = c.ringSegment();
            const glm::vec3 rel = rigid - s * c.center();
            // Local point (signs of the scale kept, so a mirrored ring keeps its angles).
            const float sx = s.x != 0 ? s.x : 1e-20f, sz = s.z != 0 ? s.z : 1e-20f;
            const glm::vec2 q{rel.x / sx, -rel.z / sz};
            // Radial distances scale by the XZ scale: exact when it is the same on both
            // axes (rings are scaled that way); otherwise the smaller one (never misses).
            const float kxz = std::min(std::fabs(s.x), std::fabs(s.z));
            const float dxz = std::sqrt(shapes::RingSectorDistanceSq2D(q, r.innerRadius, r.outerRadius, r.spanDegrees,
                                                                       c.edge0(), c.edge1())) *
                              kxz;
            const float dy = std::max(std::fabs(rel.y) - std::fabs(s.y) * r.thickness * 0.5f, 0.0f);
            return dxz * dxz + dy * dy <= radius * radius;
        }
    }
    return false;
}

}  // namespace physics

}  // namespace eng
