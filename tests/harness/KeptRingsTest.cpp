// The ring pool keeps its rings across level restarts: each scene load hands them back and
// the next level resets and reuses them instead of making new ones. Sessions played by the
// bot through many restarts must come out the same either way: the run summary, every
// stored value, the Java calls, and after every frame the ball, the tower's colliders, the
// tweens and the random stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/RingTemplateShelf.h"
#include "harness/ProcessState.h"
#include "harness/TowerBot.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TweenManager.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "support/SessionOutcome.h"

namespace {

struct Case {
    int seed;
    float skill;
    float reviveRate;
    int reloadEvery;  // frames; 0: only the loads the game makes
};

struct Outcome : SessionOutcome {
    std::vector<uint64_t> frames;  // a fold of what a rule reads, after every frame
    int loads = 0;
    uint64_t clonesMade = 0;
    uint64_t templatesTaken = 0;
};

uint64_t Fold(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; }

template <class T>
uint64_t Bits(const T& v) {
    uint64_t out = 0;
    std::memcpy(&out, &v, sizeof(T) < sizeof(out) ? sizeof(T) : sizeof(out));
    return out;
}

// One launch in a fresh process state.
Outcome Play(bool keepRings, const Case& c, double seconds, bool keepTemplates = true) {
    ResetProcessStateForTests();
    eng::EngineOptions o;
    o.headless = true;
    o.seed = static_cast<uint32_t>(c.seed);
    o.clockStart = {2026, 3, 1, 23, 0, 0, 0};
    eng::Engine engine(o);
    engine.pools().SetKeepClonesAcrossLoads(keepRings);
    engine.Get<RingTemplateShelf>().SetEnabled(keepTemplates);
    eng::JavaSide::Install(engine);
    eng::SimulatedAdOptions ads;
    ads.seed = static_cast<uint32_t>(c.seed);
    ads.overlay = false;
    const auto network = eng::SimulatedAdNetwork::Install(engine, ads);
    RegisterStartScene(engine);
    RegisterGameScene(engine);
    TowerBotOptions bot;
    bot.seed = static_cast<uint32_t>(c.seed);
    bot.skill = c.skill;
    bot.reviveRate = c.reviveRate;
    TowerBot::Install(engine, bot);
    engine.scenes().LoadSceneNow(kStartSceneName);

    Outcome out;
    engine.AddHook(eng::EnginePhase::EndOfFrame, [&] {
        uint64_t h = 0xcbf29ce484222325ull;
        if (const GameController* g = GameController::instance.Get())
            if (const PlayerController* p = g->playerController.Get())
                if (const eng::Transform* ball = p->playerTransform.Get()) {
                    const glm::vec3 at = ball->position();
                    h = Fold(Fold(Fold(h, Bits(at.x)), Bits(at.y)), Bits(at.z));
                }
        if (eng::PhysicsWorld* w = engine.Find<eng::PhysicsWorld>()) h = Fold(h, w->colliderCount());
        h = Fold(h, engine.tweens().activeCount());
        eng::Random probe = engine.random();  // a copy: the stream itself is not drawn from
        h = Fold(h, probe.NextU64());
        out.frames.push_back(h);
        // A restart in the middle of play: rings breaking apart, tweens running, the bot
        // holding on to the level's objects.
        if (c.reloadEvery > 0 && out.frames.size() % static_cast<size_t>(c.reloadEvery) == 0 &&
            engine.scenes().activeScene() == GameController::GAME_SCENE_NAME)
            engine.scenes().LoadScene(GameController::GAME_SCENE_NAME);
    });
    engine.RunHeadless(seconds);

    static_cast<SessionOutcome&>(out) = ReadSessionOutcome(engine, network.get());
    out.loads = engine.scenes().loadCount();
    out.clonesMade = engine.pools().clonesMade(GameController::PLATFORM_POOL_NAME);
    out.templatesTaken = engine.Get<RingTemplateShelf>().takenCount();
    return out;
}

void ExpectSameSession(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.loads, b.loads);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.store, b.store);
    EXPECT_FALSE(a.calls.empty());
    EXPECT_EQ(a.calls, b.calls);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    size_t firstDifference = a.frames.size();
    for (size_t i = 0; i < a.frames.size() && firstDifference == a.frames.size(); ++i)
        if (a.frames[i] != b.frames[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, a.frames.size()) << "frames differ from frame " << firstDifference;
}

}  // namespace

TEST(KeptRings, ReusingTheRingsAcrossRestartsChangesNothingARuleReads) {
    // A sure player, a weak one who always takes the revive video, one who never does; and
    // restarts forced in the middle of play, at a pace that meets every phase of a level.
    const Case cases[] = {
        {2, 1.0f, 0.5f, 0}, {3, 0.7f, 1.0f, 0}, {11, 0.85f, 0.0f, 0}, {5, 1.0f, 0.5f, 97}, {7, 0.85f, 0.5f, 331}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const Outcome kept = Play(true, c, 600.0);
        const Outcome fresh = Play(false, c, 600.0);
        ASSERT_GE(kept.loads, 20) << kept.summary;  // many restarts, or the test proves little
        EXPECT_EQ(kept.loads, fresh.loads);
        EXPECT_EQ(kept.summary, fresh.summary);
        EXPECT_EQ(kept.store, fresh.store);
        EXPECT_FALSE(kept.calls.empty());
        EXPECT_EQ(kept.calls, fresh.calls);
        ASSERT_EQ(kept.frames.size(), fresh.frames.size());
        size_t firstDifference = kept.frames.size();
        for (size_t i = 0; i < kept.frames.size() && firstDifference == kept.frames.size(); ++i)
            if (kept.frames[i] != fresh.frames[i]) firstDifference = i;
        EXPECT_EQ(firstDifference, kept.frames.size()) << "frames differ from frame " << firstDifference;
        // Fresh rings for every level, or for each ring shape only once (the level data has
        // three, and at most about 40 rings are out at once).
        EXPECT_GE(fresh.clonesMade, 20u * static_cast<uint64_t>(fresh.loads - 1));
        EXPECT_LE(kept.clonesMade, 3u * 45u);
    }
}

TEST(KeptRings, KeepingTheRingTemplatesAcrossLoadsChangesNothingARuleReads) {
    // The rings' pool matches its kept clones against the templates; restarts in the middle
    // of play included. Rings kept or not, the templates kept or built anew give one session.
    const Case cases[] = {{2, 1.0f, 0.5f, 0}, {3, 0.7f, 1.0f, 0}, {5, 1.0f, 0.5f, 97}};
    for (const bool keepRings : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << (keepRings ? ", rings kept" : ", fresh rings"));
            const Outcome kept = Play(keepRings, c, 600.0, true);
            const Outcome built = Play(keepRings, c, 600.0, false);
            ASSERT_GE(kept.loads, 20) << kept.summary;
            ExpectSameSession(kept, built);
            EXPECT_EQ(built.templatesTaken, 0u);
            // Every load of the game scene after the first takes the level data's three types.
            EXPECT_GE(kept.templatesTaken, 3u * static_cast<uint64_t>(kept.loads - 2));
            EXPECT_EQ(kept.clonesMade, built.clonesMade);
        }
}
