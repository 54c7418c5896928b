// The ball's rules, played on small hand-made levels with touches through the input
// system and one physics step per frame. A drop outside fire mode takes 0.05 s, so each
// smash lands on the third physics step after the drop starts.
#include <algorithm>

#include "GameFixture.h"

#include "gameplay/PlayerHitParticle.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/core/TweenManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiImage.h"
#include "platform/core/PoolManager.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/store/KeyValueStore.h"

using namespace gametest;

namespace {

bool Shown(const eng::Handle<eng::GameObject>& h) { return h.Get() && h.Get()->activeInHierarchy(); }

}  // namespace

TEST_F(GameTest, FirstTouchOnAnObstacleDiesAtOnce) {
    AddLevel(Rows(0, 1, 3));
    Load();
    PressStart();
    const int ringsBefore = tower().PlatformsQueueCount();
    Platform* killer = tower().NextPlatform();
    TouchDown();
    input().DispatchPending();  // the touch arrives; no physics step has run
    EXPECT_FALSE(ball().isEnabled);
    EXPECT_EQ(tower().PlatformsQueueCount(), ringsBefore);
    EXPECT_EQ(GameController::Score(), 0);
    EXPECT_FALSE(ball().playerTransform.Get()->gameObject().activeSelf());
    ASSERT_TRUE(Shown(ball().playerDestructedModel));
    for (const auto& h : ball().destructRigidbodies) {
        ASSERT_NE(h.Get(), nullptr);
        EXPECT_TRUE(h.Get()->gameObject().activeInHierarchy());
        EXPECT_GT(glm::length(h.Get()->velocity()), 0.0f);  // thrown by the explosion
    }
    EXPECT_TRUE(Shown(hud().gameOverPanel));
    EXPECT_EQ(Ops103(), (std::vector<std::string>{"zindle_game_begin", "zindle_game_fail"}));
    EXPECT_GE(engine.Get<eng::AudioController>().CountPlayed("game_over"), 1u);
    float peak = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        peak = std::max(peak, killer->transform().localScale().x);
    }
    EXPECT_GT(peak, 1.3f);  // the bump on the killing ring
}

TEST_F(GameTest, StreakEscapesByReleasingWithinTheGraceTimeAndDiesHoldingLonger) {
    AddLevel(Rows(2, 1, 2));
    // Physics steps held after the step that met the obstacle: the grace is 0.05 s.
    const struct {
        int heldSteps;
        bool lives;
    } cases[] = {{0, true}, {1, true}, {2, false}, {50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.heldSteps) + " steps");
        Load();
        PressStart();
        TouchDown();
        FramesUntil([&] { return GameController::Score() == 2; });
        ASSERT_EQ(GameController::Score(), 2);
        ASSERT_TRUE(ball().isEnabled);  // the obstacle is under the ball, the grace runs
        for (int i = 0; i < c.heldSteps && ball().isEnabled; ++i) Frames(1);
        TouchUp();
        Frames(10);
        EXPECT_EQ(ball().isEnabled, c.lives);
        EXPECT_EQ(tower().PlatformsQueueCount(), 3);  // the obstacle ring is never smashed
        EXPECT_EQ(Shown(hud().gameOverPanel), !c.lives);
    }
}

TEST_F(GameTest, ReleasingOverAnObstacleBumpsItAfterAStreakOfTwoOnly) {
    AddLevel(Rows(2, 1, 2));
    AddLevel(Rows(1, 1, 2));
    for (int streak : {2, 1}) {
        SCOPED_TRACE("streak " + std::to_string(streak));
        Load(streak == 2 ? 0 : 1);
        PressStart();
        auto& vibration = engine.Get<eng::Vibration>();
        auto& audio = engine.Get<eng::AudioController>();
        TouchDown();
        FramesUntil([&] { return GameController::Score() == streak; });
        Platform* obstacle = tower().NextPlatform();
        const uint64_t vibrations = vibration.count();
        const size_t bounces = audio.CountPlayed("bounce");
        TouchUp();
        input().DispatchPending();
        ASSERT_TRUE(ball().isEnabled);
        if (streak == 2) {
            EXPECT_EQ(vibration.count(), vibrations + 1);
            EXPECT_EQ(vibration.lastDuration(), ball().audioSettings.longVibration);
            EXPECT_EQ(audio.CountPlayed("bounce"), bounces + 1);
            float peak = 0.0f;
            for (int i = 0; i < 10; ++i) {
                Frames(1);
                peak = std::max(peak, obstacle->transform().localScale().x);
            }
            EXPECT_GT(peak, 1.3f);  // towards 1.4 (back-in easing), then back
            Frames(20);
            EXPECT_EQ(obstacle->transform().localScale(), glm::vec3(1.0f));  // the bump ends at rest
        } else {
            EXPECT_EQ(vibration.count(), vibrations);
            EXPECT_EQ(audio.CountPlayed("bounce"), bounces);
            Frames(4);
            EXPECT_EQ(obstacle->transform().localScale(), glm::vec3(1.0f));
        }
    }
}

TEST_F(GameTest, FireModeComesOnTheTwentySecondSmashAndSmashesObstacles) {
    AddLevel(Rows(22, 3, 6));
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return GameController::Score() == 2; });
    EXPECT_FALSE(ball().isComboEnabled);  // charging starts after comboStartColums smashes
    FramesUntil([&] { return GameController::Score() == 3; });
    EXPECT_TRUE(ball().isComboEnabled);
    EXPECT_TRUE(Shown(ball().comboObject));
    EXPECT_FLOAT_EQ(ball().comboTimer, 0.05f);
    FramesUntil([&] { return GameController::Score() == 21; });
    EXPECT_FALSE(ball().isComboReached);
    EXPECT_EQ(ball().comboFillbarImage.Get()->color, PlayerController::COMBO_CHARGE_COLOR);
    FramesUntil([&] { return GameController::Score() == 22; });
    EXPECT_TRUE(ball().isComboReached);
    EXPECT_TRUE(Shown(ball().comboParticleSystem2));
    EXPECT_FALSE(ball().playerTrailParticleSystem.Get()->isPlaying());
    EXPECT_EQ(ball().comboFillbarImage.Get()->color, PlayerController::COMBO_FIRE_COLOR);

    // The three obstacle rings go like any other, each drop taking 0.05 s.
    for (int s = 23; s <= 25; ++s) {
        const int frames = FramesUntil([&] { return GameController::Score() == s; });
        EXPECT_EQ(frames, 3);
        EXPECT_TRUE(ball().isEnabled);
    }
    EXPECT_EQ(tower().PlatformsQueueCount(), 6);

    // Released, the full bar burns out in comboActiveTime; then the streak is gone.
    TouchUp();
    Frames(1);
    const float left = ball().comboTimer;
    const int frames = FramesUntil([&] { return !ball().isComboReached; });
    EXPECT_NEAR(frames, left * tuning.comboActiveTime / kStep, 2.0);
    EXPECT_FALSE(ball().isComboEnabled);
    EXPECT_EQ(ball().destructInARow, 0);
    EXPECT_FALSE(Shown(ball().comboObject));
    EXPECT_FALSE(Shown(ball().comboParticleSystem2));
    EXPECT_TRUE(ball().playerTrailParticleSystem.Get()->isPlaying());
}

TEST_F(GameTest, ChargingBarHoldsWhileHeldDrainsWhileUpAndItsEndResetsTheStreak) {
    AddLevel(Rows(14));
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return GameController::Score() == 5; });
    const float charged = ball().comboTimer;
    EXPECT_NEAR(charged, 3 * 0.05f, 1e-6f);
    Frames(1);  // held, between two smashes: the bar keeps its level
    EXPECT_EQ(ball().comboTimer, charged);
    TouchUp();
    FramesUntil([&] { return GameController::Score() == 6; });  // the drop in flight lands
    EXPECT_EQ(ball().destructInARow, 6);
    float last = ball().comboTimer;
    const int frames = FramesUntil([&] {
        EXPECT_LE(ball().comboTimer, last);
        last = ball().comboTimer;
        return !ball().isComboEnabled;
    });
    EXPECT_NEAR(frames, 4 * 0.05f * tuning.comboActiveTime / kStep, 3.0);
    EXPECT_EQ(ball().destructInARow, 0);
    EXPECT_FALSE(Shown(ball().comboObject));
    EXPECT_FALSE(Shown(ball().comboWarningObject));

    // Charging needs a new streak: the first two smashes of the next hold charge nothing.
    TouchDown();
    FramesUntil([&] { return GameController::Score() == 8; });
    EXPECT_FALSE(ball().isComboEnabled);
    FramesUntil([&] { return GameController::Score() == 9; });
    EXPECT_TRUE(ball().isComboEnabled);
    EXPECT_NEAR(ball().comboTimer, 0.05f, 1e-3f);  // from what the drain left, just under 0
}

TEST_F(GameTest, WinningInFireModeStopsTheBallAndShowsTheTrail) {
    AddLevel(Rows(24));
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return GameController::Score() == 22; });
    ASSERT_TRUE(ball().isComboReached);
    FramesUntil([&] { return !ball().isEnabled; });
    EXPECT_EQ(GameController::Score(), 24);
    EXPECT_EQ(tower().PlatformsQueueCount(), 0);
    EXPECT_FALSE(ball().mouseDown);
    EXPECT_TRUE(ball().playerTrailParticleSystem.Get()->isPlaying());
    EXPECT_FALSE(Shown(ball().comboParticleSystem2));
    EXPECT_FALSE(Shown(ball().comboObject));
    EXPECT_TRUE(Shown(hud().winPanel));
    EXPECT_EQ(store().GetInt("playerScore", -1), 24);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 1);
    EXPECT_EQ(Ops103().back(), "zindle_game_win");
    // A touch after the win finds no ring and changes nothing.
    TouchUp();
    Frames(1);
    TouchDown();
    Frames(5);
    EXPECT_EQ(GameController::Score(), 24);
    EXPECT_EQ(Ops103().back(), "zindle_game_win");
}

TEST_F(GameTest, TwoSmashesWithinTheCooldownVibrateOnce) {
    AddLevel(Rows(8));
    Load();
    PressStart();
    auto& vibration = engine.Get<eng::Vibration>();
    TouchDown();
    input().DispatchPending();
    const uint64_t before = vibration.count();
    FramesUntil([&] { return GameController::Score() == 1; });
    EXPECT_EQ(vibration.count(), before + 1);
    EXPECT_EQ(vibration.lastDuration(), ball().audioSettings.shortVibration);
    FramesUntil([&] { return GameController::Score() == 2; });  // 0.06 s later
    EXPECT_EQ(vibration.count(), before + 1);
    FramesUntil([&] { return GameController::Score() == 4; });  // 0.18 s after the first
    EXPECT_EQ(vibration.count(), before + 1);
    FramesUntil([&] { return GameController::Score() == 5; });  // 0.24 s after the first
    EXPECT_EQ(vibration.count(), before + 2);

    // With the setting off, nothing vibrates.
    engine.gameSettings().SetVibration(false);
    const uint64_t off = vibration.count();
    FramesUntil([&] { return GameController::Score() == 8; });
    EXPECT_EQ(vibration.count(), off);
}

TEST_F(GameTest, ReviveKeepsTheRingsAndTheSameObstacleKillsAgainAtOnce) {
    AddLevel(Rows(2, 1, 2));
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return !ball().isEnabled; });
    TouchUp();
    Frames(3);
    ASSERT_EQ(GameController::Score(), 2);
    const int rows = tower().PlatformsQueueCount();
    Platform* killer = tower().NextPlatform();
    const float height = ball().playerTransform.Get()->position().y;

    AdCtrl::Instance()->bEditor = true;  // the revive video counts as watched at once
    GameController::ReviveByAds();
    EXPECT_TRUE(ball().isEnabled);
    EXPECT_TRUE(ball().playerTransform.Get()->gameObject().activeSelf());
    EXPECT_FALSE(Shown(ball().playerDestructedModel));
    EXPECT_FALSE(Shown(hud().gameOverPanel));
    EXPECT_EQ(PropCtrl::s_ReviveCount, 1);
    EXPECT_EQ(Ops103().back(), "zindle_game_relive");
    Frames(10);
    EXPECT_EQ(tower().PlatformsQueueCount(), rows);
    EXPECT_EQ(tower().NextPlatform(), killer);
    EXPECT_EQ(ball().playerTransform.Get()->position().y, height);
    EXPECT_EQ(GameController::Score(), 2);

    TouchDown();
    input().DispatchPending();
    EXPECT_FALSE(ball().isEnabled);
    EXPECT_EQ(tower().PlatformsQueueCount(), rows);
    EXPECT_EQ(Ops103().back(), "zindle_game_fail");
    EXPECT_EQ(JavaFailures(), 0u);
}

TEST_F(GameTest, TouchesBeforeTheStartControlDoNothing) {
    AddLevel(Rows(4));
    Load();
    TouchDown();
    Frames(10);
    TouchUp();
    Frames(2);
    EXPECT_FALSE(ball().IsGameStarted());
    EXPECT_EQ(GameController::Score(), 0);
    EXPECT_EQ(tower().PlatformsQueueCount(), 4);
    EXPECT_TRUE(Ops103().empty());
    PressStart();
    ball().OnClickStartGame();  // a second press is not a second start
    EXPECT_EQ(Ops103(), std::vector<std::string>{"zindle_game_begin"});
    EXPECT_EQ(Uploads("upload103Statistics").front().args,
              nlohmann::json::parse(R"([2009,"zindle_game_begin","","",""])"));
}

TEST_F(GameTest, BounceContactsLeaveSplatsFromAPoolThatAllGoAtTheNextSmash) {
    engine.tweens().SetSkipVisual(false);  // as a window draws it: headless, no splat is put down
    AddLevel(Rows(6));
    Load();
    PressStart();
    Frames(200);  // about nine bounces
    PlayerHitParticle* hit = engine.Find("HitParticle")->GetComponent<PlayerHitParticle>();
    ASSERT_NE(hit, nullptr);
    ASSERT_FALSE(hit->splats().empty());
    // Splats go back to the pool once their particles are gone, so five serve every bounce.
    EXPECT_EQ(engine.pools().Size(PlayerHitParticle::POOL_NAME), 5u);
    int live = 0;
    for (const auto& h : hit->splats())
        if (h.Get() && h.Get()->activeSelf()) {
            ++live;
            EXPECT_EQ(h.Get()->transform().parent(), &tower().NextPlatform()->transform());
        }
    EXPECT_GT(live, 0);
    EXPECT_GE(engine.Get<eng::AudioController>().CountPlayed("hit"), 8u);
    TouchDown();
    FramesUntil([&] { return GameController::Score() == 1; });
    for (const auto& h : hit->splats()) EXPECT_FALSE(h.Get()->activeSelf());
}

// Headless (nothing draws) a contact only sounds: no splat is put down, and the shards of a
// death stay where they were thrown from.
TEST_F(GameTest, HeadlessTheContactsLeaveNoSplatAndTheShardsDoNotFly) {
    AddLevel(Rows(2, 1, 2));
    Load();
    PressStart();
    Frames(200);
    PlayerHitParticle* hit = engine.Find("HitParticle")->GetComponent<PlayerHitParticle>();
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->splats().empty());
    EXPECT_GE(engine.Get<eng::AudioController>().CountPlayed("hit"), 8u);
    TouchDown();
    FramesUntil([&] { return !ball().isEnabled; });
    ASSERT_FALSE(ball().isEnabled);
    std::vector<eng::RigidBody*> shards;
    ball().playerDestructedModel.Get()->GetComponentsInChildren(shards, false);
    ASSERT_FALSE(shards.empty());
    std::vector<glm::vec3> at;
    for (eng::RigidBody* b : shards) at.push_back(b->transform().position());
    Frames(30);
    for (size_t i = 0; i < shards.size(); ++i) EXPECT_EQ(shards[i]->transform().position(), at[i]) << i;
}

// A release and re-press while a drop is landing leaves two descent routines waiting on the
// same drop; both meet the obstacle after it. The ball dies once: one failure row, one
// game-over sound, one game-over screen.
TEST_F(GameTest, OneDeathEndsTheRunOnceEvenWithASecondRoutineWaiting) {
    AddLevel(Rows(2, 1, 2));
    Load();
    PressStart();
    TouchDown();
    Frames(2);  // the first drop is in flight
    ASSERT_EQ(GameController::Score(), 0);
    TouchUp();
    TouchDown();  // both arrive at the start of the next frame, before the drop lands
    FramesUntil([&] { return !ball().isEnabled; });
    ASSERT_FALSE(ball().isEnabled);
    Frames(20);
    EXPECT_EQ(GameController::Score(), 2);
    const std::vector<std::string> ops = Ops103();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "zindle_game_fail"), 1);
    EXPECT_EQ(engine.Get<eng::AudioController>().CountPlayed("game_over"), 1u);
    EXPECT_TRUE(Shown(hud().gameOverPanel));
    TouchUp();
    Frames(5);
}

// Death hides the fire bar while its state stays; a revive shows a bar that is still
// charging, and the bar drains and hides as usual afterwards.
TEST_F(GameTest, ReviveShowsTheFireBarAgainWhileItStillHasACharge) {
    AddLevel(Rows(5, 1, 3));
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return !ball().isEnabled; });
    ASSERT_FALSE(ball().isEnabled);
    TouchUp();
    Frames(3);
    ASSERT_TRUE(ball().isComboEnabled);  // smashes 3 to 5 charged it
    const float charge = ball().comboTimer;
    EXPECT_NEAR(charge, 3 * 0.05f, 1e-6f);
    EXPECT_FALSE(Shown(ball().comboObject));  // hidden with the dead ball

    AdCtrl::Instance()->bEditor = true;
    GameController::ReviveByAds();
    ASSERT_TRUE(ball().isEnabled);
    EXPECT_TRUE(Shown(ball().comboObject));
    Frames(1);
    EXPECT_LT(ball().comboTimer, charge);  // released: it drains
    EXPECT_FLOAT_EQ(ball().comboFillbarImage.Get()->fillAmount(), ball().comboTimer);
    FramesUntil([&] { return !ball().isComboEnabled; });
    EXPECT_FALSE(Shown(ball().comboObject));
}

// A dead ball revived with an empty bar shows no bar.
TEST_F(GameTest, ReviveWithAnEmptyBarShowsNoBar) {
    AddLevel(Rows(1, 1, 3));
    Load();
    PressStart();
    TouchDown();
    FramesUntil([&] { return !ball().isEnabled; });
    TouchUp();
    Frames(3);
    ASSERT_FALSE(ball().isComboEnabled);
    AdCtrl::Instance()->bEditor = true;
    GameController::ReviveByAds();
    ASSERT_TRUE(ball().isEnabled);
    EXPECT_FALSE(Shown(ball().comboObject));
}

// The level checker's one-hold model against play: a gate of two rings whose obstacle arcs
// overlap all the way round stops a touch held from the start, at whatever turn of the
// tower it goes down, as the checker assumes.
TEST_F(GameTest, AGateStopsAHoldFromTheTopAtAnyTurn) {
    std::vector<uint8_t> a(12, 0), b(12, 0);
    for (int k = 0; k < 7; ++k) a[static_cast<size_t>(k)] = 1, b[static_cast<size_t>((6 + k) % 12)] = 1;
    std::vector<std::vector<uint8_t>> rows = Rows(3);
    rows.push_back(a);
    rows.push_back(b);
    const auto after = Rows(6);
    rows.insert(rows.end(), after.begin(), after.end());
    AddLevel(rows);
    for (int wait = 0; wait < 300; wait += 23) {  // a full turn takes 300 physics steps
        SCOPED_TRACE("touch after " + std::to_string(wait) + " steps");
        Load();
        PressStart();
        Frames(wait);
        TouchDown();
        FramesUntil([&] { return !ball().isEnabled; }, 200);
        EXPECT_FALSE(ball().isEnabled);
        EXPECT_GT(tower().PlatformsQueueCount(), 0) << "the level was cleared in one hold";
        EXPECT_LE(GameController::Score(), 4);
        TouchUp();
        Frames(2);
    }
}
