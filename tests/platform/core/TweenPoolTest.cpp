#include <cmath>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/core/Component.h"
#include "platform/core/PoolManager.h"
#include "platform/core/TweenManager.h"

namespace {

class TweenTest : public EngineTest {};

TEST_F(TweenTest, EasingValues) {
    struct Case {
        eng::Ease ease;
        float t, expected;
    };
    const Case cases[] = {
        {eng::Ease::Linear, 0.25f, 0.25f},      {eng::Ease::InBack, 0.0f, 0.0f},
        {eng::Ease::InBack, 0.5f, -0.0876975f}, {eng::Ease::InBack, 1.0f, 1.0f},
        {eng::Ease::InBack, 0.2f, -0.0464506f}, {eng::Ease::OutBack, 0.5f, 1.0876975f},
    };
    for (const auto& c : cases) EXPECT_NEAR(eng::Evaluate(c.ease, c.t), c.expected, 1e-5f) << c.t;
}

TEST_F(TweenTest, CompletesOnTheRightPhysicsStepAndCallsBackOnce) {
    auto* go = engine.CreateGameObject("ball");
    go->transform().SetPosition({0, 10, 0});
    int done = 0;
    auto h = engine.tweens().MoveY(go->transform(), 9.5f, 0.1f).OnComplete([&] { ++done; });
    for (int step = 1; step <= 4; ++step) {
        engine.Frame(0.02f);
        EXPECT_FALSE(h.IsComplete()) << step;
        EXPECT_NEAR(go->transform().position().y, 10.0f - 0.1f * step, 1e-4f);
    }
    engine.Frame(0.02f);  // fifth step: 0.1 s
    EXPECT_TRUE(h.IsComplete());
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(go->transform().position().y, 9.5f);
    engine.Frame(0.02f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, BackInScaleDipsBelowTheStartBeforeReachingTheTarget) {
    auto* go = engine.CreateGameObject("ring");
    engine.tweens().Scale(go->transform(), {1.4f, 1, 1.4f}, 0.15f).SetEase(eng::Ease::InBack);
    float minX = 10;
    for (int i = 0; i < 8; ++i) {
        engine.Frame(0.02f);
        minX = std::min(minX, go->transform().localScale().x);
    }
    EXPECT_LT(minX, 1.0f);
    EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.4f);
}

TEST_F(TweenTest, TargetDestroyedDropsTheTweenWithoutCompletion) {
    auto* go = engine.CreateGameObject("seg");
    int done = 0;
    auto h = engine.tweens().MoveX(go->transform(), 5, 1).OnComplete([&] { ++done; });
    engine.Frame(0.02f);
    engine.Destroy(go);
    engine.RunHeadless(2);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(h.IsComplete());  // gone reads as complete: nothing waits on it forever
    EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, ScaledTimeSlowsPhysicsTweens) {
    auto* go = engine.CreateGameObject("b");
    auto h = engine.tweens().MoveX(go->transform(), 1, 0.2f);
    engine.time().SetTimeScale(0.5f);
    engine.RunHeadless(0.3);
    EXPECT_FALSE(h.IsComplete());
    engine.RunHeadless(0.15);
    EXPECT_TRUE(h.IsComplete());
}

TEST_F(TweenTest, ManyTweensEachRunTheirOwnTimeAcrossKillsAndReuse) {
    // Enough tweens to span several words of the running set; durations of 1 to 12
    // steps; every fifth killed after its second step, and each completion starts a new
    // tween in a freed slot that must run its full time too.
    constexpr int kCount = 150;
    std::vector<eng::GameObject*> objects;
    std::vector<eng::TweenHandle> handles;
    std::vector<int> completedAtStep(kCount, -1);
    std::vector<int> followDoneAtStep(kCount, -1);
    std::vector<eng::TweenHandle> follow(kCount);
    int step = 0;
    for (int i = 0; i < kCount; ++i) {
        objects.push_back(engine.CreateGameObject("o"));
        const float duration = 0.02f * static_cast<float>(1 + i % 12);
        handles.push_back(
            engine.tweens().MoveX(objects[static_cast<size_t>(i)]->transform(), 1.0f, duration).OnComplete([&, i] {
                completedAtStep[static_cast<size_t>(i)] = step;
                follow[static_cast<size_t>(i)] =
                    engine.tweens()
                        .Scale(objects[static_cast<size_t>(i)]->transform(), glm::vec3(2.0f), 0.06f)
                        .OnComplete([&, i] { followDoneAtStep[static_cast<size_t>(i)] = step; });
            }));
    }
    for (step = 1; step <= 20; ++step) {
        engine.Frame(0.02f);
        if (step == 2)
            for (int i = 0; i < kCount; i += 5) handles[static_cast<size_t>(i)].Kill();
    }
    for (int i = 0; i < kCount; ++i) {
        const auto k = static_cast<size_t>(i);
        const int steps = 1 + i % 12;
        if (i % 5 == 0 && steps > 2) {
            EXPECT_EQ(completedAtStep[k], -1) << i;  // killed: no completion, no follow-up
            EXPECT_EQ(followDoneAtStep[k], -1) << i;
            continue;
        }
        EXPECT_EQ(completedAtStep[k], steps) << i;
        EXPECT_FLOAT_EQ(objects[k]->transform().position().x, 1.0f) << i;
        // Three steps of its own after the step it was made in (or that same step when it
        // took a slot not yet walked: never fewer than two more).
        EXPECT_GE(followDoneAtStep[k], steps + 2) << i;
        EXPECT_LE(followDoneAtStep[k], steps + 3) << i;
        EXPECT_FLOAT_EQ(objects[k]->transform().localScale().x, 2.0f) << i;
    }
    EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, PerFrameTweensAdvanceOnFramesAndACompletionCanStopALaterTween) {
    auto* a = engine.CreateGameObject("a");
    auto* b = engine.CreateGameObject("b");
    // Per frame: 1/60 s frames with no physics step in some of them still move it.
    auto perFrame = engine.tweens().MoveX(a->transform(), 1.0f, 0.05f).SetUpdatePerFrame();
    engine.Frame(1.0f / 120.0f);  // no physics step yet
    EXPECT_GT(a->transform().position().x, 0.0f);
    auto later = engine.tweens().MoveX(b->transform(), 5.0f, 1.0f);
    engine.tweens().MoveY(a->transform(), 1.0f, 0.02f).OnComplete([&] { later.Kill(); });
    engine.Frame(0.02f);
    EXPECT_FALSE(later.IsActive());
    const float stopped = b->transform().position().x;
    engine.RunHeadless(0.2);
    EXPECT_EQ(b->transform().position().x, stopped);
    EXPECT_TRUE(perFrame.IsComplete());
    EXPECT_FLOAT_EQ(a->transform().position().x, 1.0f);
    // Switched back to physics steps while running.
    auto back = engine.tweens().MoveX(a->transform(), 2.0f, 0.04f).SetUpdatePerFrame().SetUpdatePerFrame(false);
    engine.Frame(1.0f / 120.0f);
    EXPECT_FLOAT_EQ(a->transform().position().x, 1.0f);
    engine.RunHeadless(0.1);
    EXPECT_TRUE(back.IsComplete());
    EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, PerFrameTweensKeepAdvancingWhileOthersComeAndGo) {
    // Frames without a physics step skip the frame pass only when no tween runs per frame:
    // per-frame tweens set twice, switched back, killed and completed, and physics-step
    // tweens freed around them, must leave the one still running moving.
    auto* a = engine.CreateGameObject("a");
    auto* b = engine.CreateGameObject("b");
    auto* c = engine.CreateGameObject("c");
    auto twice = engine.tweens().MoveX(a->transform(), 1.0f, 1.0f).SetUpdatePerFrame().SetUpdatePerFrame();
    auto back = engine.tweens().MoveY(a->transform(), 1.0f, 1.0f).SetUpdatePerFrame().SetUpdatePerFrame(false);
    auto kept = engine.tweens().MoveX(b->transform(), 1.0f, 0.5f).SetUpdatePerFrame();
    engine.tweens().MoveX(c->transform(), 1.0f, 0.02f);  // a physics-step one, done on the first step
    engine.Frame(0.02f);
    twice.Kill();
    back.Kill();
    const float before = b->transform().position().x;
    EXPECT_GT(before, 0.0f);
    engine.Frame(1.0f / 120.0f);  // no physics step
    const float after = b->transform().position().x;
    EXPECT_GT(after, before);
    EXPECT_NEAR(after, (0.02f + 1.0f / 120.0f) / 0.5f, 1e-5f);
    engine.RunHeadless(0.6);
    EXPECT_TRUE(kept.IsComplete());
    EXPECT_FLOAT_EQ(b->transform().position().x, 1.0f);
    // A new one after all per-frame tweens are gone runs too.
    engine.tweens().MoveX(c->transform(), 3.0f, 0.1f).SetUpdatePerFrame();
    engine.Frame(1.0f / 120.0f);
    EXPECT_GT(c->transform().position().x, 1.0f);
}

class PoolTest : public EngineTest {};

TEST_F(PoolTest, GrowsWhenEmptyAndReusesDeactivatedObjects) {
    auto* tmpl = engine.CreateGameObject("ring");
    tmpl->SetActive(false);
    auto& pools = engine.pools();
    pools.CreatePool("rings", *tmpl, 2, 3);
    EXPECT_EQ(pools.Size("rings"), 2u);
    auto* a = pools.Spawn("rings");
    auto* b = pools.Spawn("rings");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(pools.FreeCount("rings"), 0u);
    auto* c = pools.Spawn("rings");  // grows by 3
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pools.Size("rings"), 5u);
    EXPECT_EQ(pools.FreeCount("rings"), 2u);
    a->SetActive(false);  // returned by deactivation
    EXPECT_EQ(pools.Spawn("rings", {0, 3, 0}, glm::quat(1, 0, 0, 0)), a);
    EXPECT_FLOAT_EQ(a->transform().position().y, 3.0f);
    EXPECT_EQ(pools.Spawn("unknown"), nullptr);
}

TEST_F(PoolTest, PoolOfAnUnloadedSceneIsDropped) {
    auto* tmpl = engine.CreateGameObject("ring");
    engine.pools().CreatePool("rings", *tmpl, 1, 1);
    engine.DestroyAllExceptKept();
    EXPECT_FALSE(engine.pools().HasPool("rings"));
    EXPECT_EQ(engine.pools().Spawn("rings"), nullptr);
}

}  // namespace
