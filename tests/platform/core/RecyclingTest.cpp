// Reused memory and scratch lists of the object lifecycle: a destroyed object's handle stays
// dead when its memory holds a new object, nested clones keep their own maps, pools made
// again under a name start afresh, facility and hook tables follow their lists, the per-step
// ready flag follows enable, start and destroy.
#include <string>
#include <thread>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/core/Component.h"
#include "platform/core/PoolManager.h"
#include "platform/core/RecycledMemory.h"
#include "platform/core/SceneManager.h"

namespace {

using eng::RecycledMemory;

TEST(RecycledMemoryTest, AFreedBlockComesBackForItsSizeClassOnly) {
    if (!RecycledMemory::kEnabled) GTEST_SKIP() << "the sanitizer build hands every block to the heap";
    struct Case {
        size_t size, sameClass, otherClass;
    };
    const Case cases[] = {{1, 16, 17}, {24, 32, 33}, {200, 193, 209}, {2048, 2033, 2032}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* a = RecycledMemory::Allocate(c.size);
        RecycledMemory::Release(a, c.size);
        void* other = RecycledMemory::Allocate(c.otherClass);
        EXPECT_NE(other, a);
        void* again = RecycledMemory::Allocate(c.sameClass);
        EXPECT_EQ(again, a);
        RecycledMemory::Release(again, c.sameClass);
        RecycledMemory::Release(other, c.otherClass);
    }
}

TEST(RecycledMemoryTest, LargeBlocksGoStraightBackToTheHeap) {
    const size_t before = RecycledMemory::FreeBlocks();
    void* big = RecycledMemory::Allocate(RecycledMemory::kLargest + 1);
    RecycledMemory::Release(big, RecycledMemory::kLargest + 1);
    EXPECT_EQ(RecycledMemory::FreeBlocks(), before);
}

TEST(RecycledMemoryTest, EachThreadKeepsTheBlocksItReleasesEvenOnesItNeverAllocated) {
    if (!RecycledMemory::kEnabled) GTEST_SKIP() << "the sanitizer build hands every block to the heap";
    // A life token is often dropped on another thread than the one that made it. The
    // thread's kept blocks go back to the heap as it ends (the leak checker of the sanitizer
    // pass would see them otherwise; here: the thread ends without a fault).
    void* fromMain = RecycledMemory::Allocate(48);
    const size_t mainBefore = RecycledMemory::FreeBlocks();
    size_t start = 99, afterRelease = 0, afterOwn = 0;
    void* reused = nullptr;
    std::thread worker([&] {
        start = RecycledMemory::FreeBlocks();
        RecycledMemory::Release(fromMain, 48);  // this thread's first call: a release
        afterRelease = RecycledMemory::FreeBlocks();
        reused = RecycledMemory::Allocate(40);  // the same size class
        void* own = RecycledMemory::Allocate(48);
        RecycledMemory::Release(own, 48);
        RecycledMemory::Release(reused, 40);
        afterOwn = RecycledMemory::FreeBlocks();
    });
    worker.join();
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(afterRelease, 1u);
    EXPECT_EQ(reused, fromMain);
    EXPECT_EQ(afterOwn, 2u);
    EXPECT_EQ(RecycledMemory::FreeBlocks(), mainBefore);  // the main thread's lists are its own
}

class Marker : public eng::Component {
public:
    explicit Marker(int v) : value(v) {}
    int value;
};

class RecyclingTest : public EngineTest {};

TEST_F(RecyclingTest, HandleOfADestroyedObjectStaysNullWhenItsMemoryHoldsANewOne) {
    auto* old = engine.CreateGameObject("old");
    auto* oldMarker = old->AddComponent<Marker>(1);
    const auto oldObject = eng::MakeHandle(old);
    const auto oldComponent = eng::MakeHandle(oldMarker);
    const void* oldObjectMemory = old;
    const void* oldComponentMemory = oldMarker;
    engine.Destroy(old);
    Frames(1);  // freed

    auto* fresh = engine.CreateGameObject("fresh");
    auto* freshMarker = fresh->AddComponent<Marker>(2);
    if (RecycledMemory::kEnabled) {
        // The case this test is about: the same memory, a different life.
        ASSERT_EQ(static_cast<const void*>(fresh), oldObjectMemory);
        ASSERT_EQ(static_cast<const void*>(freshMarker), oldComponentMemory);
    }
    EXPECT_EQ(oldObject.Get(), nullptr);
    EXPECT_EQ(oldComponent.Get(), nullptr);
    EXPECT_FALSE(oldComponent.IsAlive());
    EXPECT_EQ(eng::MakeHandle(fresh).Get(), fresh);
    EXPECT_EQ(eng::MakeHandle(freshMarker).Get(), freshMarker);
    EXPECT_EQ(freshMarker->value, 2);
    // Nor is the dead handle taken for the new object's, by pointer or by handle.
    EXPECT_FALSE(oldObject.Is(fresh));
    EXPECT_FALSE(oldComponent.Is(freshMarker));
    EXPECT_FALSE(oldObject == eng::MakeHandle(fresh));
    EXPECT_TRUE(eng::MakeHandle(fresh).Is(fresh));
    EXPECT_TRUE(eng::MakeHandle(fresh) == eng::MakeHandle(fresh));
}

TEST_F(RecyclingTest, ALifeAskedForLateIsAsOneMadeAtTheStart) {
    // Life tokens are made when first asked for. Whenever a handle is made (before the
    // destruction, between it and the free pass, of a lone component, of a child destroyed
    // with its parent), it reads what a handle made at creation would read.
    struct Case {
        const char* when;
        bool handleFirst;  // a handle made before the destruction as well
        bool lone;         // Destroy(component) on a living object
    };
    const Case cases[] = {{"after destroy", false, false},
                          {"before and after destroy", true, false},
                          {"lone component after destroy", false, true},
                          {"lone component before and after", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        auto* parent = engine.CreateGameObject("parent");
        auto* child = engine.CreateGameObject("child", &parent->transform());
        auto* marker = child->AddComponent<Marker>(1);
        eng::Handle<eng::GameObject> early;
        eng::Handle<Marker> earlyMarker;
        if (c.handleFirst) {
            early = eng::MakeHandle(child);
            earlyMarker = eng::MakeHandle(marker);
            EXPECT_EQ(early.Get(), child);
            EXPECT_TRUE(earlyMarker.Is(marker));
        }
        if (c.lone)
            engine.Destroy(marker);
        else
            engine.Destroy(parent);
        const auto late = eng::MakeHandle(child);
        const auto lateMarker = eng::MakeHandle(marker);
        EXPECT_EQ(lateMarker.Get(), nullptr);
        EXPECT_EQ(late.Get(), c.lone ? child : nullptr);
        if (c.handleFirst) {
            EXPECT_EQ(earlyMarker.Get(), nullptr);
            EXPECT_EQ(early.Get(), late.Get());
            EXPECT_TRUE(earlyMarker == lateMarker);  // one token, however late it was asked for
        }
        Frames(1);  // freed
        EXPECT_EQ(late.Get(), c.lone ? child : nullptr);
        EXPECT_EQ(lateMarker.Get(), nullptr);
        if (c.lone) engine.Destroy(parent);
        Frames(1);
        EXPECT_EQ(late.Get(), nullptr);
    }
}

TEST_F(RecyclingTest, ASceneReloadHandsOutNoHandleOfTheLastScene) {
    std::vector<eng::Handle<Marker>> previous;
    engine.scenes().Register("Level", [](eng::Engine& e) {
        for (int i = 0; i < 50; ++i) e.CreateGameObject("piece")->AddComponent<Marker>(i);
    });
    for (int load = 0; load < 3; ++load) {
        engine.scenes().LoadSceneNow("Level");
        for (const auto& h : previous) EXPECT_EQ(h.Get(), nullptr);
        previous.clear();
        for (auto* o : engine.Roots()) previous.push_back(eng::MakeHandle(o->GetComponent<Marker>()));
        ASSERT_EQ(previous.size(), 50u);
        for (const auto& h : previous) EXPECT_NE(h.Get(), nullptr);
    }
}

// A component whose remap instantiates another template, before a later component of the
// same copy is remapped: each copy must keep its own map.
class Spawner : public eng::Cloneable<Spawner> {
public:
    eng::GameObject* other = nullptr;
    eng::GameObject* made = nullptr;
    void RemapAfterClone(const eng::CloneMap&) override {
        if (other) made = gameObject().engine().Instantiate(*other);
    }
};
class Partner : public eng::Cloneable<Partner> {
public:
    eng::GameObject* partner = nullptr;
    void RemapAfterClone(const eng::CloneMap& map) override { partner = map.Find(partner); }
};

TEST_F(RecyclingTest, AClonesRemapSeesItsOwnMapAfterANestedClone) {
    auto* other = engine.CreateGameObject("other");
    engine.CreateGameObject("otherChild", &other->transform());
    auto* t = engine.CreateGameObject("tmpl");
    auto* child = engine.CreateGameObject("child", &t->transform());
    t->AddComponent<Spawner>()->other = other;
    t->AddComponent<Partner>()->partner = child;

    auto* copy = engine.Instantiate(*t);
    ASSERT_NE(copy, nullptr);
    auto* spawner = copy->GetComponent<Spawner>();
    ASSERT_NE(spawner->made, nullptr);
    EXPECT_EQ(spawner->made->name(), "other");
    EXPECT_EQ(spawner->made->transform().childCount(), 1u);
    ASSERT_EQ(copy->transform().childCount(), 1u);
    EXPECT_EQ(copy->GetComponent<Partner>()->partner, &copy->transform().GetChild(0)->gameObject());

    // And again: the kept maps start empty.
    auto* second = engine.Instantiate(*t);
    EXPECT_EQ(second->GetComponent<Partner>()->partner, &second->transform().GetChild(0)->gameObject());
}

TEST_F(RecyclingTest, APoolMadeAgainUnderItsNameHandsOutOnlyTheNewTemplatesClones) {
    auto& pools = engine.pools();
    auto* first = engine.CreateGameObject("ringA");
    first->SetActive(false);
    pools.CreatePool("rings", *first, 3, 1);
    auto* spawned = pools.Spawn("rings");
    ASSERT_NE(spawned, nullptr);
    spawned->SetActive(false);

    // Made again while the old clones live: they no longer belong to it.
    auto* second = engine.CreateGameObject("ringB");
    second->SetActive(false);
    pools.CreatePool("rings", *second, 2, 1);
    EXPECT_EQ(pools.Size("rings"), 2u);
    EXPECT_EQ(pools.Spawn("rings")->name(), "ringB");

    // Its scene unloaded, then made again from a new scene's template.
    engine.DestroyAllExceptKept();
    EXPECT_FALSE(pools.HasPool("rings"));
    EXPECT_EQ(pools.Size("rings"), 0u);
    auto* third = engine.CreateGameObject("ringC");
    third->SetActive(false);
    pools.CreatePool("rings", *third, 1, 2);
    EXPECT_EQ(pools.Size("rings"), 1u);
    EXPECT_EQ(pools.Spawn("rings")->name(), "ringC");
    EXPECT_EQ(pools.Spawn("rings")->name(), "ringC");  // grown by 2
    EXPECT_EQ(pools.Size("rings"), 3u);
}

// Facilities found by type through a table; tear-down goes in reverse order of creation
// and a facility going away no longer finds the ones already gone.
struct FirstFacility {
    explicit FirstFacility(eng::Engine& e);
    ~FirstFacility();
    eng::Engine* engine;
    std::vector<std::string>* seen = nullptr;
};
struct SecondFacility {
    explicit SecondFacility(eng::Engine& e) : engine(&e) {}
    ~SecondFacility() {
        if (seen) seen->push_back(std::string("second sees first: ") + (engine->Find<FirstFacility>() ? "yes" : "no"));
    }
    eng::Engine* engine;
    std::vector<std::string>* seen = nullptr;
};
FirstFacility::FirstFacility(eng::Engine& e) : engine(&e) {}
FirstFacility::~FirstFacility() {
    if (seen) seen->push_back(std::string("first sees second: ") + (engine->Find<SecondFacility>() ? "yes" : "no"));
}

TEST(FacilityTableTest, FindFollowsGetSetAndTearDown) {
    std::vector<std::string> seen;
    {
        eng::Engine engine;
        EXPECT_EQ(engine.Find<FirstFacility>(), nullptr);
        auto& first = engine.Get<FirstFacility>();
        EXPECT_EQ(engine.Find<FirstFacility>(), &first);
        EXPECT_EQ(&engine.Get<FirstFacility>(), &first);
        EXPECT_EQ(engine.Find<SecondFacility>(), nullptr);
        auto replacement = std::make_shared<SecondFacility>(engine);
        engine.Get<SecondFacility>().seen = &seen;  // replaced below: says what it sees as it goes
        engine.Set(replacement);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], "second sees first: yes");
        EXPECT_EQ(engine.Find<SecondFacility>(), replacement.get());
        replacement->seen = &seen;
        first.seen = &seen;
        replacement.reset();
        seen.clear();
    }
    // Second was made (set) last: it goes first; then first no longer finds it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "second sees first: yes");
    EXPECT_EQ(seen[1], "first sees second: no");
}

TEST_F(RecyclingTest, AHookAddedByAHookRunsFromTheNextPassInOrder) {
    std::vector<std::string> ran;
    engine.AddHook(eng::EnginePhase::AfterUpdate, [&] {
        ran.push_back("a");
        if (ran.size() == 1)
            for (int i = 0; i < 40; ++i)  // enough to move any list that held the hooks in place
                engine.AddHook(eng::EnginePhase::AfterUpdate, [&ran, i] {
                    if (i == 0) ran.push_back("b");
                });
        ran.push_back("a-end");
    });
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "a-end"}));
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "a-end", "a", "a-end", "b"}));
}

}  // namespace

namespace {

// The per-step walks read one ready flag kept with enabled, started and destroyed.
class Stepper : public eng::Component {
public:
    int fixed = 0, update = 0, late = 0;
    int* updatesSeen = nullptr;  // counted outside, to read after the component is freed
    Stepper* destroyInUpdate = nullptr;
    void FixedUpdate() override { ++fixed; }
    void Update() override {
        ++update;
        if (updatesSeen) ++*updatesSeen;
        if (destroyInUpdate) {
            engine().Destroy(destroyInUpdate);
            destroyInUpdate = nullptr;
        }
    }
    void LateUpdate() override { ++late; }
};

TEST_F(RecyclingTest, StepCallbacksFollowEnableDisableAndDestroy) {
    auto* first = engine.CreateGameObject("first")->AddComponent<Stepper>();
    auto* s = engine.CreateGameObject("stepper")->AddComponent<Stepper>();
    auto counts = [&] { return std::vector<int>{s->fixed, s->update, s->late}; };
    Frames(1);  // started
    const auto started = counts();
    EXPECT_GT(started[1], 0);
    s->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(counts(), started);
    s->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(s->update, started[1] + 3);
    EXPECT_EQ(s->late, started[2] + 3);
    EXPECT_GT(s->fixed, started[0]);

    // Destroyed by an earlier component's Update: its own Update of that frame does not run.
    int seen = 0;
    s->updatesSeen = &seen;
    first->destroyInUpdate = s;
    Frames(2);
    EXPECT_EQ(seen, 0);
}

}  // namespace
