// The tower's ring templates kept across scene loads: a reload takes back the templates the
// last load left as they were built, so that the scene comes out as a fresh build makes it;
// a template changed in any way, or a type that changed, is built anew.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/ProjectData.h"
#include "gameplay/RingTemplateShelf.h"
#include "gameplay/TowerFactory.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/MeshRenderer.h"

namespace {

LevelPlatformType MakeType(const char* name, int segments, float inner = 0.6f) {
    LevelPlatformType t;
    t.name = name;
    t.elementsAmount = segments;
    t.innerRadius = inner;
    return t;
}

// An engine with a scene "Tower" that builds the factory's content under a root, as the
// game scene does.
struct TowerScene {
    eng::Engine engine{eng::EngineOptions{}};
    LevelDatabase db;
    ProjectData tuning;
    TowerObjects tower;

    explicit TowerScene(bool keep) {
        engine.Get<RingTemplateShelf>().SetEnabled(keep);
        db.levelPlatformTypes = {MakeType("Twelve", 12), MakeType("Eight", 8), MakeType("Wide", 12, 0.4f)};
        engine.scenes().Register("Tower", [this](eng::Engine& e) {
            eng::GameObject* root = e.CreateGameObject("Game");
            tower = TowerFactory::Build(e, &root->transform(), db, &tuning);
        });
    }
    void Load() { engine.scenes().LoadSceneNow("Tower"); }
    uint64_t taken() { return engine.Get<RingTemplateShelf>().takenCount(); }
};

// What a reader of the scene can see of a subtree: names, flags, order, the components in
// their order and the state the rings' clones copy from a template.
void Describe(const eng::GameObject& o, const TowerObjects& t, std::string& out) {
    out += o.name() + (o.activeSelf() ? " on" : " off") + (o.activeInHierarchy() ? "/on" : "/off") + " [";
    for (const auto& c : o.components()) {
        const eng::Component& component = *c;
        out += typeid(component).name();
        out += c->awoken() ? "+awoken " : " ";
        if (const auto* r = eng::ComponentCast<eng::MeshRenderer>(c.get()))
            out += r->sharedMaterial == t.defaultPlatformMaterial ? "(default material) " : "(other material) ";
        if (const auto* col = eng::ComponentCast<eng::Collider>(c.get())) {
            const eng::RingSegmentShape& s = col->ringSegment();
            out += "(" + std::to_string(s.startDegrees) + "+" + std::to_string(s.spanDegrees) + " " +
                   std::to_string(s.innerRadius) + (col->inWorld() ? " in world) " : ") ");
        }
        if (const auto* p = eng::ComponentCast<Platform>(c.get()))
            out += "(" + std::to_string(p->platformParts.size()) + " parts) ";
    }
    const glm::vec3 at = o.transform().localPosition();
    out += "] at " + std::to_string(at.x) + "," + std::to_string(at.z) + "\n";
    for (const eng::Transform* ch : o.transform().children()) Describe(ch->gameObject(), t, out);
}

std::string DescribeScene(TowerScene& s) {
    std::string out;
    for (const eng::GameObject* r : s.engine.Roots()) Describe(*r, s.tower, out);
    // A kept template waiting for the next build is out of the scene: no reader sees it.
    return out + "objects " + std::to_string(s.engine.objectCount());
}

}  // namespace

TEST(RingTemplateShelf, AReloadTakesBackEveryTemplateAndTheSceneIsAsAFreshBuildMakesIt) {
    TowerScene kept(true), fresh(false);
    for (int load = 0; load < 4; ++load) {
        SCOPED_TRACE(load);
        std::vector<eng::Handle<eng::GameObject>> before;
        for (const LevelPlatformType& type : kept.db.levelPlatformTypes) before.push_back(type.ringTemplate);
        kept.Load();
        fresh.Load();
        EXPECT_EQ(DescribeScene(kept), DescribeScene(fresh));
        EXPECT_EQ(kept.taken(), 3u * static_cast<uint64_t>(load));
        EXPECT_EQ(fresh.taken(), 0u);
        // The last load's handles read null, as they do on the templates an unload destroys.
        for (const auto& h : before) EXPECT_EQ(h.Get(), nullptr);
        for (size_t i = 0; i < kept.db.levelPlatformTypes.size(); ++i) {
            eng::GameObject* ring = kept.db.levelPlatformTypes[i].ringTemplate.Get();
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring, kept.tower.ringTemplates[i]);
            EXPECT_EQ(ring->transform().parent(), &kept.tower.templates->transform());
            EXPECT_EQ(kept.engine.FindIncludingInactive(ring->name()), ring);
        }
    }
}

TEST(RingTemplateShelf, ATemplateChangedSinceItsBuildOrATypeThatChangedIsBuiltAnew) {
    struct Case {
        const char* what;
        std::function<void(TowerScene&, eng::GameObject& ring)> change;
    };
    const Case cases[] = {
        {"a part moved",
         [](TowerScene&, eng::GameObject& r) {
             r.transform().GetChild(0)->SetLocalPosition({1, 2, 3});
         }},
        {"the ring moved",
         [](TowerScene&, eng::GameObject& r) {
             r.transform().SetLocalScale({2, 2, 2});
         }},
        {"activated once",
         [](TowerScene& s, eng::GameObject& r) {
             s.tower.templates->SetActive(true);
             r.SetActive(true);
             r.SetActive(false);
             s.tower.templates->SetActive(false);
         }},
        {"a component added", [](TowerScene&, eng::GameObject& r) { r.AddComponent<eng::MeshRenderer>(); }},
        {"a part's mesh replaced",
         [](TowerScene&, eng::GameObject& r) {
             r.transform().GetChild(1)->gameObject().GetComponent<eng::MeshRenderer>()->mesh = nullptr;
         }},
        {"a part's shape changed",
         [](TowerScene&, eng::GameObject& r) {
             auto* c = r.transform().GetChild(2)->gameObject().GetComponent<eng::Collider>();
             eng::RingSegmentShape shape = c->ringSegment();
             shape.thickness = 1.0f;
             c->SetRingSegment(shape, c->center());
         }},
        {"a part destroyed",
         [](TowerScene& s, eng::GameObject& r) { s.engine.Destroy(&r.transform().GetChild(0)->gameObject()); }},
        {"the type changed", [](TowerScene& s, eng::GameObject&) { s.db.levelPlatformTypes[0].outerRadius = 2.0f; }},
        {"the type renamed", [](TowerScene& s, eng::GameObject&) { s.db.levelPlatformTypes[0].name = "Other"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TowerScene kept(true), fresh(false);
        for (TowerScene* s : {&kept, &fresh}) {
            s->Load();
            c.change(*s, *s->tower.ringTemplates[0]);
            s->engine.Frame(0.02f);  // a destroyed part is freed
            s->Load();
        }
        EXPECT_EQ(kept.taken(), 2u);  // the other two types
        EXPECT_EQ(DescribeScene(kept), DescribeScene(fresh));
        // What the build did not take goes with the next unload.
        kept.Load();
        fresh.Load();
        EXPECT_EQ(kept.taken(), 5u);
        EXPECT_EQ(kept.engine.shelvedCount(), 0u);
        EXPECT_EQ(DescribeScene(kept), DescribeScene(fresh));
    }
}

TEST(RingTemplateShelf, WithTheShelfOffOrForATemplateWithoutParentNothingIsKept) {
    eng::Engine engine{eng::EngineOptions{}};
    const LevelPlatformType type = MakeType("Twelve", 12);
    const auto material = std::make_shared<eng::Material>("M", glm::vec4(1.0f));
    bool parented = false;
    engine.scenes().Register("Rings", [&](eng::Engine& e) {
        eng::Transform* parent = parented ? &e.CreateGameObject("Holder")->transform() : nullptr;
        TowerFactory::BuildRingTemplate(e, type, parent, material);
    });
    RingTemplateShelf& shelf = engine.Get<RingTemplateShelf>();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        shelf.SetEnabled(on);
        parented = !on;  // on but a root template; parented but off
        for (int i = 0; i < 3; ++i) engine.scenes().LoadSceneNow("Rings");
        EXPECT_EQ(shelf.takenCount(), 0u);
        EXPECT_EQ(shelf.keptCount(), 0u);
        EXPECT_EQ(engine.shelvedCount(), 0u);
        EXPECT_NE(engine.FindIncludingInactive("Ring Twelve"), nullptr);
    }
    // The control: parented and on, the next loads take it back.
    shelf.SetEnabled(true);
    parented = true;
    for (int i = 0; i < 3; ++i) engine.scenes().LoadSceneNow("Rings");
    EXPECT_EQ(shelf.takenCount(), 2u);
}
