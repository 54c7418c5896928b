// A headless session as the command line runs it (the start scene, the game, the bot, the
// simulated ad network and Java side), in an in-memory store: simulated seconds per wall
// (and processor) second, and a level restart in the running game (time and heap allocations of one
// load of the game scene and of the frame that starts its level, after a warm-up that lets
// every cache and pool reach its working size).
#include <chrono>
#include <ctime>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "gameplay/GameController.h"
#include "harness/RunSummary.h"
#include "harness/TowerBot.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/java/standins/JavaSide.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"

namespace {

struct Session {
    eng::Engine engine;
    std::shared_ptr<eng::SimulatedAdNetwork> network;

    static eng::EngineOptions Options() {
        eng::EngineOptions o;
        o.headless = true;
        o.seed = 2;
        o.clockStart = {2026, 3, 1, 23, 0, 0, 0};
        return o;
    }
    Session() : engine(Options()) {
        eng::JavaSide::Install(engine);
        eng::SimulatedAdOptions ads;
        ads.seed = 2;
        ads.overlay = false;
        network = eng::SimulatedAdNetwork::Install(engine, ads);
        RegisterStartScene(engine);
        RegisterGameScene(engine);
        TowerBotOptions bot;
        bot.seed = 2;
        TowerBot::Install(engine, bot);
        engine.scenes().LoadSceneNow(kStartSceneName);
    }
};

// Simulated seconds per wall second over `range(0)` simulated minutes of play.
void BM_HeadlessSession(benchmark::State& state) {
    const double seconds = 60.0 * static_cast<double>(state.range(0));
    double simulated = 0, wall = 0, cpu = 0;
    int levels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        s->engine.RunHeadless(seconds);
        cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += seconds;
        levels += LevelsWonThisRun(s->engine);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = simulated / wall;
    // The same per processor second: steadier on a shared machine.
    state.counters["sim_per_cpu"] = simulated / cpu;
    state.counters["levels"] = benchmark::Counter(levels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeadlessSession)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

// One load of the game scene in a session that has played a while (a level restart): the
// load itself, then the frame that starts the level (the game flow's start fills the ring
// pool), with the heap allocations of each and the rings made per restart.
void BM_LevelRestart(benchmark::State& state) {
    Session s;
    s.engine.RunHeadless(120.0);
    for (int i = 0; i < 5; ++i) {
        s.engine.scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
        s.engine.Frame(1.0f / 60.0f);
    }
    long long allocations = 0, startAllocations = 0;
    const uint64_t ringsBefore = s.engine.pools().clonesMade(GameController::PLATFORM_POOL_NAME);
    for (auto _ : state) {
        const long long before = g_allocations.load();
        s.engine.scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
        allocations += g_allocations.load() - before;
        const long long beforeStart = g_allocations.load();
        s.engine.Frame(1.0f / 60.0f);  // the load's starts and frees, as the next frame has them
        startAllocations += g_allocations.load() - beforeStart;
    }
    const auto perRestart = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["allocations"] = perRestart(static_cast<double>(allocations));
    state.counters["start_allocations"] = perRestart(static_cast<double>(startAllocations));
    state.counters["rings_made"] =
        perRestart(static_cast<double>(s.engine.pools().clonesMade(GameController::PLATFORM_POOL_NAME) - ringsBefore));
}
BENCHMARK(BM_LevelRestart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
