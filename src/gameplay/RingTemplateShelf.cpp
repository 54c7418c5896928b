/*
 * Carries unused ring templates from one scene to the next. Remember records a finished template
 * in built_, the unload listener moves those still unchanged to kept_, and Take hands them to the
 * next build. A taken template loses its entry, so the builder has to call Remember for it again.
 * Change stamps and a part-by-part comparison decide whether a template still counts as freshly
 * built.
 */
#include "gameplay/RingTemplateShelf.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "gameplay/LevelPlatformType.h"
#include "gameplay/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/MeshRenderer.h"

namespace {

// Compares bytes, not values, so 0.0 and -0.0 differ. A false mismatch merely costs a rebuild of
// the template.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

RingTemplateShelf::RingTemplateShelf(eng::Engine& e) : engine_(&e) {
    // The listener holds a bare pointer to this shelf, so the shelf must live as long as unloads
    // can be announced.
    e.scenes().AddUnloadListener([this] { OnUnload(); });
}

// The radii and thickness are matched exactly: types with thickness 0.5 and 0.51 never share a
// template.
RingTemplateShelf::Key RingTemplateShelf::KeyOf(const LevelPlatformType& type) {
    return {type.name, type.elementsAmount, type.innerRadius, type.outerRadius, type.thickness};
}

// Entries whose ring has since been destroyed are left out.
size_t RingTemplateShelf::keptCount() const {
    size_t n = 0;
    for (const Entry& k : kept_)
        if (k.ring.Get()) ++n;
    return n;
}

// Call it once the template is complete and in place: the stamps taken here are the reference, and
// a later move makes the template unfit to keep.
void RingTemplateShelf::Remember(eng::GameObject& ring, const LevelPlatformType& type) {
    if (!enabled_) return;
    Entry entry;
    entry.key = KeyOf(type);
    entry.ring = eng::MakeHandle(&ring);
    entry.stamp = ring.transform().changeStamp();
    for (const eng::Transform* t : ring.transform().children()) {
        const eng::GameObject& part = t->gameObject();
        Part p;
        p.stamp = t->changeStamp();
        const auto& cs = part.components();
        // A built part has its renderer first and its collider second. A part of another make is
        // recorded with empty values, and Unchanged rejects it by its component count.
        if (cs.size() == 2) {
            if (const auto* r = eng::ComponentCast<eng::MeshRenderer>(cs[0].get())) p.mesh = r->mesh.get();
            if (const auto* c = eng::ComponentCast<eng::Collider>(cs[1].get())) {
                p.shape = c->ringSegment();
                p.center = c->center();
            }
        }
        entry.parts.push_back(p);
    }
    built_.push_back(std::move(entry));
}

bool RingTemplateShelf::Unchanged(const Entry& entry, const eng::GameObject& ring) {
    // The ring itself must be inactive while its parts are active in themselves, which is how a
    // template waits to be cloned.
    if (ring.destroyed() || ring.activeSelf() || ring.activeInHierarchy() ||
        ring.transform().changeStamp() != entry.stamp)
        return false;
    const auto& rc = ring.components();
    const auto* platform = rc.size() == 1 ? eng::ComponentCast<Platform>(rc[0].get()) : nullptr;
    if (!platform || platform->destroyed() || platform->awoken() || !platform->enabled()) return false;
    const auto& kids = ring.transform().children();
    // The part list must name the children in the same order, because a ring's layout is applied
    // through that list.
    if (kids.size() != entry.parts.size() ||
        !std::equal(kids.begin(), kids.end(), platform->platformParts.begin(), platform->platformParts.end()))
        return false;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Part& p = entry.parts[i];
        const eng::GameObject& part = kids[i]->gameObject();
        if (kids[i]->changeStamp() != p.stamp || !part.activeSelf() || part.destroyed() ||
            part.transform().childCount() != 0 || part.tag() != "Untagged")
            return false;
        const auto& cs = part.components();
        if (cs.size() != 2) return false;
        const auto* r = eng::ComponentCast<eng::MeshRenderer>(cs[0].get());
        const auto* c = eng::ComponentCast<eng::Collider>(cs[1].get());
        // The exact type is required: a subclass could pass the cast yet carry state that is not
        // compared here.
        if (!r || !c || typeid(*r) != typeid(eng::MeshRenderer) || typeid(*c) != typeid(eng::Collider)) return false;
        for (const auto* k : {static_cast<const eng::Component*>(r), static_cast<const eng::Component*>(c)})
            if (k->destroyed() || k->awoken() || !k->enabled()) return false;
        // The mesh pointer is just compared, never followed. A property block or a collider in the
        // physics world means the part has been in use.
        if (r->mesh.get() != p.mesh || r->HasPropertyBlock() || c->inWorld() ||
            c->shape() != eng::ColliderShape::RingSegment || !SameBits(c->ringSegment(), p.shape) ||
            !SameBits(c->center(), p.center))
            return false;
    }
    return ring.tag() == "Untagged";
}

// Clears leftovers first, then shelves this scene's templates, so a template nobody takes is
// dropped at the following unload. The clearing also runs when the shelf is switched off, which
// empties it.
void RingTemplateShelf::OnUnload() {
    // What the last build did not take goes with the scene it was kept for.
    for (Entry& k : kept_)
        if (eng::GameObject* o = k.ring.Get()) {
            const std::vector<eng::GameObject*> one{o};
            engine_->Unshelve(one);
            engine_->Destroy(o);
        }
    kept_.clear();
    if (!enabled_) {
        built_.clear();
        return;
    }
    for (Entry& b : built_) {
        eng::GameObject* ring = b.ring.Get();
        if (!ring || !Unchanged(b, *ring)) continue;
        // Only a template the unload would destroy: one whose scene outlives it stays put.
        const eng::Transform* top = &ring->transform();
        while (top->parent()) top = top->parent();
        if (top->gameObject().keptAcrossLoads()) continue;
        // Detached first so that the ring alone is shelved, without the parent that goes with the
        // scene.
        ring->transform().SetParent(nullptr, false);
        if (!engine_->ShelveAsUnloaded(*ring)) continue;
        b.ring = eng::MakeHandle(ring);  // the old handles read null now
        kept_.push_back(std::move(b));
    }
    built_.clear();
}

// Each call hands out one template and removes its entry, so a build that needs two of the same
// type needs two kept ones. On null the caller builds its own.
eng::GameObject* RingTemplateShelf::Take(const LevelPlatformType& type, eng::Transform& parent,
                                         const std::shared_ptr<eng::Material>& material) {
    if (!enabled_ || kept_.empty()) return nullptr;
    const Key key = KeyOf(type);
    for (size_t i = 0; i < kept_.size(); ++i) {
        if (!(kept_[i].key == key)) continue;
        eng::GameObject* ring = kept_[i].ring.Get();
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        if (!ring) return nullptr;
        const std::vector<eng::GameObject*> one{ring};
        engine_->Unshelve(one);  // registered as a fresh build registers its objects
        ring->transform().SetParent(&parent, false);
        // The material is not part of the key or of the comparison, so the parts still carry the
        // previous build's and must be given the new one.
        for (eng::Transform* t : ring->transform().children())
            if (auto* r = t->gameObject().GetComponent<eng::MeshRenderer>()) r->sharedMaterial = material;
        // A fresh template's ring has never been set up.
        if (auto* platform = ring->GetComponent<Platform>()) platform->ResetAsCloneOf(*platform);
        ++taken_;
        return ring;
    }
    return nullptr;
}
