// Visual-only tweens skipped headless must leave every rule-visible outcome as a run that
// draws them has it: which tweens complete on which step and in what order, which are
// dropped with their object, how slots are reused, what handles report.
#include <algorithm>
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
                          (waited.IsComplete() ? "done" : waited.IsActive() ? "running" : "gone") + " killed " +
                          (killed.IsActive() ? "running" : "gone"));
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
        return std::count_if(drawn.log.begin(), drawn.log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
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

}  // namespace
