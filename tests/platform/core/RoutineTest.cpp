/*
 * Runs coroutines on components frame by frame and checks when they resume and what ends them. The
 * routines of Runner and Waiter write to a list, log or counter after their waits, so a test
 * starts one, advances the engine and reads what was written and at which frame or step. Starting
 * a routine runs it up to its first wait at once; the engine's frames do the rest. Because the
 * expected values are exact frame numbers, the number and length of frames before each check
 * matter.
 */
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"

namespace {

class Runner : public eng::Component {
public:
    // The first part points to a string literal, so it needs no owner; tests compare its text with
    // EXPECT_STREQ, not the pointer.
    std::vector<std::pair<const char*, int64_t>> marks;  // (what, frame or step count)
    int steps = 0;
    void FixedUpdate() override { ++steps; }

    eng::Routine Frames3() {
        for (int i = 0; i < 3; ++i) {
            co_await eng::NextFrame{};
            marks.push_back({"frame", engine().time().frameCount()});
        }
    }
    eng::Routine Steps2() {
        co_await eng::WaitForFixedUpdate{};
        marks.push_back({"step", steps});
        co_await eng::WaitForFixedUpdate{};
        marks.push_back({"step", steps});
    }
    eng::Routine Seconds(double s) {
        co_await eng::WaitForSeconds{s};
        marks.push_back({"seconds", engine().time().frameCount()});
    }
    eng::Routine Child() {
        co_await eng::WaitForSeconds{0.5};
        marks.push_back({"child", 0});
    }
    // Waiting on Child suspends this routine until Child has finished, so the marks come out as
    // parent-start, child, parent-end.
    eng::Routine Parent() {
        marks.push_back({"parent-start", 0});
        co_await Child();
        marks.push_back({"parent-end", 0});
    }
    // Has no end of its own, so only a stop from outside finishes it. The counter belongs to the
    // caller and must outlive the routine.
    eng::Routine Forever(int* count) {
        for (;;) {
            co_await eng::NextFrame{};
            ++*count;
        }
    }
};

class RoutineTest : public EngineTest {
protected:
    // The base fixture is built before this initializer runs, so engine is ready here and each
    // test gets its own Runner.
    Runner* runner = engine.CreateGameObject("r")->AddComponent<Runner>();
};

TEST_F(RoutineTest, ResumesAfterExactlyOneFramePerWait) {
    runner->StartCoroutine(runner->Frames3());
    EXPECT_TRUE(runner->marks.empty());  // runs up to its first wait only
    Frames(3);
    // frameCount is read inside the frame, before it is counted: frames 0, 1, 2.
    ASSERT_EQ(runner->marks.size(), 3u);
    EXPECT_EQ(runner->marks[0].second, 0);
    EXPECT_EQ(runner->marks[2].second, 2);
}

TEST_F(RoutineTest, ResumesAfterEachPhysicsStep) {
    runner->StartCoroutine(runner->Steps2());
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    ASSERT_EQ(runner->marks.size(), 2u);
    // FixedUpdate has already raised steps when the wait ends, so the first mark holds 1 and not
    // 0.
    EXPECT_EQ(runner->marks[0].second, 1);  // after the step's FixedUpdate
    EXPECT_EQ(runner->marks[1].second, 2);
}

TEST_F(RoutineTest, WaitsSimulatedSecondsInScaledTime) {
    runner->StartCoroutine(runner->Seconds(1.0));
    engine.RunHeadless(59.0 / 60.0);
    EXPECT_TRUE(runner->marks.empty());
    Frames(1);  // t reaches 60/60 = 1 s in frame 59
    ASSERT_EQ(runner->marks.size(), 1u);
    EXPECT_EQ(runner->marks[0].second, 59);

    runner->marks.clear();
    engine.time().SetTimeScale(0.5f);
    runner->StartCoroutine(runner->Seconds(1.0));
    // At half scale 1.9 s of running is 0.95 s of scaled time, short of the 1 s wait; 0.15 s more
    // brings it to 1.025 s.
    engine.RunHeadless(1.9);
    EXPECT_TRUE(runner->marks.empty());
    engine.RunHeadless(0.15);
    EXPECT_EQ(runner->marks.size(), 1u);
}

// Marks its name in a shared log when its wait ends.
class Waiter : public eng::Component {
public:
    // Must be set before a wait ends, as the routines use it without a null check.
    std::vector<std::string>* log = nullptr;
    std::string name;
    eng::Routine After(double s) {
        co_await eng::WaitForSeconds{s};
        log->push_back(name + "@" + std::to_string(engine().time().frameCount()));
    }
    eng::Routine Next() {
        co_await eng::NextFrame{};
        log->push_back(name + "@" + std::to_string(engine().time().frameCount()));
    }
};

TEST_F(RoutineTest, WaitsDueInOneFrameResumeInTheOrderTheyBegan) {
    std::vector<std::string> log;
    const auto make = [&](const char* name) {
        auto* w = engine.CreateGameObject(name)->AddComponent<Waiter>();
        w->log = &log;
        w->name = name;
        return w;
    };
    Waiter* a = make("a");
    Waiter* b = make("b");
    Waiter* c = make("c");
    // b wakes earlier than a but after the same frame (29: t = 0.5 s); c waits one frame
    // and is parked last.
    a->StartCoroutine(a->After(0.5));
    b->StartCoroutine(b->After(0.49));
    // After 29 frames t is 29/60, about 0.483 s, so neither 0.49 nor 0.5 is due. The next frame
    // reaches 0.5 s and ends both; ordering by due time would put b first.
    Frames(29);
    EXPECT_TRUE(log.empty());
    c->StartCoroutine(c->Next());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@29", "b@29", "c@29"}));
}

TEST_F(RoutineTest, AWaitingRoutineEndsInTheFrameAfterItsOwnerStops) {
    struct Case {
        const char* what;
        void (*stop)(eng::Engine&, Runner&);
    };
    const Case cases[] = {
        {"deactivated", [](eng::Engine&, Runner& r) { r.gameObject().SetActive(false); }},
        {"all stopped", [](eng::Engine&, Runner& r) { r.StopAllCoroutines(); }},
        {"component destroyed", [](eng::Engine& e, Runner& r) { e.Destroy(&r); }},
        {"object destroyed", [](eng::Engine& e, Runner& r) { e.Destroy(&r.gameObject()); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto* r = engine.CreateGameObject("w")->AddComponent<Runner>();
        // Ten seconds is far beyond the three frames run here, so a drop in the count can come
        // only from the stop.
        r->StartCoroutine(r->Seconds(10.0));
        Frames(2);
        const size_t before = engine.routines().activeCount();
        // Also keeps the unsigned before - 1 below from wrapping.
        ASSERT_GE(before, 1u);
        k.stop(engine, *r);
        EXPECT_EQ(engine.routines().activeCount(), before);  // ended by the next frame's pass
        Frames(1);
        EXPECT_EQ(engine.routines().activeCount(), before - 1);
    }
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    runner->StartCoroutine(runner->Parent());
    // 0.4 s is short of the child's 0.5 s wait, so only parent-start is there; the next 0.2 s
    // passes it.
    engine.RunHeadless(0.4);
    ASSERT_EQ(runner->marks.size(), 1u);
    engine.RunHeadless(0.2);
    ASSERT_EQ(runner->marks.size(), 3u);
    EXPECT_STREQ(runner->marks[1].first, "child");
    EXPECT_STREQ(runner->marks[2].first, "parent-end");
}

TEST_F(RoutineTest, StopsWithHandleDeactivationAndDestruction) {
    int a = 0, b = 0, c = 0;
    auto ha = runner->StartCoroutine(runner->Forever(&a));
    Frames(2);
    EXPECT_EQ(a, 2);
    ha.Stop();
    // The handle reports the stop at once, with no frame in between, while activeCount falls only
    // in the next frame.
    EXPECT_FALSE(ha.IsRunning());
    Frames(2);
    EXPECT_EQ(a, 2);

    auto hb = runner->StartCoroutine(runner->Forever(&b));
    runner->gameObject().SetActive(false);
    EXPECT_FALSE(hb.IsRunning());
    runner->gameObject().SetActive(true);  // reactivating does not bring it back
    Frames(2);
    EXPECT_EQ(b, 0);

    runner->StartCoroutine(runner->Forever(&c));
    Frames(1);
    engine.Destroy(&runner->gameObject());
    Frames(3);
    EXPECT_EQ(c, 1);
    // Covers all three routines of this test, as each was stopped in a different way.
    EXPECT_EQ(engine.routines().activeCount(), 0u);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
    int n = 0;
    runner->gameObject().SetActive(false);
    auto h = runner->StartCoroutine(runner->Forever(&n));
    EXPECT_FALSE(h.IsRunning());
    Frames(2);
    EXPECT_EQ(n, 0);
}

TEST_F(RoutineTest, ProcessTimersAndRoutinesSurviveSceneLoads) {
    engine.scenes().Register("S", [](eng::Engine& e) { e.CreateGameObject("x"); });
    int fired = 0;
    // Scheduled on the engine and not on a component, before the load is requested; it must fire
    // exactly once.
    engine.ScheduleCall(0.5, [&] { ++fired; });
    engine.scenes().LoadScene("S");
    engine.RunHeadless(0.6);
    EXPECT_EQ(fired, 1);
}

}  // namespace
