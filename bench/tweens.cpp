// Tween step cost with the break-apart load of a fire-mode run: 20 rings of 12 segments
// broken apart at once, each segment with a world move in x and in y (1 s) and a local
// rotation (0.4 s), all visual only; a broken ring is broken again as its first move
// completes, so the load holds steady. Visual tweens drawn (a window) and skipped
// (headless) side by side, and skipped as a headless ring does it (a wait group in the
// tweens' slots: skip_visual 2); a second set adds 20 rule-bearing tweens (a ring scale
// bump) visited every step either way.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/TweenManager.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kRings = 20, kSegments = 12;

struct Rig {
    eng::Engine engine;
    std::vector<eng::GameObject*> rings;
    std::vector<int> pending;  // rings whose first move completed, to break again
    bool grouped = false;
    std::vector<eng::TweenManager::Group> groups;

    explicit Rig(int mode) : grouped(mode == 2), groups(kRings) {
        engine.tweens().SetSkipVisual(mode != 0);
        for (int r = 0; r < kRings; ++r) {
            eng::GameObject* ring = engine.CreateGameObject("Ring");
            ring->transform().SetPosition({0.0f, static_cast<float>(r), 0.0f});
            for (int s = 0; s < kSegments; ++s) {
                eng::GameObject* part = engine.CreateGameObject("Part", &ring->transform());
                part->transform().SetLocalPosition({std::cos(0.5f * s), 0.0f, std::sin(0.5f * s)});
            }
            rings.push_back(ring);
        }
        // Staggered starts, as smashes come one by one.
        for (int r = 0; r < kRings; ++r) {
            Break(r);
            for (int k = 0; k < 2; ++k) Advance();
        }
    }
    void Break(int r) {
        eng::TweenManager& tw = engine.tweens();
        eng::GameObject* ring = rings[static_cast<size_t>(r)];
        if (grouped) {
            eng::TweenManager::Group& g = groups[static_cast<size_t>(r)];
            tw.KillGroup(g);
            g = tw.BeginWaitGroup(*ring, [this, r] { pending.push_back(r); });
            bool first = true;
            for (size_t k = 0; k < ring->transform().children().size(); ++k) {
                tw.AddWait(g, 1.0f, first);
                tw.AddWait(g, 1.0f, false);
                tw.AddWait(g, 0.4f, false);
                first = false;
            }
            return;
        }
        bool first = true;
        for (eng::Transform* part : ring->transform().children()) {
            part->SetLocalPosition(part->localPosition());
            auto x = tw.MoveX(*part, 10.0f, 1.0f).SetLink(*ring).SetVisualOnly();
            if (first) x.OnComplete([this, r] { pending.push_back(r); });
            first = false;
            tw.MoveY(*part, 10.0f, 1.0f).SetLink(*ring).SetVisualOnly();
            tw.LocalRotate(*part, glm::quat(glm::vec3(0.3f, 0.2f, 0.1f)), 0.4f).SetLink(*ring).SetVisualOnly();
        }
    }
    void Advance() {
        engine.tweens().AdvanceFixed(kStep, kStep);
        for (int r : pending) Break(r);
        pending.clear();
    }
};

void BM_BreakApartStep(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    for (int i = 0; i < 200; ++i) rig.Advance();  // slots at their working size
    const long long before = g_allocations.load();
    for (auto _ : state) {
        if (state.range(1)) {
            // A ring bump's scale tween: read by the colliders, so never skipped.
            for (int r = 0; r < kRings; ++r)
                rig.engine.tweens().Scale(rig.rings[static_cast<size_t>(r)]->transform(), glm::vec3(1.0f), kStep);
        }
        rig.Advance();
    }
    state.counters["tweens"] = static_cast<double>(rig.engine.tweens().activeCount());
    state.counters["waiting"] = static_cast<double>(rig.engine.tweens().waitingCount());
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BreakApartStep)
    ->ArgNames({"skip_visual", "rule_tweens"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1});

}  // namespace

BENCHMARK_MAIN();
