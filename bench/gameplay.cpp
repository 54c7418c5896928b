// The game scene at run time, and the whole app played by the bot.
//
// PhysicsStep: one frame of exactly one physics step of the real game scene while the
//   touch is held (tower rotation, 19 live rings, the descent routine, drop and
//   break-apart tweens, camera follow, fire bar; a smash every third step).
// Smash: one drop through a ring and its smash (destruct, tweens, the next row spawned):
//   the three physics steps of a drop.
// Both on a 20-row and a 2000-row level over the same stretch of play (from the 4th to the
// 16th smash of a hold, then the scene is reloaded outside the measure), so any difference
// would come from the level's length. SteadyHold: the 2000-row level held on and on (fire
// mode on and off, up to 17 rings breaking apart at once). Heap allocations per iteration
// are counted with a replaced operator new after a warm-up (pools and tween slots at
// working size).
//
// Autoplay: the app as the headless command runs it (start scene, services, stand-in Java
// side, simulated ads, game scene) with the bot playing the shipped levels until it has
// won 100; reports simulated seconds per wall second.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchLevels.h"
#include "AllocCounter.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelAssets.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ProjectData.h"
#include "platform/core/Engine.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "scenes/GameScene.h"
#include "harness/ProcessState.h"
#include "scenes/StartScene.h"
#include "harness/TowerBot.h"
#include "screens/MainMenu.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr float kStep = 0.02f;
const glm::vec2 kTouch{540.0f, 640.0f};

struct Running {
    eng::Engine engine;
    LevelDatabase db;
    ProjectData tuning;

    explicit Running(int rows) {
        ResetProcessStateForTests();
        MainMenu::firstShowSuper = true;  // the once-per-process tip would take the touches
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        // Normal rows only: a touch held through the whole level never dies (the ball's
        // path turns through every angle of the rings), so each frame measured is a step
        // of play, never a game over.
        db = BenchLevels(rows);
        GameSceneOptions o;
        o.database = &db;
        o.tuning = &tuning;
        RegisterGameScene(engine, o);
        Restart();
    }
    ~Running() { ResetProcessStateForTests(); }

    void Restart() {
        engine.Get<eng::InputSystem>().MouseUp(kTouch);
        engine.scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
        engine.Frame(kStep);
        // Each level start makes a fresh ring pool of 20; at fire pace it grows to about 36
        // (rings stay active for the second of their break-apart). Grow it before the
        // measure, as a warm pool would be.
        std::vector<eng::GameObject*> extra;
        for (int i = 0; i < 20; ++i)
            if (eng::GameObject* o = engine.pools().Spawn(GameController::PLATFORM_POOL_NAME)) extra.push_back(o);
        LevelController& lc = tower();
        const std::vector<uint8_t> row(12, 0);
        for (eng::GameObject* o : extra) {
            // Its first set-up too (each segment's colour block is made at the first tint).
            if (Platform* p = o->GetComponent<Platform>())
                p->Init(0, row, glm::vec4(1.0f), 0.0f, lc.defaultPlatformMaterial, lc.obstaclePlatformMaterial);
            o->SetActive(false);
        }
        PlayerController::instance.Get()->OnClickStartGame();
        engine.Get<eng::InputSystem>().MouseDown(kTouch);
        engine.Frame(kStep);
    }
    LevelController& tower() { return *GameController::instance.Get()->levelController.Get(); }
    bool nearBottom() { return tower().PlatformsQueueCount() <= 2 || !PlayerController::instance.Get()->isEnabled; }
};

constexpr int32_t kFirstMeasured = 4;
constexpr int32_t kLastMeasured = 16;

// Reloads when the stretch of play is over (or, with `steady`, only at the bottom), then
// plays unmeasured up to its start.
void NextStretch(Running& run, benchmark::State& state, bool steady) {
    const bool over = steady ? run.nearBottom() : (GameController::Score() >= kLastMeasured || run.nearBottom());
    if (!over) return;
    state.PauseTiming();
    run.Restart();
    while (GameController::Score() < kFirstMeasured) run.engine.Frame(kStep);
    state.ResumeTiming();
}

void WarmUp(Running& run, bool steady) {
    for (int i = 0; i < 900; ++i) {
        if (steady ? run.nearBottom() : (GameController::Score() >= kLastMeasured || run.nearBottom())) run.Restart();
        run.engine.Frame(kStep);
    }
}

void Steps(benchmark::State& state, bool steady) {
    Running run(static_cast<int>(state.range(0)));
    WarmUp(run, steady);
    long long allocations = 0;
    int64_t steps = 0, smashes = 0;
    for (auto _ : state) {
        NextStretch(run, state, steady);
        const int32_t score = GameController::Score();
        const long long before = g_allocations.load();
        run.engine.Frame(kStep);
        allocations += g_allocations.load() - before;
        smashes += GameController::Score() - score;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["steps_per_smash"] = static_cast<double>(steps) / static_cast<double>(std::max<int64_t>(1, smashes));
}

void PhysicsStep(benchmark::State& state) { Steps(state, false); }
BENCHMARK(PhysicsStep)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void SteadyHold(benchmark::State& state) { Steps(state, true); }
BENCHMARK(SteadyHold)->Arg(2000)->Unit(benchmark::kMicrosecond);

void Smash(benchmark::State& state) {
    Running run(static_cast<int>(state.range(0)));
    WarmUp(run, false);
    long long allocations = 0;
    int64_t smashes = 0;
    for (auto _ : state) {
        NextStretch(run, state, false);
        const int32_t score = GameController::Score();
        const long long before = g_allocations.load();
        while (GameController::Score() == score) run.engine.Frame(kStep);
        allocations += g_allocations.load() - before;
        ++smashes;
    }
    state.counters["allocs_per_smash"] = static_cast<double>(allocations) / static_cast<double>(smashes);
}
BENCHMARK(Smash)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void Autoplay(benchmark::State& state) {
    const auto levels = static_cast<int32_t>(state.range(0));
    const float skill = static_cast<float>(state.range(1)) / 100.0f;
    for (auto _ : state) {
        ResetProcessStateForTests();
        eng::EngineOptions opt;
        opt.seed = 11;
        eng::Engine engine(opt);
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        eng::SimulatedAdOptions ads;
        ads.seed = 11;
        ads.overlay = false;
        const auto network = eng::SimulatedAdNetwork::Install(engine, ads);
        RegisterGameScene(engine);
        RegisterStartScene(engine);
        TowerBotOptions bo;
        bo.skill = skill;
        bo.seed = 11;
        bo.quitAfterLevels = levels;
        TowerBot* bot = TowerBot::Install(engine, bo);
        const auto wallStart = std::chrono::steady_clock::now();
        engine.scenes().LoadSceneNow(kStartSceneName);
        engine.RunHeadless(3.0 * 3600.0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double simulated = engine.time().realtimeSinceStartup();
        state.counters["levels_won"] = bot->levelsWon();
        state.counters["deaths"] = bot->deaths();
        state.counters["sim_seconds"] = simulated;
        state.counters["wall_seconds"] = wall;
        state.counters["speedup"] = simulated / wall;
        state.counters["best_score"] = engine.store().GetInt(GameController::BEST_SCORE_PREFS_NAME, 0);
        ResetProcessStateForTests();
    }
}
BENCHMARK(Autoplay)->Args({100, 100})->Args({100, 97})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
