/*
 * Checks tweens and object pools by stepping an engine through frames of fixed length and reading
 * the transforms and handles afterwards. Tweens advance with scaled physics time, so the expected
 * values follow from counting 0.02 s steps. Pools hand out clones of a template and take one back
 * when it is deactivated, with no explicit return call.
 */
#include <cmath>

#include "EngineFixture.h"
#include "platform/Component.h"
#include "platform/PoolManager.h"
#include "platform/TweenManager.h"

namespace {

class TweenTest : public EngineTest {};

TEST_F(TweenTest, EasingValues) {
    struct Case {
        eng::Ease ease;
        float t, expected;
    };
    // The back curve is t*t*(2.70158*t - 1.70158). At 0.5 that is 0.25 * -0.35079 = -0.0876975,
    // and OutBack mirrors it as 1 + 0.0876975.
    const Case cases[] = {
        {eng::Ease::Linear, 0.25f, 0.25f},   {eng::Ease::InBack, 0.0f, 0.0f},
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
        // Half a unit in 0.1 s is 0.1 per 0.02 s step with the default ease, so step 3 stands at
        // 9.7.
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
    // Eight steps make 0.16 s, just past the 0.15 s duration. The dip shows on the way: step 3 is
    // at t = 0.4, where x is about 0.96.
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
    // At half speed 0.3 s gives the tween 0.15 s of its 0.2 s; the next 0.15 s brings it to 0.225
    // s.
    engine.RunHeadless(0.3);
    EXPECT_FALSE(h.IsComplete());
    engine.RunHeadless(0.15);
    EXPECT_TRUE(h.IsComplete());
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
    // Two clones from the growth are free as well, yet the deactivated one is expected back,
    // placed at the new position.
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
