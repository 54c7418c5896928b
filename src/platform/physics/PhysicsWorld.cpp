// PhysicsWorld: colliders, the sphere query and rigid bodies.
//
// Sections:
//   node records                    Watch, Unwatch, MarkDirty, OnTransformChanged, OnTransformDestroyed
//   keeping heights current         FlushDirty, Reattach, Refresh, Recompute
//   colliders                       Add, Remove, Refresh, ComputeInterval, LocalBound, Place, Unplace
//   the query                       OverlapSphere
//   rigid bodies                    Add, Remove, Step

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/TweenManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldPose.h"

namespace eng {

namespace {
// Marks a chain's end: a root record's parentSlot holds this value, and the loop in Unwatch stops
// on it.
constexpr uint32_t kNone = UINT32_MAX;
// Height rows closer than this count as unchanged (float noise of a turn about +Y).
constexpr float kRowEpsilon = 1e-6f;
// Broadphase intervals are widened by this much, so a change below kRowEpsilon that was
// not propagated can never hide a collider from the exact test.
constexpr float kIntervalPad = 1e-4f;

bool RowsClose(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec4 d = glm::abs(a - b);
    return d.x <= kRowEpsilon && d.y <= kRowEpsilon && d.z <= kRowEpsilon &&
           d.w <= kRowEpsilon * (1.0f + std::fabs(a.w));
}

// Row 1 of the local matrix T * R * S, as (m10, m11, m12, m13).
glm::mat4 LocalMatrix(const Transform& t) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation());
    const glm::vec3 s = t.localScale();
    glm::mat4 m(1.0f);
    // glm matrices are stored by column, so scaling each rotation column by its own axis gives R *
    // S without a full matrix product.
    m[0] = glm::vec4(r[0] * s.x, 0.0f);
    m[1] = glm::vec4(r[1] * s.y, 0.0f);
    m[2] = glm::vec4(r[2] * s.z, 0.0f);
    m[3] = glm::vec4(t.localPosition(), 1.0f);
    return m;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    engine_.AddHook(EnginePhase::PhysicsStep, [this] { Step(engine_.time().fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    // Objects normally go first; if the world goes before them, detach everything.
    while (!colliders_.empty()) Remove(*colliders_.back());
    // A body may outlive the world, so its back pointer is cleared rather than left dangling.
    for (RigidBody* b : bodies_) b->world_ = nullptr;
    for (Node& n : nodes_)
        if (n.transform) n.transform->SetObserver(nullptr);
}

// ------------------------------------------------------------------ node records

uint32_t PhysicsWorld::Watch(Transform& t) {
    if (t.observer() == this) {
        const uint32_t slot = t.observerSlot();
        ++nodes_[slot].refs;
        return slot;
    }
    if (t.observer()) {
        // One observer per node; a second would miss changes. Never happens in one engine.
        engine_.log().Error("PhysicsWorld: a transform of '" + t.gameObject().name() +
                            "' is watched by another observer");
    }
    uint32_t slot;
    if (!freeNodes_.empty()) {
        slot = freeNodes_.back();
        freeNodes_.pop_back();
    } else {
        slot = static_cast<uint32_t>(nodes_.size());
        nodes_.emplace_back();
        // Never more free records than records: Unwatch's push_back then never allocates.
        if (freeNodes_.capacity() < nodes_.capacity()) freeNodes_.reserve(nodes_.capacity());
    }
    // The parent first: emplace_back above may have moved the records.
    const uint32_t parentSlot = t.parent() ? Watch(*t.parent()) : kNone;
    Node& n = nodes_[slot];
    n = Node{};
    n.transform = &t;
    n.parent = t.parent();
    n.parentSlot = parentSlot;
    n.refs = 1;
    t.SetObserver(this, slot);
    MarkDirty(slot, true);
    return slot;
}

void PhysicsWorld::Unwatch(uint32_t slot) {
    while (slot != kNone) {
        Node& n = nodes_[slot];
        if (--n.refs > 0) return;
        // The climb follows the slot stored when the chain was built, not the transform's present
        // parent, so a re-parented object still releases its old ancestors. It must be read before
        // the record is reset.
        const uint32_t parent = n.parentSlot;
        if (n.transform) n.transform->SetObserver(nullptr);
        n = Node{};
        freeNodes_.push_back(slot);
        slot = parent;
    }
}

void PhysicsWorld::MarkDirty(uint32_t slot, bool force) {
    Node& n = nodes_[slot];
    // The force flag is merged before the early return, so a forced request on an already dirty
    // node is not lost. The dirty flag keeps repeated moves between two queries down to one list
    // entry.
    n.force = n.force || force;
    if (n.dirty) return;
    n.dirty = true;
    dirty_.push_back(slot);
}

void PhysicsWorld::OnTransformChanged(Transform& t, bool parentChanged) {
    const uint32_t slot = t.observerSlot();
    // Accept the notice only if the slot still names this very transform. A record can be freed
    // and taken over by another one.
    if (slot >= nodes_.size() || nodes_[slot].transform != &t) return;
    if (parentChanged) {
        Node& n = nodes_[slot];
        if (!n.structural) {
            n.structural = true;
            structural_.push_back(slot);
        }
    }
    MarkDirty(slot, false);
}

void PhysicsWorld::OnTransformDestroyed(Transform& t) {
    const uint32_t slot = t.observerSlot();
    // Only the pointer is dropped. The record and its references stay until the colliders on the
    // chain are removed, so Unwatch can still climb through it.
    if (slot < nodes_.size() && nodes_[slot].transform == &t) nodes_[slot].transform = nullptr;
}

// ------------------------------------------------------------------ keeping heights current

void PhysicsWorld::FlushDirty() {
    // Re-parented nodes first: their records move to the new parent's chain, so that the
    // rows below are worked out from it.
    for (uint32_t slot : structural_) Reattach(slot);
    structural_.clear();
    // dirty_ does not grow while it is walked: nothing here moves a transform.
    for (size_t i = 0; i < dirty_.size(); ++i) Refresh(dirty_[i]);
    dirty_.clear();
    MergePending();
    // A stale bound only widens the scan (an entry below the sphere is passed over by its
    // yMax), so it is worked out anew only now and then: a smash removes the ring that holds
    // it, and the rings left hold the same extent to the float noise.
    if (maxExtentStale_ && ++staleFlushes_ >= kStaleFlushes) RecomputeMaxExtent();
}

void PhysicsWorld::Refresh(uint32_t slot) {
    Node& n = nodes_[slot];
    // dirty_ can hold a slot twice, or one whose record was freed or already handled through its
    // parent. The flag decides, so such entries cost nothing more.
    if (!n.dirty || !n.transform) {
        n.dirty = false;
        return;
    }
    if (n.parentSlot != kNone && nodes_[n.parentSlot].dirty) {
        Refresh(n.parentSlot);  // the parent's row first; it may recompute this node too
        if (!nodes_[slot].dirty) return;
    }
    Recompute(slot);
}

void PhysicsWorld::Recompute(uint32_t slot) {
    Node& n = nodes_[slot];
    const bool force = n.force;
    const bool self = n.dirty;  // its own pose changed: its colliders' bounds move
    n.dirty = false;
    n.force = false;
    if (!n.transform) return;
    const Transform& t = *n.transform;
    glm::vec4 parentRow{0, 1, 0, 0};
    float parentScale = 1.0f;
    if (n.parentSlot != kNone) {
        parentRow = nodes_[n.parentSlot].heightRow;
        parentScale = nodes_[n.parentSlot].scaleBound;
    }
    // A collider's object keeps its local matrix while its pose stands (a pooled ring's
    // segments never move headless): its record, made anew at each reuse, reads it there.
    glm::mat4 m;
    if (Collider* c = n.colliders) {
        if (c->localMatrixStamp_ != t.changeStamp()) {
            c->localMatrix_ = LocalMatrix(t);
            c->localMatrixStamp_ = t.changeStamp();
        }
        m = c->localMatrix_;
    } else {
        m = LocalMatrix(t);
    }
    const glm::vec4 row{glm::dot(parentRow, m[0]), glm::dot(parentRow, m[1]), glm::dot(parentRow, m[2]),
                        glm::dot(parentRow, m[3])};
    const glm::vec3 ls = glm::abs(t.localScale());
    const float scale = parentScale * std::max({ls.x, ls.y, ls.z});
    if (!force && RowsClose(row, n.heightRow) && std::fabs(scale - n.scaleBound) <= kRowEpsilon * scale) {
        if (self)
            for (Collider* c = n.colliders; c; c = c->nextOnNode_) Place(*c);
        return;
    }
    n.heightRow = row;
    n.scaleBound = scale;
    for (Collider* c = n.colliders; c; c = c->nextOnNode_) Place(*c);
    // Children whose heights hang on this node.
    for (Transform* ch : t.children())
        if (ch->observer() == this) {
            const uint32_t cs = ch->observerSlot();
            if (cs < nodes_.size() && nodes_[cs].transform == ch) Recompute(cs);
        }
}

void PhysicsWorld::Reattach(uint32_t slot) {
    if (!nodes_[slot].structural) return;
    nodes_[slot].structural = false;
    Transform* t = nodes_[slot].transform;
    if (!t || t->parent() == nodes_[slot].parent) return;
    // A record holds one reference on its parent's record: it moves to the new parent's
    // chain, and the records below it stay as they are.
    const uint32_t oldParent = nodes_[slot].parentSlot;
    // The new chain first (Watch may move the records), then the old one is let go.
    const uint32_t newParent = t->parent() ? Watch(*t->parent()) : kNone;
    Unwatch(oldParent);
    Node& n = nodes_[slot];
    n.parent = t->parent();
    n.parentSlot = newParent;
    MarkDirty(slot, true);
}

// ------------------------------------------------------------------ colliders

void PhysicsWorld::Add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->Remove(c);
    c.world_ = this;
    c.slot_ = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    // Watch may grow nodes_, so the reference to the record is taken only afterwards. No height is
    // worked out here; the collider gets its place at the next FlushDirty.
    c.nodeSlot_ = Watch(c.transform());
    Node& n = nodes_[c.nodeSlot_];
    c.nextOnNode_ = n.colliders;
    n.colliders = &c;
    MarkDirty(c.nodeSlot_, true);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    if (c.placed_) Unplace(c);
    // Unlink from the node's list before Unwatch, which may reset the record and hand its slot to
    // the free list.
    Node& n = nodes_[c.nodeSlot_];
    for (Collider** link = &n.colliders; *link; link = &(*link)->nextOnNode_)
        if (*link == &c) {
            *link = c.nextOnNode_;
            break;
        }
    c.nextOnNode_ = nullptr;
    Unwatch(c.nodeSlot_);
    // The last collider fills the gap, so removal needs no shifting: with five registered,
    // removing slot 1 moves slot 4 there. If c is itself the last, it is assigned to itself and
    // then popped.
    const uint32_t i = c.slot_;
    colliders_[i] = colliders_.back();
    colliders_[i]->slot_ = i;
    colliders_.pop_back();
    c.world_ = nullptr;
}

void PhysicsWorld::Refresh(Collider& c) {
    if (c.world_ == this) MarkDirty(c.nodeSlot_, true);
}

void PhysicsWorld::ComputeInterval(const Collider& c, const Node& n, float& yMin, float& yMax) const {
    const glm::vec3 row(n.heightRow);
    if (c.shape() == ColliderShape::Sphere) {
        // A sphere at height 2 with radius 0.5 and a scale bound of 2 spans 1 to 3; the padding of
        // 1e-4 * (1 + 1 + 3) below widens that to 0.9995 to 3.0005.
        const float y = glm::dot(row, c.center()) + n.heightRow.w;
        const float r = c.radius() * n.scaleBound;
        yMin = y - r;
        yMax = y + r;
    } else {
        glm::vec3 mn, mx;
        c.LocalBounds(mn, mx);
        const glm::vec3 mid = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;
        const float y = glm::dot(row, mid) + n.heightRow.w;
        // Projects the half extents onto the height direction, which gives the tight vertical
        // reach of the tilted local box. Half extents of 1 with a row of (0.707, 0.707, 0) reach
        // about 1.414.
        const float e = glm::dot(glm::abs(row), half);
        yMin = y - e;
        yMax = y + e;
    }
    const float pad = kIntervalPad * (1.0f + std::fabs(yMin) + std::fabs(yMax));
    yMin -= pad;
    yMax += pad;
}

void PhysicsWorld::LocalBound(const Collider& c, glm::vec3& center, float& radius) const {
    const glm::vec3& bc = c.shapeBoundCenter_;
    const float br = c.shapeBoundRadius_;
    const Transform& t = c.transform();
    const glm::vec3 ls = t.localScale();
    // The bound lives in the parent's space, so it depends on this object's local pose alone and
    // stays valid however the ancestors move. The radius takes the largest axis plus a small
    // margin for rounding.
    center = t.localPosition() + t.localRotation() * (ls * bc);
    radius = br * std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)}) * (1.0f + 1e-5f) + 1e-6f;
}

void PhysicsWorld::Place(Collider& c) {
    float lo, hi;
    ComputeInterval(c, nodes_[c.nodeSlot_], lo, hi);
    // The bound in the parent's space follows the collider's own pose and shape only: a ring
    // taken again from its pool places its segments without working it out.
    if (c.localBoundStamp_ != c.transform().changeStamp()) {
        LocalBound(c, c.localBoundCenter_, c.localBoundRadius_);
        c.localBoundStamp_ = c.transform().changeStamp();
    }
    const glm::vec3 bc = c.localBoundCenter_;
    const float br = c.localBoundRadius_;
    if (c.placed_) {
        if (lo == c.yMin_ && hi == c.yMax_) {
            if (c.pending_) {
                Entry& e = pending_[c.pendingSlot_];
                e.boundCenter = bc;
                e.boundRadius = br;
                return;
            }
            auto it = std::lower_bound(sorted_.begin(), sorted_.end(), lo,
                                       [](const Entry& e, float v) { return e.yMin < v; });
            for (; it != sorted_.end() && it->yMin == lo; ++it)
                if (it->collider == &c) {
                    it->boundCenter = bc;
                    it->boundRadius = br;
                    return;
                }
        }
        Unplace(c);
    }
    c.yMin_ = lo;
    c.yMax_ = hi;
    c.placed_ = true;
    maxExtent_ = std::max(maxExtent_, hi - lo);
    if (!immediate_ && !std::isnan(lo)) {
        c.pending_ = true;
        c.pendingSlot_ = static_cast<uint32_t>(pending_.size());
        pending_.push_back(Entry{lo, hi, &c, bc, br});
        return;
    }
    if (!immediate_) {
        MergePending();
        immediate_ = true;
    }
    const auto at =
        std::upper_bound(sorted_.begin(), sorted_.end(), lo, [](float v, const Entry& e) { return v < e.yMin; });
    sorted_.insert(at, Entry{lo, hi, &c, bc, br});
}

void PhysicsWorld::Unplace(Collider& c) {
    c.placed_ = false;
    if (c.pending_) {
        c.pending_ = false;
        Entry& e = pending_[c.pendingSlot_];
        if (e.yMax - e.yMin >= maxExtent_) maxExtentStale_ = true;
        e.collider = nullptr;
        return;
    }
    // A ring's segments share a height and are removed in the order they were placed: the
    // next one is most often just after the last removed. The collider has one entry, so
    // where the search starts does not change which is found.
    auto it = sorted_.end();
    if (!immediate_ && lastHole_ < sorted_.size() && sorted_[lastHole_].yMin == c.yMin_) {
        for (auto i = sorted_.begin() + static_cast<std::ptrdiff_t>(lastHole_) + 1;
             i != sorted_.end() && i->yMin == c.yMin_; ++i)
            if (i->collider == &c) {
                it = i;
                break;
            }
    }
    if (it == sorted_.end()) {
        it = std::lower_bound(sorted_.begin(), sorted_.end(), c.yMin_,
                              [](const Entry& e, float v) { return e.yMin < v; });
        while (it != sorted_.end() && it->yMin == c.yMin_ && it->collider != &c) ++it;
        if (it == sorted_.end() || it->yMin != c.yMin_) return;
    }
    if (it->yMax - it->yMin >= maxExtent_) maxExtentStale_ = true;
    if (immediate_) {
        sorted_.erase(it);
    } else {
        it->collider = nullptr;
        ++holes_;
        lastHole_ = static_cast<size_t>(it - sorted_.begin());
        firstHole_ = std::min(firstHole_, lastHole_);
    }
}

void PhysicsWorld::MergePending() {
    lastHole_ = SIZE_MAX;  // the entries are about to move
    if (holes_ > 0) {
        // Nothing moves in sorted_ between merges: the entries before the first hole stay.
        const auto from = sorted_.begin() + static_cast<std::ptrdiff_t>(firstHole_);
        sorted_.erase(std::remove_if(from, sorted_.end(), [](const Entry& e) { return e.collider == nullptr; }),
                      sorted_.end());
        holes_ = 0;
        firstHole_ = SIZE_MAX;
    }
    if (pending_.empty()) return;
    // Inserting each entry after those of equal height already there, in placement order,
    // gives: the old entries first, then the new ones by height, ties in placement order.
    pendingOrder_.clear();
    for (uint32_t i = 0; i < pending_.size(); ++i) {
        Entry& e = pending_[i];
        if (!e.collider) continue;
        e.collider->pending_ = false;
        pendingOrder_.push_back(i);
    }
    const auto byHeight = [this](uint32_t a, uint32_t b) {
        const float ya = pending_[a].yMin, yb = pending_[b].yMin;
        return ya < yb || (!(yb < ya) && a < b);
    };
    // A spawned ring's segments share a height and come in placement order: most often
    // there is nothing to sort.
    if (!std::is_sorted(pendingOrder_.begin(), pendingOrder_.end(), byHeight))
        std::sort(pendingOrder_.begin(), pendingOrder_.end(), byHeight);
    merged_.clear();
    merged_.reserve(sorted_.size() + pendingOrder_.size());
    auto old = sorted_.begin();
    for (uint32_t i : pendingOrder_) {
        const Entry& e = pending_[i];
        // The old entries not above the new one go first, copied as one run (sorted_ holds
        // no NaN here, so they are a prefix of what is left).
        if (old != sorted_.end() && !(e.yMin < old->yMin)) {
            const auto stop =
                std::upper_bound(old, sorted_.end(), e.yMin, [](float v, const Entry& o) { return v < o.yMin; });
            merged_.insert(merged_.end(), old, stop);
            old = stop;
        }
        merged_.push_back(e);
    }
    merged_.insert(merged_.end(), old, sorted_.end());
    sorted_.swap(merged_);
    pending_.clear();
}

void PhysicsWorld::RecomputeMaxExtent() {
    maxExtent_ = 0.0f;
    for (const Entry& e : sorted_) maxExtent_ = std::max(maxExtent_, e.yMax - e.yMin);
    maxExtentStale_ = false;
    staleFlushes_ = 0;
}

// ------------------------------------------------------------------ the query

size_t PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out) {
    out.clear();
    lastCandidates_ = 0;
    // Written as a negated comparison so that a NaN radius is refused along with a negative one;
    // zero is allowed and tests a point.
    if (!(radius >= 0.0f) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return 0;  // a NaN sphere touches nothing
    FlushDirty();
    // No collider is taller than maxExtent_, so one starting below qlo - maxExtent_ ends below the
    // sphere. For a sphere at height 5 with radius 1 and a maximum of 3, the scan covers yMin from
    // 1 to 6. An entry spanning 1.5 to 2.5 lies in that range but is skipped in the loop, as 2.5 <
    // 4.
    const float qlo = center.y - radius, qhi = center.y + radius;
    const auto first = std::lower_bound(sorted_.begin(), sorted_.end(), qlo - maxExtent_,
                                        [](const Entry& e, float v) { return e.yMin < v; });
    const auto last = std::upper_bound(first, sorted_.end(), qhi, [](float v, const Entry& e) { return v < e.yMin; });
    // Candidates of one ring share a parent: the sphere's centre is taken into the
    // parent's frames once; each candidate is first culled by its bound in the parent's
    // local space, and a survivor costs one rotation by its local pose.
    const Transform* memoParent = nullptr;
    bool memoValid = false;
    glm::vec3 parentCenter{0.0f}, parentScale{1.0f}, parentLocal{0.0f};
    float localRadius = 0.0f;
    bool cullable = false;
    size_t candidates = 0;
    for (auto it = first; it != last; ++it) {
        if (it->yMax < qlo) continue;
        Collider& c = *it->collider;
        const Transform& t = c.transform();
        // A null parent is a real value for root objects, so a separate flag tells it apart from
        // nothing remembered yet.
        if (!memoValid || t.parent() != memoParent) {
            memoParent = t.parent();
            memoValid = true;
            const physics::Pose pp = physics::PoseOf(memoParent);
            parentCenter = glm::conjugate(pp.rotation) * (center - pp.position);
            parentScale = pp.scale;
            const float minScale = std::min({std::fabs(pp.scale.x), std::fabs(pp.scale.y), std::fabs(pp.scale.z)});
            // Dividing by a scale near zero would give useless local coordinates, so the cull is
            // skipped and the exact test decides alone.
            cullable = minScale > 1e-6f;
            if (cullable) {
                parentLocal = parentCenter / parentScale;
                // Dividing by the smallest axis keeps the cull conservative: radius 1 under a
                // scale of (2, 0.5, 1) becomes 2, though along x the sphere reaches only 0.5 local
                // units.
                localRadius = radius / minScale;  // never smaller than the sphere in local units
            }
        }
        if (cullable) {
            const glm::vec3 d = parentLocal - it->boundCenter;
            const float reach = localRadius + it->boundRadius;
            if (glm::dot(d, d) > reach * reach) continue;
        }
        ++candidates;
        // Translation and rotation are undone but scale is not, so the point stays in world units.
        // The combined scale goes to the exact test separately, and the radius can be passed
        // unchanged.
        const glm::vec3 rigid = glm::conjugate(t.localRotation()) * (parentCenter - parentScale * t.localPosition());
        if (physics::OverlapsRigid(c, rigid, parentScale * t.localScale(), radius)) out.push_back(&c);
    }
    lastCandidates_ = candidates;
    return out.size();
}

// ------------------------------------------------------------------ rigid bodies

void PhysicsWorld::Add(RigidBody& b) {
    if (b.world_ == this) return;
    b.world_ = this;
    bodies_.push_back(&b);
}

void PhysicsWorld::Remove(RigidBody& b) {
    if (b.world_ != this) return;
    // Erasing this way keeps the remaining bodies in their order of stepping.
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    b.world_ = nullptr;
}

void PhysicsWorld::Step(float dt) {
    const bool skipVisual = engine_.tweens().skipVisual();
    const size_t n = bodies_.size();
    for (size_t i = 0; i < n && i < bodies_.size(); ++i)
        if (!(skipVisual && bodies_[i]->visualOnly)) bodies_[i]->Integrate(dt, gravity);
}

}  // namespace eng
