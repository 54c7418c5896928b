// The tower at run time: one physics step with 19 live rings (rotation, the ball's sphere
// query, tweens of rings breaking apart), and one smash (effect, break-apart tweens, spawn
// of the next row, then the three physics steps of a fire-mode drop). A 20-row level and
// a 2000-row level side by side: neither may depend on the level's length. Heap
// allocations are counted with a replaced global operator new, after a warm-up that
// lets the pools and tween slots reach their working size. Also the bot's look at the
// ring under the ball, the old way and the kept way, side by side.
#include <benchmark/benchmark.h>

#include "BenchLevels.h"
#include "AllocCounter.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/ProjectData.h"
#include "gameplay/TowerFactory.h"
#include "harness/TowerBot.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/PoolManager.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr float kStep = 0.02f;

struct Tower {
    eng::Engine engine;
    LevelDatabase db;
    ProjectData tuning;
    TowerObjects objects;
    LevelController* lc = nullptr;
    std::vector<eng::Collider*> hits;

    explicit Tower(int rows) {
        // A third of each ring is obstacle, the gap turning a segment every three rings.
        db = BenchLevels(rows, [](int r) {
            std::vector<uint8_t> row(12, 0);
            for (int k = 0; k < 4; ++k) row[static_cast<size_t>((r / 3 + k) % 12)] = 1;
            return row;
        });
        objects = TowerFactory::Build(engine, nullptr, db, &tuning);
        db.Init();
        lc = objects.levelController;
        eng::GameObject* canvas = engine.CreateGameObject("Canvas");
        lc->uiCanvasTrans = TransformHandle(&canvas->transform());
        engine.store().SetInt("lucky_roll_item", 2);  // every smash asks for an effect
        engine.pools().CreatePool("Platform", *db.levelPlatformTypes[0].ringTemplate.Get(), 20, 1);
        hits.reserve(16);
        Restart();
    }
    void Restart() {
        for (const auto& h : lc->platformsQueue)  // live rings of the last run go back to the pool
            if (Platform* p = h.Get()) p->gameObject().SetActive(false);
        lc->Init("Platform", db.GetLevel(0), 0);
        lc->SpawnPlatforms(20);
    }
    void Step() {
        engine.Frame(kStep);
        // The ball's obstacle query on the ring under it.
        if (Platform* next = lc->NextPlatform())
            engine.Get<eng::PhysicsWorld>().OverlapSphere({0.0f, next->transform().position().y, -1.1f}, 0.1f, hits);
    }
    // One smash at fire-mode pace; a cleared tower starts over (outside the measure).
    long long Smash(benchmark::State* state) {
        if (lc->PlatformsQueueCount() == 0) {
            if (state) state->PauseTiming();
            Restart();
            if (state) state->ResumeTiming();
        }
        const long long before = g_allocations.load();
        lc->DestructPlatform(lc->NextPlatform());
        for (int i = 0; i < 3; ++i) Step();
        return g_allocations.load() - before;
    }
};

void BM_TowerPhysicsStep(benchmark::State& state) {
    Tower t(static_cast<int>(state.range(0)));
    for (int i = 0; i < 300; ++i) t.Smash(nullptr);  // pools and tween slots at working size
    t.Restart();                                     // a full window of 19 live rings
    for (int i = 0; i < 100; ++i) t.Step();
    const long long before = g_allocations.load();
    long long steps = 0;
    for (auto _ : state) {
        t.Step();
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps);
    state.counters["live_rings"] = t.lc->PlatformsQueueCount();
}

// The same step at fire-mode pace: a smash every third step (not measured), so about 17
// rings are breaking apart at any time, each with three tweens per segment.
void BM_TowerPhysicsStepFirePace(benchmark::State& state) {
    Tower t(static_cast<int>(state.range(0)));
    for (int i = 0; i < 300; ++i) t.Smash(nullptr);
    long long allocs = 0, steps = 0;
    for (auto _ : state) {
        if (steps % 3 == 0) {
            state.PauseTiming();
            if (t.lc->PlatformsQueueCount() == 0) t.Restart();
            t.lc->DestructPlatform(t.lc->NextPlatform());
            state.ResumeTiming();
        }
        const long long before = g_allocations.load();
        t.Step();
        allocs += g_allocations.load() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
    state.counters["tweens"] = static_cast<double>(t.engine.tweens().activeCount());
}

void BM_TowerSmash(benchmark::State& state) {
    Tower t(static_cast<int>(state.range(0)));
    for (int i = 0; i < 300; ++i) t.Smash(nullptr);  // pools, tween slots and effects warm
    long long allocs = 0, smashes = 0;
    for (auto _ : state) {
        allocs += t.Smash(&state);
        ++smashes;
    }
    state.counters["allocs_per_smash"] = static_cast<double>(allocs) / static_cast<double>(smashes);
    state.counters["pool_size"] = static_cast<double>(t.engine.pools().Size("Platform"));
}

// The bot's look at the ring under the ball once per step while the tower turns: the
// ring transform's own inverse (arg 0, as the bot did) or only the two inverse rows the
// bot reads (arg 1). Both give the same bits (checked in the tests).
void BM_BotRingView(benchmark::State& state) {
    Tower t(20);
    TowerBot* bot = TowerBot::Install(t.engine, {});
    const bool kept = state.range(0) == 1;
    const Platform& ring = *t.lc->NextPlatform();
    const glm::vec3 ball(0.0f, ring.transform().position().y, -1.1f);
    float sum = 0.0f;
    for (auto _ : state) {
        t.lc->FixedUpdate();  // the tower's turn of one step
        if (kept) {
            sum += bot->BallInRing(ring, ball).x;
        } else {
            sum += ring.transform().InverseTransformPoint(ball).x;
        }
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(BM_BotRingView)->Arg(0)->Arg(1);
BENCHMARK(BM_TowerPhysicsStep)->Arg(20)->Arg(2000);
BENCHMARK(BM_TowerPhysicsStepFirePace)->Arg(20)->Arg(2000);
BENCHMARK(BM_TowerSmash)->Arg(20)->Arg(2000);
BENCHMARK_MAIN();
