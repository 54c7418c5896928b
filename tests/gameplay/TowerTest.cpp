// The tower builder: the window of live rings, placement, pillar, colours and rotation.
#include "gameplay/TowerFixture.h"

#include <cstring>

#include "platform/base/MathUtil.h"
#include "platform/core/PoolManager.h"
#include "platform/core/TweenManager.h"

namespace {

struct WindowCase {
    int rows;
    std::vector<int> atStart;
    int lastSpawned;
    std::vector<int> afterFirst;
    std::vector<int> afterSecond;
};

}  // namespace

TEST_F(TowerTest, WindowOfLiveRingsByLevelLength) {
    const WindowCase cases[] = {
        {5, Range(4, 0), -1, Range(3, 0), Range(2, 0)},
        {19, Range(18, 0), -1, Range(17, 0), Range(16, 0)},
        {20, Range(19, 1), 0, Range(18, 0), Range(17, 0)},
        {21, Range(20, 2), 1, Range(19, 1), Range(18, 0)},
    };
    for (const auto& c : cases) AddLevel(c.rows);
    Build();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const WindowCase& c = cases[i];
        SCOPED_TRACE("rows " + std::to_string(c.rows));
        Start(static_cast<int>(i));
        EXPECT_EQ(QueueRows(), c.atStart);
        EXPECT_EQ(lc->lastSpawnedPlatformIndex, c.lastSpawned);
        ASSERT_NE(lc->NextPlatform(), nullptr);
        EXPECT_EQ(lc->NextPlatform()->platformIndex, c.rows - 1);
        Smash();
        EXPECT_EQ(QueueRows(), c.afterFirst);
        Smash();
        EXPECT_EQ(QueueRows(), c.afterSecond);
        EXPECT_EQ(lc->lastSpawnedPlatformIndex, -1);
        int smashes = 2;
        while (lc->PlatformsQueueCount() > 0) {
            Smash();
            ++smashes;
        }
        EXPECT_EQ(smashes, c.rows);  // every row got a ring, each smashed once
        EXPECT_EQ(lc->NextPlatform(), nullptr);
        Steps(60);  // the broken rings go back to the pool before the next level
    }
}

TEST_F(TowerTest, RingsStandAtTheirRowHeightAndTurnFiveDegreesPerRow) {
    AddLevel(21);
    Start(0);
    for (const auto& h : lc->platformsQueue) {
        Platform* p = h.Get();
        ASSERT_NE(p, nullptr);
        const int r = p->platformIndex;
        const eng::Transform& t = p->transform();
        EXPECT_EQ(t.parent(), &tower.platformsContainer->transform());
        EXPECT_NEAR(t.position().y, r * 0.5f, 1e-5f);
        EXPECT_NEAR(t.position().x, 0.0f, 1e-5f);
        EXPECT_NEAR(eng::WrapDegrees(t.localEulerAngles().y), eng::WrapDegrees(r * 5.0f), 1e-3f);
        EXPECT_EQ(p->gameObject().name(), std::to_string(r));
        EXPECT_TRUE(p->gameObject().activeInHierarchy());
    }
}

TEST_F(TowerTest, PillarIsSizedToTheLevel) {
    AddLevel(40);
    AddLevel(5);
    Start(0);
    EXPECT_EQ(tower.pillar->transform().localScale(), glm::vec3(1, 40, 1));
    EXPECT_EQ(tower.pillar->transform().localPosition(), glm::vec3(0, 39, 0));
    Start(1);
    EXPECT_EQ(tower.pillar->transform().localScale(), glm::vec3(1, 5, 1));
    EXPECT_EQ(tower.pillar->transform().localPosition(), glm::vec3(0, 4, 0));
}

TEST_F(TowerTest, RingColourBlendsFromBottomToTopAndPublishesThePreset) {
    engine.tweens().SetSkipVisual(false);  // as a window draws it: headless the tint is left out
    LevelColorPreset second;
    second.startColor = {0, 1, 0, 1};
    db.levelColorPresets.push_back(second);
    AddLevel(20);
    Build();
    Level* level = Start(0);
    EXPECT_EQ(LevelController::colorPresetIdx, level->colorIdx);
    Smash();  // row 0 joins
    const glm::vec4 start = level->levelColorPreset->startColor, end = level->levelColorPreset->endColor;
    for (const auto& h : lc->platformsQueue) {
        Platform* p = h.Get();
        const float f = static_cast<float>(p->platformIndex) / 20.0f;
        EXPECT_FLOAT_EQ(p->pitchValue, f);
        const glm::vec4 want = end + (start - end) * f;
        const glm::vec4 got = p->platformRenderer[0]->color();
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-6f) << "row " << p->platformIndex;
    }
    EXPECT_EQ(lc->platformsQueue.back().Get()->platformRenderer[3]->color(), end);  // ring 0 is exactly endColor
}

TEST_F(TowerTest, TowerTurnsAtTheTuningRateEveryPhysicsStep) {
    tuning.platformsRotationSpeed = 90.0f;
    AddLevel(10);
    Start(0);
    const eng::Transform& container = tower.platformsContainer->transform();
    Steps(1);
    EXPECT_NEAR(container.localEulerAngles().y, 0.02f * 90.0f, 1e-3f);
    Steps(49);  // one second in all
    EXPECT_NEAR(eng::WrapDegrees(container.localEulerAngles().y), 90.0f, 0.05f);
    // The rings turn with it: ring 3 keeps its 15-degree offset on top of the container's turn.
    Platform* ring3 = lc->platformsQueue[6].Get();
    ASSERT_EQ(ring3->platformIndex, 3);
    EXPECT_NEAR(eng::WrapDegrees(ring3->transform().eulerAngles().y), 105.0f, 0.05f);
    // It keeps turning while nothing else happens (no touch, after the last smash).
    while (lc->PlatformsQueueCount() > 0) Smash();
    const float before = container.localEulerAngles().y;
    Steps(5);
    EXPECT_NEAR(eng::WrapDegrees(container.localEulerAngles().y - before), 5 * 0.02f * 90.0f, 0.05f);
}

// The turn of a step is worked out once per rate: it must stay what Transform::Rotate
// gives to the bit, and follow a change of the rate at once.
TEST_F(TowerTest, TowerTurnIsRotateToTheBitAndFollowsARateChange) {
    AddLevel(10);
    Start(0);
    eng::Transform& container = tower.platformsContainer->transform();
    eng::GameObject* ref = engine.CreateGameObject("reference");
    ref->transform().SetLocalRotation(container.localRotation());
    const float dt = engine.time().fixedDeltaTime();
    int step = 0;
    for (float speed : {60.0f, 60.0f, -35.5f, 90.0f, 0.0f, 60.0f}) {
        tuning.platformsRotationSpeed = speed;
        for (int i = 0; i < 7; ++i, ++step) {
            lc->FixedUpdate();
            ref->transform().Rotate({0.0f, dt * speed, 0.0f});
            const glm::quat a = container.localRotation(), b = ref->transform().localRotation();
            ASSERT_EQ(std::memcmp(&a, &b, sizeof(glm::quat)), 0) << "step " << step << " at " << speed;
        }
    }
}

TEST_F(TowerTest, PoolRecyclesRingsInSteadyPlayAndGrowsWhenSmashesOutpaceTheBreakApart) {
    AddLevel(200);
    Start(0);
    EXPECT_EQ(engine.pools().Size("Platform"), 20u);
    // One smash every 1.1 s: each broken ring is back in the pool before it is needed.
    for (int i = 0; i < 30; ++i) {
        Platform* head = lc->NextPlatform();
        Smash();
        EXPECT_TRUE(head->gameObject().activeSelf()) << "visible while it breaks apart";
        Steps(55);
        EXPECT_FALSE(head->gameObject().activeSelf()) << "back in the pool after its second";
    }
    EXPECT_EQ(engine.pools().Size("Platform"), 20u) << "no ring object was made";
    // Fire-mode pace: a smash every physics step keeps broken rings alive longer than the
    // window needs, so the pool grows, and the window stays at 19.
    for (int i = 0; i < 60; ++i) {
        Smash();
        Steps(1);
    }
    EXPECT_GT(engine.pools().Size("Platform"), 20u);
    EXPECT_EQ(lc->PlatformsQueueCount(), 19);
}
