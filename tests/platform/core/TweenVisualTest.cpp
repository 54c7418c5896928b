// Visual-only tweens skipped headless must leave every rule-visible outcome as a run that
// draws them has it: which tweens complete on which step and in what order, which are
// dropped with their object, how slots are reused, what handles report.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/core/TweenManager.h"

namespace {

struct Script {
    eng::Engine engine{eng::EngineOptions{}};
    std::vector<std::string> log;
    std::vector<eng::GameObject*> parts;
    eng::GameObject* doomed = nullptr;
    eng::GameObject* kept = nullptr;
    int step = 0;
    size_t mostWaiting = 0;

    explicit Script(bool skip) {
        engine.tweens().SetSkipVisual(skip);
        eng::GameObject* ring = engine.CreateGameObject("ring");
        doomed = engine.CreateGameObject("doomed");
        kept = engine.CreateGameObject("kept");
        engine.DontDestroyOnLoad(kept);
        engine.DontDestroyOnLoad(doomed);  // goes by its own Destroy
        engine.DontDestroyOnLoad(ring);
        for (int i = 0; i < 6; ++i) {
            eng::GameObject* p = engine.CreateGameObject("part", &ring->transform());
            p->transform().SetLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
            parts.push_back(p);
        }
    }
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(step)); }

    // A break-apart: three visual tweens per part, the first move's end breaking again.
    void Break(const std::string& name, int round) {
        eng::TweenManager& tw = engine.tweens();
        for (size_t i = 0; i < parts.size(); ++i) {
            eng::Transform& t = parts[i]->transform();
            const std::string id = name + std::to_string(i);
            auto x = tw.MoveX(t, 5.0f, 0.3f + 0.02f * static_cast<float>(i)).SetVisualOnly();
            x.OnComplete([this, id, name, round, i] {
                Note("x" + id);
                if (i == 0 && round < 3) Break(name, round + 1);  // reuses freed slots
            });
            tw.MoveY(t, 5.0f, 0.3f).SetVisualOnly().SetUnscaled().OnComplete([this, id] { Note("y" + id); });
            tw.LocalRotate(t, glm::quat(glm::vec3(0.5f, 0.0f, 0.0f)), 0.11f).SetVisualOnly().OnComplete([this, id] {
                Note("r" + id);
            });
        }
    }

    void Run() {
        eng::TweenManager& tw = engine.tweens();
        Break("a", 0);
        // Visual tweens of an object destroyed on its own, and of one a scene load takes.
        tw.MoveX(doomed->transform(), 1.0f, 0.5f).SetVisualOnly().OnComplete([this] { Note("doomed"); });
        eng::GameObject* unloaded = engine.CreateGameObject("unloaded");
        tw.MoveX(unloaded->transform(), 1.0f, 0.5f).SetVisualOnly().OnComplete([this] { Note("unloaded"); });
        eng::TweenHandle killed = tw.MoveY(parts[1]->transform(), 2.0f, 0.4f).SetVisualOnly();
        eng::TweenHandle waited = tw.MoveY(parts[2]->transform(), 2.0f, 0.25f).SetVisualOnly();
        for (step = 1; step <= 80; ++step) {
            // Step lengths change (a slow motion) and time scale changes the unscaled ones.
            const float dt = step < 20 ? 0.02f : step < 45 ? 0.013f : 0.02f;
            const float unscaled = step >= 30 && step < 35 ? 0.04f : dt;
            if (step == 7) {
                // A rule tween whose end, mid-pass, unloads the scene and starts new tweens.
                tw.MoveY(kept->transform(), 1.0f, 0.1f).OnComplete([this] {
                    Note("unload");
                    engine.DestroyAllExceptKept();
                    Break("b", 2);
                });
            }
            if (step == 12) killed.Kill();
            if (step == 15) {
                engine.Destroy(doomed);
                engine.Frame(0.0f);  // frees it, no step
            }
            tw.AdvanceFixed(dt, unscaled);
            mostWaiting = std::max(mostWaiting, tw.waitingCount());
            log.push_back(std::to_string(step) + ": active " + std::to_string(tw.activeCount()) + " waited " +
                          (waited.IsComplete() ? "done"
                           : waited.IsActive() ? "running"
                                               : "gone") +
                          " killed " + (killed.IsActive() ? "running" : "gone"));
        }
    }
};

TEST(TweenVisualTest, SkippingVisualTweensKeepsEveryCompletionAndSlotInOrder) {
    Script drawn(false), skipped(true);
    drawn.Run();
    skipped.Run();
    EXPECT_EQ(drawn.log, skipped.log);
    // The script exercises what it means to: completions, rebreaks in reused slots, waits.
    const auto count = [&](const std::string& prefix) {
        return std::count_if(drawn.log.begin(), drawn.log.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("xa0@"), 4);  // the first break and three rebreaks
    EXPECT_EQ(count("unload@"), 1);
    EXPECT_EQ(count("doomed@"), 0);    // dropped with its object
    EXPECT_EQ(count("unloaded@"), 0);  // dropped with the scene
    EXPECT_EQ(drawn.mostWaiting, 0u);
    EXPECT_GT(skipped.mostWaiting, 10u);
    // Drawn, the parts moved; skipped, nothing wrote them.
    EXPECT_NE(drawn.parts[3]->transform().localPosition().x, 3.0f);
    EXPECT_EQ(skipped.parts[3]->transform().localPosition().x, 3.0f);
}

TEST(TweenVisualTest, TurningSkippingOffWakesWaitingTweensWithTheirTime) {
    eng::Engine engine{eng::EngineOptions{}};
    engine.tweens().SetSkipVisual(true);
    eng::GameObject* o = engine.CreateGameObject("o");
    int done = 0;
    engine.tweens().MoveX(o->transform(), 10.0f, 0.1f).SetVisualOnly().OnComplete([&] { ++done; });
    engine.tweens().AdvanceFixed(0.02f, 0.02f);
    engine.tweens().AdvanceFixed(0.02f, 0.02f);
    EXPECT_EQ(engine.tweens().waitingCount(), 1u);
    engine.tweens().SetSkipVisual(false);
    EXPECT_EQ(engine.tweens().waitingCount(), 0u);
    engine.tweens().AdvanceFixed(0.02f, 0.02f);  // 0.06 s: drawn from here, at 60 %
    EXPECT_NEAR(o->transform().position().x, 6.0f, 1e-4f);
    engine.tweens().AdvanceFixed(0.02f, 0.02f);
    EXPECT_EQ(done, 0);
    engine.tweens().AdvanceFixed(0.02f, 0.02f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(o->transform().position().x, 10.0f);
}

// When a skipped tween completes is worked out once per (start time, duration, step
// length) and kept; a drawn tween is visited every step. Both must complete on the same
// step for every case: durations on and around the 1e-6 s tolerance of the end test, delays
// that leave odd start times (or none: a delay of one step), scaled and unscaled time at different step lengths, waits
// longer than the schedule's lap, and a change of step length in mid-wait.
struct Timing {
    float duration, delay;
    bool unscaled;
};

// The sum of n visits of dt, as the tween adds them.
float Sum(float dt, int n) {
    float e = 0;
    for (int k = 0; k < n; ++k) e += dt;
    return e;
}

std::vector<Timing> TimingTable() {
    std::vector<Timing> table;
    for (const float dt : {0.01f, 0.02f}) {
        const float end = Sum(dt, 15);
        for (const float d : {end, end + 1e-6f, std::nextafter(end + 1e-6f, 0.0f), std::nextafter(end + 1e-6f, 1.0f),
                              end + 2e-6f, end - 1e-6f, std::nextafter(end, 0.0f)})
            for (const bool unscaled : {false, true}) table.push_back({d, 0.0f, unscaled});
    }
    for (const float delay : {0.0f, 0.005f, 0.01f, 0.013f, 0.02f, 0.03f})
        for (const float d : {0.3f, 0.31f, 1.0f, 3.0f})
            for (const bool unscaled : {false, true}) table.push_back({d, delay, unscaled});
    return table;
}

std::vector<std::string> CompletionSteps(bool skip, size_t* mostWaiting) {
    eng::Engine engine{eng::EngineOptions{}};
    eng::TweenManager& tw = engine.tweens();
    tw.SetSkipVisual(skip);
    eng::GameObject* o = engine.CreateGameObject("o");
    const std::vector<Timing> table = TimingTable();
    std::vector<std::string> log;
    int step = 0;
    const auto start = [&](int round) {
        for (size_t i = 0; i < table.size(); ++i) {
            const Timing& c = table[i];
            const std::string id = std::to_string(round) + "." + std::to_string(i);
            tw.MoveX(o->transform(), 1.0f, c.duration)
                .SetDelay(c.delay)
                .SetUnscaled(c.unscaled)
                .SetVisualOnly()
                .OnComplete([&log, &step, id] { log.push_back(id + "@" + std::to_string(step)); });
        }
    };
    *mostWaiting = 0;
    for (step = 1; step <= 700; ++step) {
        // Half speed (scaled 0.01 s, unscaled 0.02 s a step), then full speed from step 400.
        if (step == 1 || step == 9 || step == 390 || step == 420 || step == 430) start(step);
        const float dt = step < 400 ? 0.01f : 0.02f;
        tw.AdvanceFixed(dt, 0.02f);
        *mostWaiting = std::max(*mostWaiting, tw.waitingCount());
    }
    log.push_back("active " + std::to_string(tw.activeCount()));
    return log;
}

TEST(TweenVisualTest, SkippedTweensCompleteOnTheStepTheirVisitsWouldReachTheEnd) {
    size_t drawnWaiting = 0, skippedWaiting = 0;
    const std::vector<std::string> drawn = CompletionSteps(false, &drawnWaiting);
    const std::vector<std::string> skipped = CompletionSteps(true, &skippedWaiting);
    EXPECT_EQ(drawn, skipped);
    EXPECT_EQ(drawnWaiting, 0u);
    EXPECT_GT(skippedWaiting, TimingTable().size());
    // Every tween completed, and the table reaches both sides of the tolerance: a duration
    // of exactly 15 visits ends on the 15th, one 2e-6 s longer a visit later.
    ASSERT_EQ(drawn.size(), 5 * TimingTable().size() + 1);
    EXPECT_EQ(drawn.back(), "active 0");
    const auto stepOf = [&](const std::string& id) {
        for (const std::string& s : drawn)
            if (s.rfind(id + "@", 0) == 0) return std::stoi(s.substr(id.size() + 1));
        return -1;
    };
    // Cases 0 and 8 of the round started on step 1: scaled, 15 visits of 0.01 s and that plus 2e-6 s.
    EXPECT_EQ(stepOf("1.0"), 15);
    EXPECT_EQ(stepOf("1.8"), 16);
}

// A setter wakes a waiting tween, and it waits again with another step length: only its
// new schedule may complete it, not the entry it left for the old one.
TEST(TweenVisualTest, ATweenWaitingAgainAfterASetterCompletesOnItsNewStep) {
    const auto completionStep = [](bool skip) {
        eng::Engine engine{eng::EngineOptions{}};
        eng::TweenManager& tw = engine.tweens();
        tw.SetSkipVisual(skip);
        eng::GameObject* o = engine.CreateGameObject("o");
        int doneAt = -1, step = 0;
        eng::TweenHandle h =
            tw.MoveX(o->transform(), 1.0f, 1.0f).SetUnscaled().SetVisualOnly().OnComplete([&] { doneAt = step; });
        for (step = 1; step <= 200 && doneAt < 0; ++step) {
            if (step == 5) h.SetUnscaled(false);  // from 0.02 s a step to 0.01 s
            tw.AdvanceFixed(0.01f, 0.02f);
        }
        return doneAt;
    };
    const int drawn = completionStep(false);
    EXPECT_GT(drawn, 90);
    EXPECT_EQ(completionStep(true), drawn);
}

// A wait group stands in for a break-apart's visual tweens while they are skipped. Against
// the tweens themselves, drawn: the same step for the first landing (the group's
// completion), the same slots (probe tweens made later complete in slot order within a
// step, so their order shows which slots they got), the same slots in use after every
// step, rings broken in mid-pass on either side of the pass's cursor and past its end, a
// ring destroyed in flight, a group killed in flight (the ring reused) and one killed twice.
struct BreakScript {
    eng::Engine engine{eng::EngineOptions{}};
    bool grouped;
    std::vector<eng::GameObject*> rings;
    std::vector<eng::TweenManager::Group> groups;
    std::vector<std::vector<eng::TweenHandle>> handles;
    std::vector<std::string> log;
    int step = 0, probes = 0;
    eng::GameObject* rule = nullptr;

    explicit BreakScript(bool skip) : grouped(skip) {
        engine.tweens().SetSkipVisual(skip);
        rule = engine.CreateGameObject("rule");
        for (int r = 0; r < 6; ++r) {
            eng::GameObject* ring = engine.CreateGameObject("ring");
            for (int i = 0; i < 5; ++i) engine.CreateGameObject("part", &ring->transform());
            rings.push_back(ring);
        }
        groups.resize(rings.size());
        handles.resize(rings.size());
    }
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(step)); }
    void Kill(size_t r) {
        for (eng::TweenHandle& h : handles[r]) h.Kill();
        handles[r].clear();
        engine.tweens().KillGroup(groups[r]);
    }
    void Break(size_t r) {
        eng::TweenManager& tw = engine.tweens();
        Kill(r);
        eng::GameObject* ring = rings[r];
        const auto landed = [this, r] { Note("landed" + std::to_string(r)); };
        if (grouped) groups[r] = tw.BeginWaitGroup(*ring, landed);
        for (eng::Transform* part : ring->transform().children()) {
            if (grouped) {
                tw.AddWait(groups[r], 1.0f, true);
                tw.AddWait(groups[r], 1.0f, false);
                tw.AddWait(groups[r], 0.4f, false);
                continue;
            }
            handles[r].push_back(tw.MoveX(*part, 9.0f, 1.0f).SetLink(*ring).SetVisualOnly().OnComplete(landed));
            handles[r].push_back(tw.MoveY(*part, 9.0f, 1.0f).SetLink(*ring).SetVisualOnly());
            handles[r].push_back(
                tw.LocalRotate(*part, glm::quat(glm::vec3(0.4f)), 0.4f).SetLink(*ring).SetVisualOnly());
        }
    }
    // A rule tween whose turn in a step tells its slot; `then` runs at its end, mid-pass.
    void Probe(float seconds, std::function<void()> then = {}) {
        const int id = probes++;
        engine.tweens().MoveY(rule->transform(), 1.0f, seconds).OnComplete([this, id, then] {
            Note("probe" + std::to_string(id));
            if (then) then();
        });
    }
    void Run() {
        Break(0);
        Probe(0.1f, [this] { Break(1); });  // mid-pass, in a slot past the pass's end
        std::vector<size_t> slotsInUse;
        for (step = 1; step <= 160; ++step) {
            if (step == 3) {
                for (int k = 0; k < 8; ++k) Probe(0.3f + 0.02f * static_cast<float>(k % 3));
                Probe(0.3f, [this] { Break(2); });  // mid-pass, among freed slots on both sides
            }
            if (step == 30) Probe(0.1f, [this] { Break(3); });
            if (step == 50) {
                engine.Destroy(rings[3]);  // in flight: dropped, never lands
                engine.Frame(0.0f);
            }
            if (step == 40) Break(4);
            if (step == 45) {
                // Reused before it landed: the old waits are killed, their slots taken again.
                Kill(4);
                Probe(0.5f);
                Probe(0.5f);
                Break(4);
            }
            if (step == 60) {
                Kill(4);
                Kill(4);
            }
            if (step == 70) {
                Break(5);
                Probe(0.5f);
                Probe(0.5f);
            }
            if (step == 90) Probe(0.06f, [this] { Break(0); });  // a ring broken again
            if (step % 10 == 5)
                for (int k = 0; k < 3; ++k) Probe(0.9f);  // these take the slots freed so far
            engine.tweens().AdvanceFixed(0.02f, 0.02f);
            slotsInUse.push_back(engine.tweens().activeCount());
        }
        std::string counts;
        for (size_t n : slotsInUse) counts += std::to_string(n) + " ";
        log.push_back(counts);
    }
};

TEST(TweenVisualTest, AWaitGroupTakesTheSlotsAndStepsOfTheTweensItStandsFor) {
    BreakScript drawn(false), grouped(true);
    drawn.Run();
    grouped.Run();
    EXPECT_EQ(drawn.log, grouped.log);
    const auto count = [&](const std::string& prefix) {
        return std::count_if(drawn.log.begin(), drawn.log.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_GE(count("landed0@"), 2 * 5);  // broken twice, each first move lands
    EXPECT_EQ(count("landed3@"), 0);      // destroyed in flight
    EXPECT_EQ(count("landed4@"), 0);      // killed each time before it landed
    EXPECT_GT(count("landed5@"), 0);
    EXPECT_GT(count("probe"), 30);
    EXPECT_EQ(drawn.engine.tweens().waitingCount(), 0u);
}

}  // namespace
