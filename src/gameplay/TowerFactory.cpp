#include "gameplay/TowerFactory.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/base/PortableMath.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/RingTemplateShelf.h"
#include "platform/core/Engine.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/MeshCache.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/physics/Collider.h"

namespace {

constexpr float kPillarRadiusShare = 0.85f;  // of the smallest inner radius

eng::ParticleEffect* MakeEffectTemplate(eng::Engine& e, eng::Transform* parent, const char* name,
                                        const glm::vec4& color, int burst) {
    eng::GameObject* o = e.CreateGameObject(name, parent);
    auto* p = o->AddComponent<eng::ParticleEffect>();
    p->duration = 0.25f;
    p->lifetime = 0.6f;
    p->rate = 0.0f;
    p->burst = burst;
    p->speed = 220.0f;  // screen-space units: the effects live under the UI canvas
    p->size = 26.0f;
    p->color = color;
    o->SetActive(false);
    return p;
}

// A segment's mesh, its origin moved to `centre` (which the shape decides). Every load of
// the scene builds the same ring templates and no one edits a mesh once it is made, so
// each shape is built once for the process and shared.
std::shared_ptr<eng::Mesh> SegmentMesh(const LevelPlatformType& type, float start, float span,
                                       const glm::vec3& centre) {
    return eng::MeshCache::Get("ring segment", {type.innerRadius, type.outerRadius, start, span, type.thickness}, [&] {
        auto mesh = eng::MakeRingSegmentMesh(type.innerRadius, type.outerRadius, start, span, type.thickness);
        for (glm::vec3& v : mesh->vertices) v -= centre;
        mesh->MarkChanged();
        return mesh;
    });
}

}  // namespace

eng::GameObject* TowerFactory::BuildRingTemplate(eng::Engine& e, const LevelPlatformType& type, eng::Transform* parent,
                                                 const std::shared_ptr<eng::Material>& material) {
    // The last load's template of this type, left as it was built, is this one (see
    // RingTemplateShelf); a template with no parent is no tower's and is never kept.
    RingTemplateShelf* shelf = parent ? &e.Get<RingTemplateShelf>() : nullptr;
    if (shelf)
        if (eng::GameObject* kept = shelf->Take(type, *parent, material)) {
            shelf->Remember(*kept, type);
            return kept;
        }
    eng::GameObject* ring = e.CreateGameObject(fmt::format("Ring {}", type.name), parent);
    ring->SetActive(false);
    auto* platform = ring->AddComponent<Platform>();
    const int n = std::max(1, type.elementsAmount);
    const float span = 360.0f / static_cast<float>(n);
    const float mid = 0.5f * (type.innerRadius + type.outerRadius);
    platform->platformParts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float start = span * static_cast<float>(i);
        const float a = glm::radians(start + 0.5f * span);
        const glm::vec3 centre(mid * eng::pmath::Cos(a), 0.0f, -mid * eng::pmath::Sin(a));
        eng::GameObject* part = e.CreateGameObject(fmt::format("Part {}", i), &ring->transform());
        part->transform().SetLocalPosition(centre);
        // The shape stays where the ring has it; the part's origin moves to its middle.
        part->AddComponent<eng::MeshRenderer>(SegmentMesh(type, start, span, centre), material);
        eng::RingSegmentShape shape;
        shape.innerRadius = type.innerRadius;
        shape.outerRadius = type.outerRadius;
        shape.startDegrees = start;
        shape.spanDegrees = span;
        shape.thickness = type.thickness;
        eng::Collider* c = eng::Collider::AddRingSegment(*part, shape);
        c->SetRingSegment(shape, -centre);
        platform->platformParts.push_back(&part->transform());
    }
    if (shelf) shelf->Remember(*ring, type);
    return ring;
}

TowerObjects TowerFactory::Build(eng::Engine& e, eng::Transform* parent, LevelDatabase& db, ProjectData* tuning) {
    TowerObjects t;
    t.defaultPlatformMaterial = std::make_shared<eng::Material>("PlatformDefault", glm::vec4(1.0f));
    t.obstaclePlatformMaterial = std::make_shared<eng::Material>("PlatformObstacle", kObstacleColor);
    t.pillarMaterial = std::make_shared<eng::Material>("Pillar", kPillarColor);

    t.root = e.CreateGameObject("Tower", parent);
    t.platformsContainer = e.CreateGameObject("Platforms", &t.root->transform());
    // Pooled rings join the container at their first use; at fire pace about 40 are out
    // at once. Room for them up front keeps a smash free of allocation.
    t.platformsContainer->transform().ReserveChildren(64);
    t.templates = e.CreateGameObject("Templates", &t.root->transform());
    t.templates->SetActive(false);

    float smallestInner = 0.6f;
    for (size_t i = 0; i < db.levelPlatformTypes.size(); ++i) {
        LevelPlatformType& type = db.levelPlatformTypes[i];
        smallestInner = i == 0 ? type.innerRadius : std::min(smallestInner, type.innerRadius);
        eng::GameObject* ring = BuildRingTemplate(e, type, &t.templates->transform(), t.defaultPlatformMaterial);
        type.ringTemplate = eng::MakeHandle(ring);
        t.ringTemplates.push_back(ring);
    }

    // A cylinder from y = -1 to 1: scaled by the row count at a height of rows - 1 it
    // reaches from below the bottom ring to far above the top one.
    t.pillar = e.CreateGameObject("Pillar", &t.root->transform());
    t.pillar->AddComponent<eng::MeshRenderer>(eng::MeshCache::Cylinder(kPillarRadiusShare * smallestInner, 2.0f),
                                              t.pillarMaterial);

    t.moneyEffect = MakeEffectTemplate(e, &t.templates->transform(), "MoneyEffect", {0.30f, 0.85f, 0.40f, 1.0f}, 14);
    t.goldEffect = MakeEffectTemplate(e, &t.templates->transform(), "GoldEffect", {1.0f, 0.80f, 0.20f, 1.0f}, 14);
    // Candy, Feather, Flower, Gear, Leaf, Note, Tetris.
    const glm::vec4 itemColors[kLuckyRollItems] = {{1.0f, 0.45f, 0.70f, 1.0f},  {0.95f, 0.95f, 1.0f, 1.0f},
                                                   {1.0f, 0.60f, 0.85f, 1.0f},  {0.65f, 0.68f, 0.75f, 1.0f},
                                                   {0.45f, 0.85f, 0.35f, 1.0f}, {0.40f, 0.55f, 1.0f, 1.0f},
                                                   {1.0f, 0.55f, 0.15f, 1.0f}};
    for (int i = 0; i < kLuckyRollItems; ++i)
        t.itemEffects.push_back(MakeEffectTemplate(e, &t.templates->transform(),
                                                   fmt::format("ItemEffect {}", i).c_str(), itemColors[i], 12));

    eng::GameObject* controllerObject = e.CreateGameObject("LevelController", &t.root->transform());
    LevelController* lc = controllerObject->AddComponent<LevelController>();
    lc->projectData = tuning;
    lc->platformsContainer = TransformHandle(&t.platformsContainer->transform());
    lc->pillarTransform = TransformHandle(&t.pillar->transform());
    lc->moneyEffectObj = eng::MakeHandle(t.moneyEffect);
    lc->goldEffectObj = eng::MakeHandle(t.goldEffect);
    for (eng::ParticleEffect* p : t.itemEffects) lc->itemEffectObj.push_back(eng::MakeHandle(p));
    lc->defaultPlatformMaterial = t.defaultPlatformMaterial;
    lc->obstaclePlatformMaterial = t.obstaclePlatformMaterial;
    t.levelController = lc;
    return t;
}
