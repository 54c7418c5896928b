// Cost of one headless frame: an empty scene and 500 objects with per-frame and
// per-physics-step work; routine resumes and tween updates; the UI work of the bot's taps
// on the game scene's screens (hit test, an element's screen rectangle) and the draw list
// a windowed frame builds. Allocations are counted with a replaced global operator new and
// reported as counters.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchLevels.h"
#include "AllocCounter.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/ProjectData.h"
#include "harness/ProcessState.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameScene.h"
#include "platform/core/TweenManager.h"

namespace {

class Spinner : public eng::Component {
public:
    float angle = 0;
    int frames = 0;
    void FixedUpdate() override { angle += 1.0f; }
    void Update() override { ++frames; }
};

class Waiter : public eng::Component {
public:
    long long resumes = 0;
    eng::Routine Loop() {
        for (;;) {
            co_await eng::NextFrame{};
            ++resumes;
        }
    }
};

void RunFrames(benchmark::State& state, eng::Engine& e, double perObjectDivisor) {
    for (int i = 0; i < 120; ++i) e.Frame(1.0f / 60);  // warm up: starts, vectors sized
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        e.Frame(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    if (perObjectDivisor > 0)
        state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(frames) * perObjectDivisor,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmptyFrame(benchmark::State& state) {
    eng::Engine e;
    RunFrames(state, e, 0);
}
BENCHMARK(BM_EmptyFrame);

void BM_Frame500Objects(benchmark::State& state) {
    eng::Engine e;
    for (int i = 0; i < 500; ++i) e.CreateGameObject("o")->AddComponent<Spinner>();
    RunFrames(state, e, 500);
}
BENCHMARK(BM_Frame500Objects);

void BM_RoutineResume(benchmark::State& state) {
    eng::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* w = e.CreateGameObject("w")->AddComponent<Waiter>();
        w->StartCoroutine(w->Loop());
    }
    RunFrames(state, e, n);  // ns_per_object = per routine resume (plus its share of the frame)
}
BENCHMARK(BM_RoutineResume)->Arg(100);

void BM_TweenUpdate(benchmark::State& state) {
    eng::Engine e;
    std::vector<eng::GameObject*> objs;
    for (int i = 0; i < 100; ++i) objs.push_back(e.CreateGameObject("t"));
    const long long before = g_allocations.load();
    long long updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto* o : objs) e.tweens().MoveY(o->transform(), 10, 1000);
        state.ResumeTiming();
        e.tweens().AdvanceFixed(0.02f, 0.02f);
        updates += 100;
        state.PauseTiming();
        for (auto* o : objs) e.tweens().KillAll(o->transform());
        state.ResumeTiming();
    }
    state.counters["allocs_per_update"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(updates);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdate);

}  // namespace

// The game scene as a level starts (menu shown, HUD, hidden panels): a tap's hit test at the
// touch point, and the start control's screen rectangle (what the bot taps).
struct GameSceneUi {
    eng::Engine engine;
    LevelDatabase db;
    ProjectData tuning;
    GameSceneObjects scene;

    GameSceneUi() {
        ResetProcessStateForTests();
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        db = BenchLevels(20);
        GameSceneOptions o;
        o.database = &db;
        o.tuning = &tuning;
        scene = BuildGameScene(engine, o);
        for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    }
    ~GameSceneUi() { ResetProcessStateForTests(); }
};

void BM_GameSceneRaycast(benchmark::State& state) {
    GameSceneUi g;
    eng::UiSystem& ui = g.engine.Get<eng::UiSystem>();
    const long long before = g_allocations.load();
    long long n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.Raycast({540.0f, 640.0f}));
        ++n;
    }
    state.counters["allocs_per_call"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(n);
}
BENCHMARK(BM_GameSceneRaycast);

void BM_GameSceneScreenRect(benchmark::State& state) {
    GameSceneUi g;
    eng::UiSystem& ui = g.engine.Get<eng::UiSystem>();
    const eng::GameObject& control = g.scene.startButton->gameObject();
    glm::vec2 mn, mx;
    const long long before = g_allocations.load();
    long long n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.ScreenRect(control, mn, mx));
        ++n;
    }
    state.counters["allocs_per_call"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(n);
}
BENCHMARK(BM_GameSceneScreenRect);

// The list the windowed renderer walks every frame.
void BM_GameSceneDrawList(benchmark::State& state) {
    GameSceneUi g;
    eng::UiSystem& ui = g.engine.Get<eng::UiSystem>();
    std::vector<eng::UiElementView> views;
    ui.BuildDrawList(views);
    const long long before = g_allocations.load();
    long long n = 0;
    for (auto _ : state) {
        ui.BuildDrawList(views);
        benchmark::DoNotOptimize(views.data());
        ++n;
    }
    state.counters["elements"] = static_cast<double>(views.size());
    state.counters["allocs_per_call"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(n);
}
BENCHMARK(BM_GameSceneDrawList);

BENCHMARK_MAIN();
