// A pool made with keepAcrossLoads: its clones outlive a scene load and the next making of
// the pool resets and reuses them, each as a fresh clone of the new template would be; when
// a clone cannot be made so (another shape, a component that cannot be reset) a fresh one
// takes its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TweenManager.h"

namespace {

// An authored value and a run-time one; Awake counts its calls.
class Marked : public eng::Cloneable<Marked> {
public:
    int authored = 0;
    int used = 0;
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
    bool ResetAsCloneOf(const eng::Component& original) override {
        authored = static_cast<const Marked&>(original).authored;
        used = 0;
        return true;
    }
};

// Cloneable, but with no way back to a fresh clone.
class Unresettable : public eng::Cloneable<Unresettable> {};

enum class Shape { Plain, ExtraChild, Unresettable };

struct SceneTemplate {
    eng::GameObject* ring = nullptr;
    eng::GameObject* holder = nullptr;
};

class KeptPoolTest : public ::testing::Test {
protected:
    eng::Engine engine{eng::EngineOptions{}};
    Shape shape = Shape::Plain;
    SceneTemplate scene;

    void SetUp() override {
        Marked::awakes = 0;
        engine.scenes().Register("S", [this](eng::Engine& e) {
            eng::GameObject* root = e.CreateGameObject("Scene");
            scene.ring = e.CreateGameObject("ring", &root->transform());
            scene.ring->SetActive(false);
            eng::GameObject* part = e.CreateGameObject("part", &scene.ring->transform());
            part->transform().SetLocalPosition({1, 0, 0});
            part->AddComponent<Marked>()->authored = 7;
            if (shape == Shape::ExtraChild) e.CreateGameObject("extra", &scene.ring->transform());
            if (shape == Shape::Unresettable) part->AddComponent<Unresettable>();
            scene.holder = e.CreateGameObject("holder", &root->transform());
        });
        Load();
    }
    void Load() {
        engine.scenes().LoadSceneNow("S");
        engine.pools().CreatePool("rings", *scene.ring, 2, 1, nullptr, true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
    // Spawns a ring and uses it as a level would: moved under the scene, renamed, its part
    // moved, tagged, hidden and marked.
    eng::GameObject* SpawnAndUse() {
        eng::GameObject* r = engine.pools().Spawn("rings");
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        r->transform().SetParent(&scene.holder->transform());
        r->SetName("3");
        r->transform().SetLocalScale({1.4f, 1.0f, 1.4f});
        eng::GameObject& part = r->transform().GetChild(0)->gameObject();
        part.SetTag("Obstacle");
        part.transform().SetLocalPosition({5, 5, 5});
        part.GetComponent<Marked>()->used = 4;
        part.GetComponent<Marked>()->SetEnabled(false);
        return r;
    }
};

TEST_F(KeptPoolTest, ARingOfTheLastSceneIsResetAndReused) {
    eng::GameObject* used = SpawnAndUse();
    ASSERT_NE(used, nullptr);
    eng::GameObject& part = used->transform().GetChild(0)->gameObject();
    const eng::Handle<eng::GameObject> ringHandle = eng::MakeHandle(used);
    const eng::Handle<Marked> markedHandle = eng::MakeHandle(part.GetComponent<Marked>());
    auto tween = engine.tweens().MoveX(part.transform(), 40.0f, 0.5f);
    Frames(2);
    const int awakes = Marked::awakes;
    EXPECT_EQ(engine.pools().clonesMade("rings"), 2u);

    engine.scenes().LoadSceneNow("S");
    // Between the load and the pool's next making the rings are out of the scene.
    EXPECT_EQ(engine.shelvedCount(), 4u);  // two rings with a part each
    for (eng::GameObject* r : engine.Roots()) EXPECT_NE(r, used);
    engine.pools().CreatePool("rings", *scene.ring, 2, 1, nullptr, true);
    EXPECT_EQ(engine.shelvedCount(), 0u);
    // What the old scene held of it reads as gone, as for a destroyed object.
    EXPECT_EQ(ringHandle.Get(), nullptr);
    EXPECT_EQ(markedHandle.Get(), nullptr);
    EXPECT_EQ(engine.pools().clonesMade("rings"), 2u);  // none made
    EXPECT_EQ(engine.pools().Size("rings"), 2u);
    EXPECT_EQ(engine.pools().keptCloneCount(), 0u);

    // They stand last among the objects, in pool order, where fresh clones would.
    const std::vector<eng::GameObject*> roots = engine.Roots();
    ASSERT_GE(roots.size(), 3u);
    EXPECT_EQ(roots[roots.size() - 2], used);
    EXPECT_EQ(roots[roots.size() - 3]->name(), "Scene");
    eng::GameObject* again = engine.pools().Spawn("rings");
    ASSERT_EQ(again, used);  // the first in pool order, as before
    EXPECT_EQ(again->name(), "ring");
    EXPECT_EQ(again->transform().parent(), nullptr);
    EXPECT_EQ(again->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(part.tag(), "Untagged");
    EXPECT_EQ(part.transform().localPosition(), glm::vec3(1, 0, 0));
    Marked* m = part.GetComponent<Marked>();
    EXPECT_EQ(m->authored, 7);
    EXPECT_EQ(m->used, 0);
    EXPECT_TRUE(m->enabled());
    EXPECT_EQ(Marked::awakes, awakes + 1);  // woken again, as a fresh clone is
    Frames(40);                             // the old tween does not move it any more
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(part.transform().localPosition(), glm::vec3(1, 0, 0));
}

TEST_F(KeptPoolTest, RingsThatCannotBeResetAreReplacedByFreshClones) {
    struct Case {
        const char* what;
        Shape before, after;
        bool allowed;
    };
    const Case cases[] = {{"another shape", Shape::Plain, Shape::ExtraChild, true},
                          {"a component without a reset", Shape::Unresettable, Shape::Unresettable, true},
                          {"keeping switched off", Shape::Plain, Shape::Plain, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.pools().SetKeepClonesAcrossLoads(true);
        shape = c.before;
        Load();
        eng::GameObject* used = SpawnAndUse();
        ASSERT_NE(used, nullptr);
        const eng::Handle<eng::GameObject> before = eng::MakeHandle(used);
        engine.pools().SetKeepClonesAcrossLoads(c.allowed);
        shape = c.after;
        const uint64_t made = engine.pools().clonesMade("rings");
        Load();
        Frames(1);
        EXPECT_EQ(engine.pools().clonesMade("rings"), made + 2);
        EXPECT_EQ(engine.pools().Size("rings"), 2u);
        eng::GameObject* fresh = engine.pools().Spawn("rings");
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->transform().GetChild(0)->gameObject().tag(), "Untagged");
        EXPECT_EQ(fresh->transform().GetChild(0)->gameObject().GetComponent<Marked>()->used, 0);
        EXPECT_EQ(before.Get(), nullptr);
    }
}

TEST_F(KeptPoolTest, RingsOfAnotherTemplateWaitForTheirOwn) {
    ASSERT_NE(SpawnAndUse(), nullptr);
    const uint64_t made = engine.pools().clonesMade("rings");
    // The next scene makes the pool on another template: fresh clones, the kept ones wait.
    engine.scenes().LoadSceneNow("S");
    scene.ring->SetName("other ring");
    engine.pools().CreatePool("rings", *scene.ring, 2, 1, nullptr, true);
    EXPECT_EQ(engine.pools().clonesMade("rings"), made + 2);
    EXPECT_EQ(engine.pools().keptCloneCount(), 2u);
    // The one after on the first template again takes them back.
    Load();
    EXPECT_EQ(engine.pools().clonesMade("rings"), made + 2);
    EXPECT_EQ(engine.pools().keptCloneCount(), 2u);  // now the "other ring" clones wait
    EXPECT_EQ(engine.pools().Size("rings"), 2u);
}

TEST_F(KeptPoolTest, AGrowingPoolTakesTheKeptClonesFirstAndInOrder) {
    // The first level grows the pool to four.
    eng::GameObject* out[4] = {};
    for (auto*& o : out) o = engine.pools().Spawn("rings");
    ASSERT_NE(out[3], nullptr);
    EXPECT_EQ(engine.pools().clonesMade("rings"), 4u);
    // The next one takes two at its making and waits with the rest, as a fresh pool would
    // make two and grow one at a time.
    Load();
    EXPECT_EQ(engine.pools().Size("rings"), 2u);
    EXPECT_EQ(engine.pools().keptCloneCount(), 2u);
    EXPECT_EQ(engine.pools().Spawn("rings"), out[0]);
    EXPECT_EQ(engine.pools().Spawn("rings"), out[1]);
    EXPECT_EQ(engine.pools().Spawn("rings"), out[2]);  // grown from the kept ones
    EXPECT_EQ(engine.pools().Size("rings"), 3u);
    EXPECT_EQ(engine.pools().keptCloneCount(), 1u);
    EXPECT_EQ(engine.pools().clonesMade("rings"), 4u);
    // A level that took fewer hands back its own first, then the one it left.
    Load();
    for (eng::GameObject* expected : out) EXPECT_EQ(engine.pools().Spawn("rings"), expected);
    EXPECT_EQ(engine.pools().clonesMade("rings"), 4u);
    EXPECT_NE(engine.pools().Spawn("rings"), nullptr);  // a fifth is made
    EXPECT_EQ(engine.pools().clonesMade("rings"), 5u);
}

}  // namespace
