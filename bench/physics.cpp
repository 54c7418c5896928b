// The ball's obstacle query on a turning tower: 19 rings of 12 ring-segment colliders
// under one rotating container, as the game builds it. One iteration = one physics step's
// worth of physics work: the container turns (the transform work the broadphase must
// follow) and one sphere query runs at a ring's height. Heap allocations are counted with
// a replaced global operator new and reported per query (the target is 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// GCC pairs the replaced operator new/delete (malloc/free) wrongly once they are inlined
// into static initialisers; the pairing is right.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "AllocCounter.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

struct TowerScene {
    eng::Engine engine;
    eng::PhysicsWorld& world = engine.Get<eng::PhysicsWorld>();
    eng::GameObject* container = engine.CreateGameObject("container");
    std::vector<eng::GameObject*> rings;
    std::vector<eng::Collider*> hits;

    TowerScene() {
        for (int row = 0; row < 19; ++row) {
            auto* ring = engine.CreateGameObject(std::to_string(row), &container->transform());
            ring->transform().SetLocalPosition({0, row * 0.5f, 0});
            ring->transform().SetLocalEulerAngles({0, row * 5.0f, 0});
            for (int i = 0; i < 12; ++i) {
                auto* seg = engine.CreateGameObject("seg", &ring->transform());
                eng::Collider::AddRingSegment(*seg, {0.6f, 1.6f, i * 30.0f, 30.0f, 0.2f});
                if (i % 4 == 0) seg->SetTag("Obstacle");
            }
            rings.push_back(ring);
        }
        hits.reserve(16);
        world.OverlapSphere({1.1f, 4.0f, 0.0f}, 0.1f, hits);  // first query places everything
    }
};

void Report(benchmark::State& state, long long allocs, long long queries, size_t found) {
    state.counters["allocs_per_query"] = static_cast<double>(allocs) / static_cast<double>(queries);
    state.counters["found_last"] = static_cast<double>(found);
}

// Turn the tower one step, then query at the ball's point (the game's CheckPlatformGround).
void BM_TurnAndQuery(benchmark::State& state) {
    TowerScene s;
    const float stepDegrees = 0.02f * 73.0f;
    long long queries = 0;
    int row = 18;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        s.container->transform().Rotate({0, stepDegrees, 0});
        s.world.OverlapSphere({1.1f, row * 0.5f, 0.0f}, 0.1f, s.hits);
        benchmark::DoNotOptimize(s.hits.data());
        row = row == 0 ? 18 : row - 1;
        ++queries;
    }
    Report(state, g_allocations.load() - before, queries, s.hits.size());
}
BENCHMARK(BM_TurnAndQuery);

// The query alone, tower still.
void BM_QueryOnly(benchmark::State& state) {
    TowerScene s;
    long long queries = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        s.world.OverlapSphere({1.1f, 4.5f, 0.0f}, 0.1f, s.hits);
        benchmark::DoNotOptimize(s.hits.data());
        ++queries;
    }
    Report(state, g_allocations.load() - before, queries, s.hits.size());
}
BENCHMARK(BM_QueryOnly);

// Without a broadphase: the exact test on every one of the 228 colliders, each pose
// composed from its chain. What the broadphase saves.
void BM_ExactTestOfAll228(benchmark::State& state) {
    TowerScene s;
    std::vector<eng::Collider*> all;
    for (auto* ring : s.rings)
        for (auto* seg : ring->transform().children()) all.push_back(seg->gameObject().GetComponent<eng::Collider>());
    long long queries = 0;
    size_t found = 0;
    for (auto _ : state) {
        s.container->transform().Rotate({0, 1.46f, 0});
        found = 0;
        for (auto* c : all) found += c->OverlapsSphere({1.1f, 4.5f, 0.0f}, 0.1f);
        benchmark::DoNotOptimize(found);
        ++queries;
    }
    Report(state, 0, queries, found);
}
BENCHMARK(BM_ExactTestOfAll228);

// A smash: the head ring leaves (colliders disabled, as the break-apart does), the pooled
// ring is re-enabled at the bottom row, and the next query brings the broadphase up to date.
void BM_RingRecycle(benchmark::State& state) {
    TowerScene s;
    long long n = 0;
    int bottom = -1;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        eng::GameObject* ring = s.rings[static_cast<size_t>(n % 19)];
        for (auto* seg : ring->transform().children())
            seg->gameObject().GetComponent<eng::Collider>()->SetEnabled(false);
        ring->transform().SetLocalPosition({0, bottom * 0.5f, 0});
        for (auto* seg : ring->transform().children())
            seg->gameObject().GetComponent<eng::Collider>()->SetEnabled(true);
        s.world.OverlapSphere({1.1f, bottom * 0.5f, 0.0f}, 0.1f, s.hits);
        --bottom;
        ++n;
    }
    Report(state, g_allocations.load() - before, n, s.hits.size());
}
BENCHMARK(BM_RingRecycle);

// The ball's shards after a death: 20 rigid bodies, one physics step each iteration.
void BM_ShardStep(benchmark::State& state) {
    eng::Engine e;
    auto& world = e.Get<eng::PhysicsWorld>();
    for (int i = 0; i < 20; ++i) {
        auto* o = e.CreateGameObject("shard");
        o->transform().SetPosition({std::cos(i * 0.3f) * 0.3f, 3.0f + 0.01f * i, std::sin(i * 0.3f) * 0.3f});
        o->AddComponent<eng::RigidBody>()->AddExplosionForce(5.0f, {0, 3, 0}, 10.0f, 0.0f);
    }
    long long steps = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        world.Step(0.02f);
        ++steps;
    }
    Report(state, g_allocations.load() - before, steps, 0);
}
BENCHMARK(BM_ShardStep);

}  // namespace

BENCHMARK_MAIN();
