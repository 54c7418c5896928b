// Work that only the picture reads (the camera's follow, the ball model's hop, the splats,
// the pieces of a smashed ring and their tweens, the ball's bounce animation) is left out
// while nothing draws. A session played by the bot must come out the same with that work
// done as without it: the run summary, every stored value, the Java calls, every sound
// with its time, the debug log (the hit's vibration among it) and, frame by frame, the
// tween slots in use (a later tween's slot, and so its turn in a step, depends on them).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "harness/ProcessState.h"
#include "harness/TowerBot.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/audio/AudioController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TweenManager.h"
#include "platform/java/standins/JavaSide.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "support/SessionOutcome.h"

namespace {

// What a session leaves, with what only this comparison reads.
struct Outcome : SessionOutcome {
    std::string log;
    std::vector<std::string> sounds;  // clip, pitch and time of each, in order
    std::vector<size_t> tweenSlots;   // tweens holding a slot after each frame
    size_t hits = 0;                  // the bounce's contact sounds
};

// One launch in a fresh process state.
Outcome Play(bool skipVisual, int seed, double seconds) {
    ResetProcessStateForTests();
    eng::EngineOptions o;
    o.headless = true;
    o.seed = static_cast<uint32_t>(seed);
    o.clockStart = {2026, 3, 1, 23, 0, 0, 0};
    eng::Engine engine(o);
    const testsupport::TempDir dir("zindle-visual");
    engine.log().OpenFile(dir / "log.txt");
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

    Outcome out;
    const auto& audio = engine.Get<eng::AudioController>();
    uint64_t soundsSeen = 0;
    engine.RunHeadless(seconds, [&] {
        // A frame plays a few sounds at most: all of them are still among the recent ones.
        const auto& recent = audio.recent();
        const uint64_t fresh = audio.playCount() - soundsSeen;
        EXPECT_LE(fresh, recent.size());
        for (size_t i = recent.size() - static_cast<size_t>(std::min<uint64_t>(fresh, recent.size()));
             i < recent.size(); ++i) {
            const eng::SoundRecord& r = recent[i];
            out.sounds.push_back(r.clip + " " + std::to_string(r.pitch) + " @" + std::to_string(r.time));
            if (r.clip == "hit") ++out.hits;
        }
        soundsSeen = audio.playCount();
        out.tweenSlots.push_back(engine.tweens().activeCount());
        return true;
    });
    engine.log().Flush();
    out.log = testsupport::ReadAll(dir / "log.txt");
    static_cast<SessionOutcome&>(out) = ReadSessionOutcome(engine, network.get());
    return out;
}

}  // namespace

TEST(VisualWork, LeavingItOutChangesNothingARuleReads) {
    for (const int seed : {2, 5}) {
        SCOPED_TRACE(seed);
        const Outcome skipped = Play(true, seed, 240.0);
        const Outcome drawn = Play(false, seed, 240.0);
        EXPECT_NE(skipped.summary.find("\"levels_won\""), std::string::npos) << skipped.summary;
        EXPECT_EQ(skipped.summary, drawn.summary);
        EXPECT_EQ(skipped.store, drawn.store);
        EXPECT_FALSE(skipped.calls.empty());
        EXPECT_EQ(skipped.calls, drawn.calls);
        EXPECT_GT(skipped.hits, 100u);
        EXPECT_EQ(skipped.sounds, drawn.sounds);
        EXPECT_NE(skipped.log.find("Vibrate"), std::string::npos);
        EXPECT_EQ(skipped.log, drawn.log);
        ASSERT_EQ(skipped.tweenSlots.size(), drawn.tweenSlots.size());
        EXPECT_GT(*std::max_element(skipped.tweenSlots.begin(), skipped.tweenSlots.end()), 30u);
        EXPECT_EQ(skipped.tweenSlots, drawn.tweenSlots);
    }
}
