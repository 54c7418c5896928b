/*
 * Runs an engine frame by frame and compares what components were told, and in which order, with
 * lists written out by hand. Recorder components append a line per callback to one shared log, so
 * the order between objects shows as well as the order within one. A typical test builds its
 * objects, clears the log, runs a frame and compares the whole log. Other tests check destruction,
 * cloning, scene loads, messages and delayed calls through handles, counters and small local
 * components. The expected lists depend on how much frame time has added up towards a physics
 * step.
 */
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"

namespace {

std::vector<std::string> g_log;

// Each callback writes its line before it calls the hook, so whatever a hook sets off is logged
// after the callback that caused it. The hooks start out empty and are tested first, because
// calling an empty std::function throws.
class Recorder : public eng::Component {
public:
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;
    void Awake() override {
        g_log.push_back(name + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { g_log.push_back(name + ".OnEnable"); }
    void Start() override { g_log.push_back(name + ".Start"); }
    void FixedUpdate() override { g_log.push_back(name + ".FixedUpdate"); }
    void Update() override {
        g_log.push_back(name + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { g_log.push_back(name + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(name + ".OnDestroy"); }
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override { g_log.clear(); }
};

TEST_F(LifecycleTest, CallbacksRunInEngineOrder) {
    auto* go = engine.CreateGameObject("a");
    go->AddComponent<Recorder>("a");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_log.clear();
    Frames(1);  // 1/60 s: no physics step yet (0.0167 < 0.02)
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "a.Update"}));
    g_log.clear();
    Frames(1);  // accumulated 0.033: one physics step before Update
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.FixedUpdate", "a.Update"}));
    g_log.clear();
    // The last two callbacks run inside Destroy itself, so no frame is needed before the
    // comparison.
    engine.Destroy(go);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    auto* go = engine.CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>("a");
    bool spawned = false;
    // Update runs again in the second frame, so without the flag another b would be created there
    // and its Awake and OnEnable would join the log.
    r->onUpdate = [&](Recorder& self) {
        if (spawned) return;
        spawned = true;
        self.engine().CreateGameObject("b")->AddComponent<Recorder>("b");
    };
    g_log.clear();
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "a.Update", "b.Awake", "b.OnEnable"}));
    g_log.clear();
    // A short frame keeps FixedUpdate out of the list: 1/60 s and 0.001 s add up to about 0.0177
    // s, below the 0.02 s step. b.Start comes before a.Update because pending starts run ahead of
    // the update pass.
    engine.Frame(0.001f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.Start", "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, DeactivationDuringFrameSkipsLaterCallbacksAndAwakeWaitsForActivation) {
    auto* a = engine.CreateGameObject("a");
    auto* b = engine.CreateGameObject("b");
    auto* ra = a->AddComponent<Recorder>("a");
    b->AddComponent<Recorder>("b");
    auto* child = engine.CreateGameObject("c", &b->transform());
    child->SetActive(false);
    child->AddComponent<Recorder>("c");  // inactive: no Awake yet
    // a was created before b, so a's Update hides b while b's turn in the same pass is still to
    // come.
    ra->onUpdate = [&](Recorder&) { b->SetActive(false); };
    g_log.clear();
    Frames(1);
    // b.Start is present because the starts had run before the first Update; b.Update is missing
    // because b was hidden by then. c logs nothing, having been inactive since before its
    // component was added.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.OnDisable"}));
    ra->onUpdate = nullptr;
    g_log.clear();
    b->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.OnEnable"}));
    // The log is not cleared here, so the next list still begins with b.OnEnable. The child's
    // Awake, put off since AddComponent, runs now, just before its OnEnable.
    child->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.OnEnable", "c.Awake", "c.OnEnable"}));
    EXPECT_TRUE(child->activeInHierarchy());
    b->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, LateStartersTakeTheirCreationPlaceInEveryStep) {
    // b's object starts inactive, c's component disabled: each starts later than a and d,
    // and from then on steps in creation order among them; one that stops (disabled or
    // hidden) and comes back keeps its place.
    auto* a = engine.CreateGameObject("a");
    auto* b = engine.CreateGameObject("b");
    b->SetActive(false);
    auto* c = engine.CreateGameObject("c");
    auto* d = engine.CreateGameObject("d");
    a->AddComponent<Recorder>("a");
    b->AddComponent<Recorder>("b");
    auto* rc = c->AddComponent<Recorder>("c");
    rc->SetEnabled(false);
    d->AddComponent<Recorder>("d");
    const std::vector<std::string> all{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate",
                                       "a.Update",      "b.Update",      "c.Update",      "d.Update"};
    // Keeps the step callbacks alone: "Update" is found in both .Update and .FixedUpdate lines,
    // while Start, OnEnable and the rest are dropped.
    const auto steps = [] {
        std::vector<std::string> out;
        for (const std::string& line : g_log)
            if (line.find("Update") != std::string::npos) out.push_back(line);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    // The rows are not independent: each change is applied on top of those before it. So "c
    // disabled" still expects b, shown one row earlier, and reordering rows would change their
    // expected lists.
    const Case cases[] = {
        {"only a and d run", [] {}, {"a.FixedUpdate", "d.FixedUpdate", "a.Update", "d.Update"}},
        {"c enabled",
         [&] { rc->SetEnabled(true); },
         {"a.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate", "a.Update", "c.Update", "d.Update"}},
        {"b shown", [&] { b->SetActive(true); }, all},
        {"c disabled",
         [&] { rc->SetEnabled(false); },
         {"a.FixedUpdate", "b.FixedUpdate", "d.FixedUpdate", "a.Update", "b.Update", "d.Update"}},
        {"b hidden, c enabled",
         [&] {
             b->SetActive(false);
             rc->SetEnabled(true);
         },
         {"a.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate", "a.Update", "c.Update", "d.Update"}},
        {"b shown again", [&] { b->SetActive(true); }, all},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        g_log.clear();
        engine.Frame(0.02f);  // one physics step and one frame
        EXPECT_EQ(steps(), k.expected);
    }
}

TEST_F(LifecycleTest, FocusReachesActiveListenersInCreationOrder) {
    // Listeners of every kind of life: active, on a hidden object, destroyed, made later,
    // and a plain component (no focus callback) between them.
    class Listener : public eng::Component {
    public:
        explicit Listener(std::string n) : name(std::move(n)) {}
        std::string name;
        void OnApplicationFocus(bool focused) override { g_log.push_back(name + (focused ? ".Focus" : ".Blur")); }
    };
    const auto make = [&](const char* name) { return engine.CreateGameObject(name)->AddComponent<Listener>(name); };
    make("a");
    engine.CreateGameObject("plain")->AddComponent<Recorder>("plain");
    Listener* hidden = make("hidden");
    hidden->gameObject().SetActive(false);
    Listener* gone = make("gone");
    make("b");
    engine.Destroy(&gone->gameObject());
    Frames(1);
    make("c");
    g_log.clear();
    // The engine starts out focused, as this first call already counts as a change.
    engine.SetFocus(false);
    engine.SetFocus(false);  // no change: nothing told
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Blur", "b.Blur", "c.Blur"}));
    hidden->gameObject().SetActive(true);
    g_log.clear();
    engine.SetFocus(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Focus", "hidden.Focus", "b.Focus", "c.Focus"}));
}

TEST_F(LifecycleTest, DestroyMarksAtOnceAndFreesAtFrameEnd) {
    auto* go = engine.CreateGameObject("a");
    auto* kid = engine.CreateGameObject("kid", &go->transform());
    auto* r = kid->AddComponent<Recorder>("kid");
    // A raw pointer can't tell that its object is gone. A handle gives null as soon as Destroy
    // returns, both for the destroyed object and for a component on its child.
    auto h = eng::MakeHandle(r);
    auto hg = eng::MakeHandle(go);
    engine.Destroy(go);
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(hg.Get(), nullptr);
    EXPECT_EQ(engine.Find("kid"), nullptr);
    EXPECT_EQ(engine.objectCount(), 2u);  // memory still there until the frame ends
    Frames(1);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, CloneCopiesHierarchyAndComponents) {
    class Value : public eng::Cloneable<Value> {
    public:
        int v = 0;
        eng::GameObject* partner = nullptr;
        // The copied pointer still names the template's child. The map turns it into the clone's
        // counterpart; without this step the clone would hold a pointer into the template.
        void RemapAfterClone(const eng::CloneMap& map) override { partner = map.Find(partner); }
    };
    auto* t = engine.CreateGameObject("tmpl");
    t->SetTag("Obstacle");
    auto* c = engine.CreateGameObject("child", &t->transform());
    c->transform().SetLocalPosition({1, 2, 3});
    auto* val = t->AddComponent<Value>();
    val->v = 7;
    val->partner = c;
    auto* clone = engine.Instantiate(*t);
    ASSERT_NE(clone, t);
    EXPECT_EQ(clone->tag(), "Obstacle");
    auto* cv = clone->GetComponent<Value>();
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->v, 7);
    ASSERT_EQ(clone->transform().childCount(), 1u);
    EXPECT_EQ(cv->partner, &clone->transform().GetChild(0)->gameObject());
    EXPECT_EQ(clone->transform().GetChild(0)->localPosition(), glm::vec3(1, 2, 3));
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyObjectsMarkedToSurvive) {
    engine.scenes().Register("Game", [](eng::Engine& e) { e.CreateGameObject("level"); });
    engine.scenes().LoadSceneNow("Game");
    auto* keep = engine.CreateGameObject("service");
    engine.DontDestroyOnLoad(keep);
    // The reload builds another object called "level", so the name alone could not show that the
    // first one was removed. The handle follows the first object.
    auto levelHandle = eng::MakeHandle(engine.Find("level"));
    engine.scenes().LoadScene("Game", 0.5f);
    // Ten frames are about 0.17 s of the 0.5 s fade, so the old scene must still be there. The 30
    // that follow bring it to about 0.67 s, past the swap.
    Frames(10);  // still fading out
    EXPECT_TRUE(levelHandle.IsAlive());
    EXPECT_GT(engine.scenes().fadeAlpha(), 0.0f);
    Frames(30);
    EXPECT_FALSE(levelHandle.IsAlive());
    EXPECT_NE(engine.Find("level"), nullptr);  // rebuilt
    EXPECT_NE(engine.Find("service"), nullptr);
    EXPECT_EQ(engine.scenes().loadCount(), 2);
}

TEST_F(LifecycleTest, SendMessageIsQueuedAndDroppedWhenNoReceiver) {
    class Receiver : public eng::Component {
    public:
        std::vector<std::string> got;
        // False means the message was not taken. "Nope" gets that answer and counts as
        // undelivered, just like the message to "Missing", an object that does not exist. The two
        // warnings come with delivery in the frame, not with sending.
        bool ReceiveMessage(std::string_view m, const eng::MessageArg& a) override {
            if (m != "OnAnswer") return false;
            got.push_back(std::get<std::string>(a));
            return true;
        }
    };
    auto* r = engine.CreateGameObject("KestroSDK")->AddComponent<Receiver>();
    engine.SendMessage("KestroSDK", "OnAnswer", "1,4,0.10");
    engine.SendMessage("KestroSDK", "Nope", "x");
    engine.SendMessage("Missing", "OnAnswer", "x");
    EXPECT_TRUE(r->got.empty());  // never inside the sending call
    const size_t warnings = engine.log().warningCount();
    Frames(1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"1,4,0.10"}));
    EXPECT_EQ(engine.log().warningCount(), warnings + 2);
}

TEST_F(LifecycleTest, MessageUpTheParentChainReachesFirstHandler) {
    class Catch : public eng::Component {
    public:
        int hits = 0;
        int last = -1;
        bool ReceiveMessage(std::string_view m, const eng::MessageArg& a) override {
            if (m != "OnClickItem") return false;
            ++hits;
            last = std::get<int>(a);
            return true;
        }
    };
    auto* root = engine.CreateGameObject("root");
    auto* catcher = root->AddComponent<Catch>();
    auto* mid = engine.CreateGameObject("mid", &root->transform());
    auto* leaf = engine.CreateGameObject("leaf", &mid->transform());
    // Neither leaf nor mid has a component, so the message climbs two levels to root. Unlike
    // SendMessage it is delivered inside the call, and its result says whether somebody took it.
    EXPECT_TRUE(leaf->SendMessageUpwards("OnClickItem", 3));
    EXPECT_EQ(catcher->hits, 1);
    EXPECT_EQ(catcher->last, 3);
    EXPECT_FALSE(leaf->SendMessageUpwards("Other", 1));
}

TEST_F(LifecycleTest, DelayedCallsRunOnceOrRepeatAndDieWithOwner) {
    auto* go = engine.CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>("a");
    int once = 0, repeat = 0;
    r->Invoke(
        "once", [&] { ++once; }, 0.5f);
    // The first time is the delay and the second the interval, so this runs at 1 s and each second
    // after that.
    r->Invoke(
        "tick", [&] { ++repeat; }, 1.0f, 1.0f);
    EXPECT_TRUE(r->IsInvoking("tick"));
    engine.RunHeadless(0.45);
    EXPECT_EQ(once, 0);
    engine.RunHeadless(0.1);
    EXPECT_EQ(once, 1);
    engine.RunHeadless(2.5);  // t = 3.05: ticks at 1, 2, 3
    EXPECT_EQ(repeat, 3);
    r->Invoke(
        "pending", [&] { ++once; }, 100.0f);  // still waiting when its owner goes
    // Destroying the owner must end both the repeating call and the one still waiting; the 2 s
    // that follow would otherwise bring two more ticks.
    engine.Destroy(go);
    engine.RunHeadless(2);
    EXPECT_EQ(repeat, 3);
    // Later frees must not read the freed owner of the stale call (a sanitizer build checks).
    engine.Destroy(engine.CreateGameObject("other"));
    engine.RunHeadless(0.1);
    EXPECT_EQ(once, 1);
}

}  // namespace
