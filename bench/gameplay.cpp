// The game scene at run time, and the whole app played by the bot.
//
// PhysicsStep: one frame of exactly one physics step of the real game scene while the
//   touch is held (tower rotation, 19 live rings, the descent routine, drop and
//   break-apart tweens, camera follow, fire bar; a smash every third step).
// Smash: one drop through a ring and its smash (destruct, tweens, the next row spawned):
//   the three physics steps of a drop.
// Both on a 20-row and a 2000-row level; heap allocations per iteration are counted with a
// replaced operator new after a warm-up (ball, pools and tween slots at working size).
// The win at the bottom of a level and the scene reload after it are left out of the
// measure (they are the game flow, not the step).
//
// Autoplay: the app as the headless command runs it (start scene, services, stand-in Java
// side, simulated ads, game scene) with the bot playing the shipped levels until it has
// won 100; reports simulated seconds per wall second.
#include <chrono>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelAssets.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ProjectData.h"
#include "platform/Engine.h"
#include "platform/admediation/SimulatedAdNetwork.h"
#include "platform/javaside/JavaSide.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "scenes/GameScene.h"
#include "scenes/ProcessState.h"
#include "scenes/StartScene.h"
#include "scenes/TowerBot.h"

namespace {

constexpr float kStep = 0.02f;
const glm::vec2 kTouch{540.0f, 640.0f};

struct Running {
    eng::Engine engine;
    LevelDatabase db;
    ProjectData tuning;

    explicit Running(int rows) {
        ResetProcessStateForTests();
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        LevelPlatformType t;
        t.name = "Twelve";
        t.elementsAmount = 12;
        db.levelPlatformTypes = {t};
        db.levelColorPresets.resize(1);
        // Normal rows only: a touch held through the whole level never dies (the ball's
        // path turns through every angle of the rings), so each frame measured is a step
        // of play, never a game over.
        Level level;
        level.levelName = "bench";
        for (int r = 0; r < rows; ++r) level.levelPlatformsData.emplace_back(std::vector<uint8_t>(12, 0));
        db.levels.push_back(std::move(level));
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
        PlayerController::instance.Get()->OnClickStartGame();
        engine.Get<eng::InputSystem>().MouseDown(kTouch);
        engine.Frame(kStep);
    }
    LevelController& tower() { return *GameController::instance.Get()->levelController.Get(); }
    bool nearBottom() { return tower().PlatformsQueueCount() <= 2 || !PlayerController::instance.Get()->isEnabled; }
};

void PhysicsStep(benchmark::State& state) {
    Running run(static_cast<int>(state.range(0)));
    for (int i = 0; i < 600; ++i) {  // warm-up: pools and slots reach their working size
        if (run.nearBottom()) run.Restart();
        run.engine.Frame(kStep);
    }
    long long allocations = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (run.nearBottom()) {
            state.PauseTiming();
            run.Restart();
            state.ResumeTiming();
        }
        const long long before = g_allocations.load();
        run.engine.Frame(kStep);
        allocations += g_allocations.load() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["score"] = GameController::Score();
}
BENCHMARK(PhysicsStep)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void Smash(benchmark::State& state) {
    Running run(static_cast<int>(state.range(0)));
    for (int i = 0; i < 600; ++i) {
        if (run.nearBottom()) run.Restart();
        run.engine.Frame(kStep);
    }
    long long allocations = 0;
    int64_t smashes = 0;
    for (auto _ : state) {
        if (run.nearBottom()) {
            state.PauseTiming();
            run.Restart();
            state.ResumeTiming();
        }
        const int32_t score = GameController::Score();
        const long long before = g_allocations.load();
        // One drop and its smash; the frames land on the same phase every time.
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
