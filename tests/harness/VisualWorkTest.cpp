// Work that only the picture reads (the camera's follow, the ball model's hop, the splats,
// the paths of a smashed ring's pieces) is left out while nothing draws. A session played
// by the bot must come out the same with that work done as without it: the run summary,
// every stored value and the Java calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/ProcessState.h"
#include "harness/TowerBot.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TweenManager.h"
#include "platform/java/standins/JavaSide.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "support/SessionOutcome.h"

namespace {

// One launch in a fresh process state.
SessionOutcome Play(bool skipVisual, int seed, double seconds) {
    ResetProcessStateForTests();
    eng::EngineOptions o;
    o.headless = true;
    o.seed = static_cast<uint32_t>(seed);
    o.clockStart = {2026, 3, 1, 23, 0, 0, 0};
    eng::Engine engine(o);
    engine.tweens().SetSkipVisual(skipVisual);
    eng::JavaSide::Install(engine);
    eng::SimulatedAdOptions ads;
    ads.seed = static_cast<uint32_t>(seed);
    ads.overlay = false;
    const auto network = eng::SimulatedAdNetwork::Install(engine, ads);
    RegisterStartScene(engine);
    RegisterGameScene(engine);
    TowerBotOptions bot;
    bot.seed = static_cast<uint32_t>(seed);
    TowerBot::Install(engine, bot);
    engine.scenes().LoadSceneNow(kStartSceneName);
    engine.RunHeadless(seconds);

    return ReadSessionOutcome(engine, network.get());
}

}  // namespace

TEST(VisualWork, LeavingItOutChangesNothingARuleReads) {
    for (const int seed : {2, 5}) {
        SCOPED_TRACE(seed);
        const SessionOutcome skipped = Play(true, seed, 240.0);
        const SessionOutcome drawn = Play(false, seed, 240.0);
        EXPECT_NE(skipped.summary.find("\"levels_won\""), std::string::npos) << skipped.summary;
        EXPECT_EQ(skipped.summary, drawn.summary);
        EXPECT_EQ(skipped.store, drawn.store);
        EXPECT_FALSE(skipped.calls.empty());
        EXPECT_EQ(skipped.calls, drawn.calls);
    }
}
