// The ring: layout encoding, the bump, the break-apart and reuse from the pool.
#include "gameplay/TowerFixture.h"
#include "platform/core/PoolManager.h"

#include <cmath>

#include "platform/core/TweenManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/MeshRenderer.h"

namespace {

class PlatformTest : public TowerTest {
protected:
    Platform* ring = nullptr;
    const glm::vec4 colorA{1, 0, 0, 1}, colorB{0, 1, 0, 1};

    // A ring object straight from the pool (no level needed).
    Platform* TakeRing() {
        if (!lc) {
            AddLevel(3);
            Build();
            engine.pools().CreatePool("Platform", *db.levelPlatformTypes[0].ringTemplate.Get(), 2, 1);
        }
        eng::GameObject* o = engine.pools().Spawn("Platform");
        return o->GetComponent<Platform>();
    }
    void Apply(Platform* p, const std::vector<uint8_t>& row, const glm::vec4& color) {
        p->Init(0, row, color, 0.0f, tower.defaultPlatformMaterial, tower.obstaclePlatformMaterial);
    }
    // The ring-space point in the middle of segment i of a 12-segment ring at height y.
    static glm::vec3 SegmentMiddle(int i, float y, float turnDegrees = 0.0f) {
        const float a = glm::radians(30.0f * static_cast<float>(i) + 15.0f + turnDegrees);
        return {1.1f * std::cos(a), y, -1.1f * std::sin(a)};
    }
};

}  // namespace

TEST_F(PlatformTest, LayoutBytesSetMaterialTintAndTag) {
    // Segment k of the first row, then of the second row, and what segment k must show.
    struct Case {
        uint8_t first, second;
        bool obstacle;
        bool tinted;
        glm::vec4 tint;
    } const cases[] = {
        {1, 0, false, true, colorB},                            // obstacle becomes normal with the new tint
        {1, 2, true, false, {}},                                // 2 leaves the obstacle as it was
        {0, 1, true, false, {}},                                // normal becomes obstacle, the old tint removed
        {0, 2, false, true, colorA},                            // 2 leaves the old tint
        {0, 0, false, true, colorB}, {2, 2, false, false, {}},  // as the template made it
        {1, 1, true, false, {}},
    };
    std::vector<uint8_t> first, second;
    for (const Case& c : cases) {
        first.push_back(c.first);
        second.push_back(c.second);
    }
    first.push_back(1);  // a segment the shorter second row does not reach
    // As a window draws it, and headless, where the tint (only seen) is left out.
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        engine.tweens().SetSkipVisual(!drawn);
        ring = TakeRing();
        Apply(ring, first, colorA);
        Apply(ring, second, colorB);
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE("segment " + std::to_string(k));
            const eng::MeshRenderer* r = ring->platformRenderer[k];
            const eng::GameObject& part = ring->platformParts[k]->gameObject();
            EXPECT_EQ(part.tag(), c.obstacle ? "Obstacle" : "Untagged");
            EXPECT_EQ(r->sharedMaterial, c.obstacle ? tower.obstaclePlatformMaterial : tower.defaultPlatformMaterial);
            EXPECT_EQ(r->HasPropertyBlock(), drawn && c.tinted);
            if (drawn && c.tinted) {
                EXPECT_EQ(r->color(), c.tint);
            }
            if (c.obstacle) {
                EXPECT_EQ(r->color(), TowerFactory::kObstacleColor) << "its own colour";
            }
        }
        const size_t trailing = std::size(cases);
        EXPECT_EQ(ring->platformParts[trailing]->gameObject().tag(), "Obstacle") << "left alone by a shorter row";
        EXPECT_EQ(ring->platformParts[trailing + 1]->gameObject().tag(), "Untagged");
    }
}

TEST_F(PlatformTest, ObstacleQueryFindsTheTaggedSegmentUnderAPointAndNothingAfterTheBreak) {
    AddLevel(4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Start(0);
    Platform* top = lc->NextPlatform();  // row 3, turned by 15 degrees
    const float y = top->transform().position().y;
    std::vector<eng::Collider*> hits;
    ASSERT_EQ(physics().OverlapSphere(SegmentMiddle(0, y, 15.0f), 0.1f, hits), 1u);
    EXPECT_TRUE(hits[0]->CompareTag("Obstacle"));
    EXPECT_EQ(&hits[0]->gameObject(), &top->platformParts[0]->gameObject());
    ASSERT_EQ(physics().OverlapSphere(SegmentMiddle(1, y, 15.0f), 0.1f, hits), 1u);
    EXPECT_TRUE(hits[0]->CompareTag("Untagged"));
    // The tower turns under a fixed point: after a quarter turn (1.5 s at 60 deg/s) the
    // obstacle sits three segments further round.
    Steps(75);
    ASSERT_EQ(physics().OverlapSphere(SegmentMiddle(3, y, 15.0f), 0.1f, hits), 1u);
    EXPECT_TRUE(hits[0]->CompareTag("Obstacle"));

    Smash();
    EXPECT_EQ(physics().OverlapSphere(SegmentMiddle(3, y, 15.0f), 0.1f, hits), 0u) << "colliders off at once";
    EXPECT_TRUE(top->gameObject().activeSelf()) << "the pieces stay visible";
}

TEST_F(PlatformTest, BreakApartFliesLeftAndRightPiecesApartAndReturnsTheRingAfterOneSecond) {
    engine.tweens().SetSkipVisual(false);  // as a window draws it
    AddLevel(6);
    Start(0);
    Platform* top = lc->NextPlatform();
    const glm::vec3 ringPos = top->transform().position();
    std::vector<float> side;
    for (eng::Transform* part : top->platformParts)
        side.push_back(ringPos.x - part->position().x >= 0 ? -10.0f : 10.0f);
    Smash();
    int steps = 0;
    while (top->gameObject().activeSelf() && steps < 100) {
        Steps(1);
        ++steps;
    }
    EXPECT_NEAR(steps * kStep, 1.0f, 0.021f);
    for (size_t i = 0; i < top->platformParts.size(); ++i) {
        const glm::vec3 p = top->platformParts[i]->position();
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_GE(p.x, ringPos.x + side[i] - 2.0f - 1e-3f);
        EXPECT_LE(p.x, ringPos.x + side[i] + 1.0f + 1e-3f);
        EXPECT_NEAR(p.y, ringPos.y + 10.0f, 1e-3f);
    }
    int left = 0;
    for (float s : side) left += s < 0;
    EXPECT_EQ(left, 6) << "a 12-segment ring splits in halves";
}

TEST_F(PlatformTest, HeadlessBreakApartMovesNoPieceAndReturnsTheRingOnTheSameStep) {
    // The default engine is headless: the pieces' tweens run unseen, and the ring still goes
    // back to the pool on the step a drawn break-apart sends it.
    AddLevel(6);
    Start(0);
    Platform* top = lc->NextPlatform();
    std::vector<glm::vec3> before;
    for (eng::Transform* part : top->platformParts) before.push_back(part->localPosition());
    Smash();
    EXPECT_GT(engine.tweens().activeCount(), 0u);
    int steps = 0;
    while (top->gameObject().activeSelf() && steps < 100) {
        Steps(1);
        ++steps;
    }
    EXPECT_EQ(steps, 50);
    for (size_t i = 0; i < top->platformParts.size(); ++i)
        EXPECT_EQ(top->platformParts[i]->localPosition(), before[i]) << "part " << i;
}

TEST_F(PlatformTest, ARingReusedFromThePoolComesBackWhole) {
    AddLevel(30, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Start(0);
    Platform* top = lc->NextPlatform();
    std::vector<glm::vec3> authored;
    std::vector<glm::quat> authoredRot;
    for (eng::Transform* part : top->platformParts) {
        authored.push_back(part->localPosition());
        authoredRot.push_back(part->localRotation());
    }
    Smash();
    Steps(55);
    ASSERT_FALSE(top->gameObject().activeSelf());
    // Take rings until that object comes round again.
    for (int i = 0; i < 25 && lc->platformsQueue.back().Get() != top; ++i) {
        Smash();
        Steps(55);
    }
    ASSERT_EQ(lc->platformsQueue.back().Get(), top) << "the ring object was not reused";
    for (size_t i = 0; i < top->platformParts.size(); ++i) {
        EXPECT_EQ(top->platformParts[i]->localPosition(), authored[i]);
        EXPECT_EQ(top->platformParts[i]->localRotation(), authoredRot[i]);
        EXPECT_TRUE(top->platformColliders[i]->inWorld());
    }
    EXPECT_EQ(top->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(PlatformTest, ReuseStopsBreakApartTweensThatAreStillRunning) {
    ring = TakeRing();
    Apply(ring, std::vector<uint8_t>(12, 0), colorA);
    const glm::vec3 authored = ring->platformParts[4]->localPosition();
    ring->DestructObject();
    Steps(10);
    // Sent back and taken again before its tweens ran out (the first landed piece returns
    // a ring while the others finish in the same step).
    ring->gameObject().SetActive(false);
    ASSERT_EQ(engine.pools().Spawn("Platform"), &ring->gameObject());
    Apply(ring, std::vector<uint8_t>(12, 0), colorB);
    Steps(60);
    EXPECT_EQ(ring->platformParts[4]->localPosition(), authored);
    EXPECT_TRUE(ring->gameObject().activeSelf()) << "no stale completion sent it back";
}

TEST_F(PlatformTest, BumpScalesOutWithBackEasingAndReturnsToOne) {
    ring = TakeRing();
    ring->ScalePlatform();
    Steps(1);
    EXPECT_LT(ring->transform().localScale().x, 1.0f) << "back-in easing first dips";
    Steps(7);  // 0.16 s: the first tween has ended on its peak, the second has begun
    const glm::vec3 s = ring->transform().localScale();
    EXPECT_GT(s.x, 1.3f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);
    EXPECT_FLOAT_EQ(s.x, s.z);
    Steps(8);
    EXPECT_EQ(ring->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(PlatformTest, BreakSoundPitchFallsFromTwoAtTheBottomToOneAtTheTop) {
    AddLevel(20);
    Start(0);
    auto& audio = engine.Get<eng::AudioController>();
    Smash();  // row 19 of 20
    ASSERT_FALSE(audio.recent().empty());
    EXPECT_EQ(audio.recent().back().clip, "ring_break");
    EXPECT_NEAR(audio.recent().back().pitch, 2.0f - 19.0f / 20.0f, 1e-5f);
    while (lc->PlatformsQueueCount() > 1) Smash();
    Smash();  // row 0
    EXPECT_FLOAT_EQ(audio.recent().back().pitch, 2.0f);
}

// Each segment's collider and renderer are what GetComponent gives: the first live one of
// each kind, whatever else the segment holds, null when it has none.
TEST_F(PlatformTest, SegmentPartsAreTheFirstLiveComponentOfEachKind) {
    eng::GameObject* root = engine.CreateGameObject("ring");
    root->SetActive(false);  // initialized here, not by Awake
    auto* p = root->AddComponent<Platform>();
    std::vector<eng::GameObject*> parts;
    for (int i = 0; i < 5; ++i) {
        parts.push_back(engine.CreateGameObject("part", &root->transform()));
        p->platformParts.push_back(&parts.back()->transform());
    }
    parts[0]->AddComponent<eng::MeshRenderer>();
    parts[0]->AddComponent<eng::Collider>();
    parts[1]->AddComponent<eng::Collider>();               // a collider alone
    auto* gone = parts[2]->AddComponent<eng::Collider>();  // destroyed, not freed yet
    parts[2]->AddComponent<eng::MeshRenderer>();
    parts[2]->AddComponent<eng::Collider>();
    parts[2]->AddComponent<eng::MeshRenderer>();  // a second one of a kind
    engine.Destroy(gone);
    p->platformParts.push_back(nullptr);  // a part the clone could not remap
    p->InitializeComponent();
    ASSERT_EQ(p->platformColliders.size(), 6u);
    ASSERT_EQ(p->platformRenderer.size(), 6u);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->platformColliders[i], parts[i]->GetComponent<eng::Collider>());
        EXPECT_EQ(p->platformRenderer[i], parts[i]->GetComponent<eng::MeshRenderer>());
    }
    EXPECT_NE(p->platformColliders[2], gone);
    EXPECT_NE(p->platformColliders[2], nullptr);
    EXPECT_EQ(p->platformColliders[3], nullptr);  // nothing on it
    EXPECT_EQ(p->platformRenderer[1], nullptr);
    EXPECT_EQ(p->platformColliders[5], nullptr);
}
