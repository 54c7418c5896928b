// UiSystem: canvases, layout, the draw list, hit tests and pointer events of the UI model.
//
// Sections:
//   registration                    Register, Unregister, canvases, SortCanvases
//   layout and the draw list        UpdateLayout, BuildDrawList, Collect
//   hit tests                       Raycast, HitIn, RaycastAll, ScreenRect
//   pointer events                  PointerDown, PointerUp, PointerMove, PointerLeave, ReleaseAll
//   URLs and the window mapping     OpenURL, ReferenceViewport, WindowToReference

#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGridLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace eng {

namespace {

// Which of the UI kinds a component is, found once per dynamic type and kept in a small
// open-addressed table (types are never evicted, so two types cannot keep displacing each
// other): one lookup per component instead of a cast per kind.
enum UiKind : uint16_t {
    kRect = 1,
    kImage = 2,
    kRawImage = 4,
    kText = 8,
    kButton = 16,
    kDownHandler = 32,
    kUpHandler = 64,
    kClickHandler = 128,
    kEnterHandler = 256,
    kExitHandler = 512,
};

uint16_t KindsByCast(Component* c) {
    uint16_t k = 0;
    if (dynamic_cast<RectTransform*>(c)) k |= kRect;
    if (dynamic_cast<UiImage*>(c)) k |= kImage;
    if (dynamic_cast<UiRawImage*>(c)) k |= kRawImage;
    if (dynamic_cast<UiText*>(c)) k |= kText;
    if (dynamic_cast<UiButton*>(c)) k |= kButton;
    if (dynamic_cast<PointerDownHandler*>(c)) k |= kDownHandler;
    if (dynamic_cast<PointerUpHandler*>(c)) k |= kUpHandler;
    if (dynamic_cast<PointerClickHandler*>(c)) k |= kClickHandler;
    if (dynamic_cast<PointerEnterHandler*>(c)) k |= kEnterHandler;
    if (dynamic_cast<PointerExitHandler*>(c)) k |= kExitHandler;
    return k;
}

// Set in a component's type tags once its kinds are known (a component of no UI kind then
// reads as known, not as unset).
constexpr uint16_t kKindsKnown = 0x8000;

// A value kept per dynamic type in a small open-addressed table (per thread).
template <class V, size_t kRows>
struct ByType {
    static_assert((kRows & (kRows - 1)) == 0 && kRows >= 2);
    struct Entry {
        const std::type_info* type;
        V value;
    };
    Entry rows[kRows] = {};
    // The row holding `type`, or the empty row it would take (type null), or null when full.
    Entry* Find(const std::type_info* type) {
        // Multiplicative hashing: type records lie close together, so their low bits repeat.
        constexpr int kShift = 64 - std::countr_zero(kRows);
        size_t i = static_cast<size_t>(
            (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull) >> kShift);
        for (size_t probe = 0; probe < kRows; ++probe, i = (i + 1) % kRows)
            if (rows[i].type == type || !rows[i].type) return &rows[i];
        return nullptr;
    }
};

uint16_t UiKindsByType(Component* c) {
    thread_local ByType<uint16_t, 256> table;
    const std::type_info* dyn = &typeid(*c);
    auto* e = table.Find(dyn);
    if (!e) return KindsByCast(c);  // more types than rows: answered without keeping
    if (!e->type) *e = {dyn, KindsByCast(c)};
    return e->value;
}

// A component's type never changes, so its kinds are kept on it after the first look.
uint16_t UiKindsOf(Component* c) {
    uint16_t tags = c->typeTags();
    if (!(tags & kKindsKnown)) {
        tags = UiKindsByType(c) | kKindsKnown;
        c->SetTypeTags(tags);
    }
    return static_cast<uint16_t>(tags & ~kKindsKnown);
}

template <class H>
constexpr uint16_t HandlerKind() {
    if constexpr (std::is_same_v<H, PointerDownHandler>) return kDownHandler;
    if constexpr (std::is_same_v<H, PointerUpHandler>) return kUpHandler;
    if constexpr (std::is_same_v<H, PointerClickHandler>) return kClickHandler;
    if constexpr (std::is_same_v<H, PointerEnterHandler>) return kEnterHandler;
    if constexpr (std::is_same_v<H, PointerExitHandler>) return kExitHandler;
}

// A live, enabled handler of kind H on an active object.
template <class H>
bool IsActiveHandler(Component* c) {
    return (UiKindsOf(c) & HandlerKind<H>()) != 0 && c->isActiveAndEnabled();
}

template <class H>
bool HasHandler(const GameObject& o) {
    for (const auto& c : o.components())
        if (IsActiveHandler<H>(c.get())) return true;
    return false;
}

template <class H>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (!o->destroyed() && HasHandler<H>(*o)) return o;
    return nullptr;
}

// A component's handler interface H. The cross-cast walks the dynamic type's whole base
// graph on every call; the interface lies at the same offset in every object of one
// dynamic type, so that offset is found once per type (by the cast) and kept.
template <class H>
H* HandlerOf(Component* c) {
    thread_local ByType<std::ptrdiff_t, 64> table;
    const std::type_info* dyn = &typeid(*c);
    auto* e = table.Find(dyn);
    if (e && e->type) return reinterpret_cast<H*>(reinterpret_cast<char*>(c) + e->value);
    H* h = dynamic_cast<H*>(c);
    // A type that is no H is not kept: it is never asked for twice. More types than rows:
    // answered without keeping.
    if (e && h) *e = {dyn, reinterpret_cast<char*>(h) - reinterpret_cast<char*>(c)};
    return h;
}

// Calls every enabled handler of kind H on the object; components added meanwhile wait.
template <class H, class F>
void Execute(GameObject& o, F&& call) {
    const size_t n = o.components().size();
    for (size_t i = 0; i < n && i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (IsActiveHandler<H>(c)) call(*HandlerOf<H>(c));
    }
}

// What the draw list and the hit test read of one object, in one pass over its components:
// the first live rect transform, and the first enabled, live graphic of each kind and button
// (what GetComponent and a search for the first enabled one would give, in one walk).
struct UiParts {
    const RectTransform* rectTransform = nullptr;
    UiImage* image = nullptr;
    UiRawImage* rawImage = nullptr;
    UiText* text = nullptr;
    UiButton* button = nullptr;
};

UiParts ReadParts(const GameObject& o, bool withButton) {
    UiParts p;
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (c->destroyed()) continue;
        const uint16_t kinds = UiKindsOf(c);
        if ((kinds & (kRect | kImage | kRawImage | kText | kButton)) == 0) continue;
        if ((kinds & kRect) && !p.rectTransform) p.rectTransform = static_cast<RectTransform*>(c);
        if (!c->enabled()) continue;
        if ((kinds & kImage) && !p.image) p.image = static_cast<UiImage*>(c);
        if ((kinds & kRawImage) && !p.rawImage) p.rawImage = static_cast<UiRawImage*>(c);
        if ((kinds & kText) && !p.text) p.text = static_cast<UiText*>(c);
        if (withButton && (kinds & kButton) && !p.button) p.button = static_cast<UiButton*>(c);
    }
    return p;
}

bool IsTarget(const UiParts& p) {
    return (p.image && p.image->raycastTarget) || (p.rawImage && p.rawImage->raycastTarget) ||
           (p.text && p.text->raycastTarget);
}

glm::mat3 LocalMatrix2D(const Transform& t) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation());
    const glm::vec3 s = t.localScale();
    const glm::vec3 p = t.localPosition();
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(r[0][0] * s.x, r[0][1] * s.x, 0.0f);
    m[1] = glm::vec3(r[1][0] * s.y, r[1][1] * s.y, 0.0f);
    m[2] = glm::vec3(p.x, p.y, 1.0f);
    return m;
}

// The point lies in the rectangle [mn, mx] of local units under the matrix (what
// UiElementView::Contains answers, without making a view).
bool RectContains(const glm::mat3& localToScreen, const glm::vec2& mn, const glm::vec2& mx, const glm::vec2& p) {
    const float det = localToScreen[0][0] * localToScreen[1][1] - localToScreen[1][0] * localToScreen[0][1];
    if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing
    const glm::vec3 local = glm::inverse(localToScreen) * glm::vec3(p, 1.0f);
    return local.x >= mn.x && local.x <= mx.x && local.y >= mn.y && local.y <= mx.y;
}

// A node's local-to-screen matrix during a hit test, made only when something asks for it
// (a raycast target at or below the node): most nodes a tap passes are plain leaves or
// hold only those. The product is the draw list's, the parent's matrix times the local one.
struct LazyScreenMatrix {
    const LazyScreenMatrix* parent = nullptr;
    const Transform* local = nullptr;
    mutable glm::mat3 m{1.0f};
    mutable bool made = false;

    const glm::mat3& Get() const {
        if (!made) {
            m = parent->Get() * LocalMatrix2D(*local);
            made = true;
        }
        return m;
    }
};

// Raycast's walk of one subtree (an active, live object): its topmost raycast target at
// the point, or null.
GameObject* HitIn(GameObject& o, const LazyScreenMatrix& toScreen, glm::vec2 parentSize, glm::vec2 parentPivot,
                  const glm::vec2& point) {
    const auto& children = o.transform().children();
    const UiParts parts = ReadParts(o, false);
    const bool target = IsTarget(parts);
    if (!target && children.empty()) return nullptr;
    const RectTransform* rt = parts.rectTransform;
    const glm::vec2 size = rt ? (rt->anchorMax - rt->anchorMin) * parentSize + rt->sizeDelta : parentSize;
    const glm::vec2 pivot = rt ? rt->pivot : parentPivot;
    for (size_t k = children.size(); k-- > 0;) {
        GameObject& child = children[k]->gameObject();
        // Hidden branches are the most common children: skipped without a call.
        if (!child.activeInHierarchy() || child.destroyed()) continue;
        const LazyScreenMatrix childToScreen{&toScreen, &child.transform()};
        if (GameObject* hit = HitIn(child, childToScreen, size, pivot, point)) return hit;
    }
    if (!target) return nullptr;
    return RectContains(toScreen.Get(), -pivot * size, (glm::vec2(1.0f) - pivot) * size, point) ? &o : nullptr;
}

}  // namespace

bool UiElementView::IsRaycastTarget() const {
    return (image && image->raycastTarget) || (rawImage && rawImage->raycastTarget) || (text && text->raycastTarget);
}

bool UiElementView::Contains(const glm::vec2& p) const { return RectContains(localToScreen, min, max, p); }

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem::~UiSystem() {
    for (Canvas* c : canvases_) c->system_ = nullptr;
    for (UiGridLayout* g : grids_) g->system_ = nullptr;
}

// ------------------------------------------------------------------ registration

void UiSystem::Register(Canvas& c) {
    if (c.system_ == this) return;
    c.system_ = this;
    c.enableOrder_ = nextCanvasOrder_++;
    canvases_.push_back(&c);
}

void UiSystem::Unregister(Canvas& c) {
    if (c.system_ != this) return;
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
    c.system_ = nullptr;
}

void UiSystem::Register(UiGridLayout& g) {
    if (g.system_ == this) return;
    g.system_ = this;
    grids_.push_back(&g);
}

void UiSystem::Unregister(UiGridLayout& g) {
    if (g.system_ != this) return;
    grids_.erase(std::remove(grids_.begin(), grids_.end(), &g), grids_.end());
    g.system_ = nullptr;
}

const std::vector<Canvas*>& UiSystem::canvases() {
    SortCanvases();
    return canvases_;
}

void UiSystem::SortCanvases() {
    // sortingOrder is a plain field: sort on every use (a handful of canvases; the key is
    // unique, so std::sort gives a stable, allocation-free order).
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
}

// ------------------------------------------------------------------ layout and the draw list

void UiSystem::UpdateLayout() {
    const size_t n = grids_.size();
    for (size_t i = 0; i < n && i < grids_.size(); ++i) {
        UiGridLayout* g = grids_[i];
        if (g->isActiveAndEnabled()) g->SetLayout();
    }
}

void UiSystem::BuildDrawList(std::vector<UiElementView>& out) {
    out.clear();
    UpdateLayout();
    SortCanvases();
    for (Canvas* c : canvases_) {
        GameObject& root = c->gameObject();
        if (!c->isActiveAndEnabled()) continue;
        const glm::vec2 ref = referenceResolution();
        const glm::vec2 pivot = UiElementPivot(root);
        glm::mat3 m(1.0f);
        m[2] = glm::vec3(pivot * ref, 1.0f);
        UiElementView v;
        v.object = &root;
        v.rectTransform = root.GetComponent<RectTransform>();
        v.canvas = c;
        v.localToScreen = m;
        v.min = -pivot * ref;
        v.max = (glm::vec2(1.0f) - pivot) * ref;
        v.depth = 0;
        const UiParts parts = ReadParts(root, true);
        v.image = parts.image;
        v.rawImage = parts.rawImage;
        v.text = parts.text;
        v.button = parts.button;
        out.push_back(v);
        for (Transform* ch : root.transform().children()) Collect(ch->gameObject(), m, ref, pivot, *c, 1, out);
    }
}

void UiSystem::Collect(GameObject& o, const glm::mat3& parentToScreen, glm::vec2 parentSize, glm::vec2 parentPivot,
                       const Canvas& canvas, int depth, std::vector<UiElementView>& out) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    const UiParts parts = ReadParts(o, true);
    const RectTransform* rt = parts.rectTransform;
    const glm::vec2 size = rt ? (rt->anchorMax - rt->anchorMin) * parentSize + rt->sizeDelta : parentSize;
    const glm::vec2 pivot = rt ? rt->pivot : parentPivot;
    UiElementView v;
    v.object = &o;
    v.rectTransform = rt;
    v.canvas = &canvas;
    v.localToScreen = parentToScreen * LocalMatrix2D(o.transform());
    v.min = -pivot * size;
    v.max = (glm::vec2(1.0f) - pivot) * size;
    v.depth = depth;
    v.image = parts.image;
    v.rawImage = parts.rawImage;
    v.text = parts.text;
    v.button = parts.button;
    const glm::mat3 m = v.localToScreen;
    out.push_back(v);
    for (Transform* ch : o.transform().children()) Collect(ch->gameObject(), m, size, pivot, canvas, depth + 1, out);
}

// ------------------------------------------------------------------ hit tests

// The draw list backwards (a node's children, last first, before the node itself), stopping
// at the first hit: the answer of scanning the built list from its end, without building
// what lies under the hit. The matrices are the draw list's, made by the same products.
GameObject* UiSystem::Raycast(const glm::vec2& point) {
    UpdateLayout();
    SortCanvases();
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        const Canvas* c = *it;
        if (!c->isActiveAndEnabled() || !c->blocksRaycasts) continue;
        GameObject& root = c->gameObject();
        const glm::vec2 ref = referenceResolution();
        const glm::vec2 pivot = UiElementPivot(root);
        LazyScreenMatrix rootToScreen;
        rootToScreen.m[2] = glm::vec3(pivot * ref, 1.0f);
        rootToScreen.made = true;
        const auto& children = root.transform().children();
        for (size_t k = children.size(); k-- > 0;) {
            GameObject& child = children[k]->gameObject();
            if (!child.activeInHierarchy() || child.destroyed()) continue;
            const LazyScreenMatrix childToScreen{&rootToScreen, &child.transform()};
            if (GameObject* hit = HitIn(child, childToScreen, ref, pivot, point)) return hit;
        }
        if (!IsTarget(ReadParts(root, false))) continue;
        if (RectContains(rootToScreen.m, -pivot * ref, (glm::vec2(1.0f) - pivot) * ref, point)) return &root;
    }
    return nullptr;
}

void UiSystem::RaycastAll(const glm::vec2& point, std::vector<GameObject*>& out) {
    out.clear();
    BuildDrawList(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it)
        if (it->canvas->blocksRaycasts && it->IsRaycastTarget() && it->Contains(point)) out.push_back(it->object);
}

// The element's entry of the draw list, found without building the list: the first canvas
// in drawing order whose tree holds the object on a live, active path, and the matrices
// and sizes of that path, made by the same products as Collect's.
bool UiSystem::ScreenRect(const GameObject& o, glm::vec2& mn, glm::vec2& mx) {
    UpdateLayout();
    SortCanvases();
    pathScratch_.clear();
    for (const Transform* t = &o.transform(); t; t = t->parent()) pathScratch_.push_back(&t->gameObject());
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        GameObject& root = c->gameObject();
        const auto at = std::find(pathScratch_.begin(), pathScratch_.end(), &root);
        if (at == pathScratch_.end()) continue;
        const glm::vec2 ref = referenceResolution();
        glm::vec2 pivot = UiElementPivot(root);
        glm::vec2 size = ref;
        glm::mat3 m(1.0f);
        m[2] = glm::vec3(pivot * ref, 1.0f);
        bool reached = true;
        for (auto it = std::make_reverse_iterator(at); it != pathScratch_.rend(); ++it) {
            const GameObject& node = **it;
            if (!node.activeInHierarchy() || node.destroyed()) {
                reached = false;
                break;
            }
            const RectTransform* rt = ReadParts(node, false).rectTransform;
            size = rt ? (rt->anchorMax - rt->anchorMin) * size + rt->sizeDelta : size;
            pivot = rt ? rt->pivot : pivot;
            m = m * LocalMatrix2D(node.transform());
        }
        if (!reached) continue;
        const glm::vec2 vmin = -pivot * size, vmax = (glm::vec2(1.0f) - pivot) * size;
        const glm::vec2 corners[4] = {{vmin.x, vmin.y}, {vmax.x, vmin.y}, {vmin.x, vmax.y}, {vmax.x, vmax.y}};
        mn = glm::vec2(INFINITY);
        mx = glm::vec2(-INFINITY);
        for (const glm::vec2& corner : corners) {
            const glm::vec2 p(m * glm::vec3(corner, 1.0f));
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ pointer events

UiSystem::Pointer& UiSystem::PointerState(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.emplace_back();
    pointers_.back().id = id;
    return pointers_.back();
}

const UiSystem::Pointer* UiSystem::FindPointer(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

bool UiSystem::IsPointerDown(int id) const {
    const Pointer* p = FindPointer(id);
    return p && p->down;
}

GameObject* UiSystem::pressedObject(int id) const {
    const Pointer* p = FindPointer(id);
    return p && p->down ? p->press.Get() : nullptr;
}

void UiSystem::UpdateHover(Pointer& p, GameObject* target) {
    GameObject* current = p.hovered.empty() ? nullptr : p.hovered.front().Get();
    if (current == target && (target || p.hovered.empty())) return;
    chainScratch_.clear();
    for (GameObject* o = target; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        chainScratch_.push_back(o);
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.hit = target;
    // Exits: objects left behind, from the old target upwards.
    const std::vector<Handle<GameObject>> old = std::move(p.hovered);
    p.hovered.clear();
    for (const auto& h : old) {
        GameObject* o = h.Get();
        if (!o || std::find(chainScratch_.begin(), chainScratch_.end(), o) != chainScratch_.end()) continue;
        Execute<PointerExitHandler>(*o, [&](PointerExitHandler& x) { x.OnPointerExit(e); });
    }
    // The new chain is recorded before the enters run, so an enter that moves the UI
    // sees a consistent hover state.
    for (GameObject* o : chainScratch_) p.hovered.push_back(MakeHandle(o));
    const std::vector<GameObject*> chain = chainScratch_;
    for (GameObject* o : chain) {
        const bool wasIn =
            std::any_of(old.begin(), old.end(), [o](const Handle<GameObject>& h) { return h.Is(o) && h.IsAlive(); });
        if (wasIn) continue;
        if (auto* live = MakeHandle(o).Get())
            Execute<PointerEnterHandler>(*live, [&](PointerEnterHandler& x) { x.OnPointerEnter(e); });
    }
}

void UiSystem::PointerDown(const glm::vec2& point, int pointerId) {
    Pointer& p = PointerState(pointerId);
    if (p.down) return;  // a second down without an up (key repeat): ignored
    p.down = true;
    p.position = p.pressPosition = point;
    GameObject* hit = Raycast(point);
    const Handle<GameObject> hitHandle = MakeHandle(hit);
    UpdateHover(PointerState(pointerId), hit);
    hit = hitHandle.Get();
    PointerEventData e;
    e.pointerId = pointerId;
    e.position = e.pressPosition = point;
    e.hit = hit;
    GameObject* press = FindHandler<PointerDownHandler>(hit);
    if (press) {
        const Handle<GameObject> ph = MakeHandle(press);
        Execute<PointerDownHandler>(*press, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
        press = ph.Get();
    } else {
        press = FindHandler<PointerClickHandler>(hit);
    }
    PointerState(pointerId).press = MakeHandle(press);
}

void UiSystem::PointerUp(const glm::vec2& point, int pointerId) {
    Pointer* found = nullptr;
    for (Pointer& q : pointers_)
        if (q.id == pointerId) found = &q;
    if (!found || !found->down) return;
    found->down = false;
    found->position = point;
    const glm::vec2 pressPos = found->pressPosition;
    GameObject* press = found->press.Get();
    found->press.Reset();
    GameObject* hit = Raycast(point);
    const Handle<GameObject> hitHandle = MakeHandle(hit), pressHandle = MakeHandle(press);
    PointerEventData e;
    e.pointerId = pointerId;
    e.position = point;
    e.pressPosition = pressPos;
    e.hit = hit;
    if (press) Execute<PointerUpHandler>(*press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    hit = hitHandle.Get();
    press = pressHandle.Get();
    if (press && press == FindHandler<PointerClickHandler>(hit))
        Execute<PointerClickHandler>(*press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    UpdateHover(PointerState(pointerId), hitHandle.Get());
}

void UiSystem::PointerMove(const glm::vec2& point, int pointerId) {
    PointerState(pointerId).position = point;
    GameObject* hit = Raycast(point);
    UpdateHover(PointerState(pointerId), hit);
}

void UiSystem::PointerLeave(int pointerId) {
    Pointer& p = PointerState(pointerId);
    UpdateHover(p, nullptr);
}

void UiSystem::ReleaseAll() {
    for (size_t i = 0; i < pointers_.size(); ++i)
        if (pointers_[i].down) PointerUp(pointers_[i].position, pointers_[i].id);
}

// ------------------------------------------------------------------ URLs and the window mapping

void UiSystem::OpenURL(std::string_view url) {
    if (url.empty()) {
        engine_.log().Warning("OpenURL: empty address ignored");
        return;
    }
    openedUrls_.emplace_back(url);
    engine_.log().Info("OpenURL: " + std::string(url));
    // Only a windowed run with video up has a desktop to open it on.
    if (!engine_.options().headless && urlOpener_) {
        if (const std::string failure = urlOpener_(std::string(url)); !failure.empty())
            engine_.log().Warning("OpenURL failed: " + failure);
    }
}

UiViewport UiSystem::ReferenceViewport(int w, int h) {
    UiViewport v;
    if (w <= 0 || h <= 0) {
        v.scale = 0.0f;  // a minimised window shows nothing
        return v;
    }
    v.scale = std::min(static_cast<float>(w) / kReferenceWidth, static_cast<float>(h) / kReferenceHeight);
    v.width = static_cast<int>(std::lround(kReferenceWidth * v.scale));
    v.height = static_cast<int>(std::lround(kReferenceHeight * v.scale));
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

glm::vec2 UiSystem::WindowToReference(const glm::vec2& px, int w, int h) {
    const UiViewport v = ReferenceViewport(w, h);
    if (v.scale <= 0.0f) return {0.0f, 0.0f};
    return {(px.x - static_cast<float>(v.x)) / v.scale, kReferenceHeight - (px.y - static_cast<float>(v.y)) / v.scale};
}

}  // namespace eng
