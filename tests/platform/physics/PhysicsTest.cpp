#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/base/MathUtil.h"
#include "platform/base/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

constexpr float kInner = 0.6f, kOuter = 1.6f, kThick = 0.2f;
constexpr int kSegments = 12;
constexpr float kSpan = 360.0f / kSegments;

eng::EngineOptions Headless() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

// World point at a segment angle (degrees, the collider convention) and radius.
glm::vec3 AtAngle(float degrees, float radius, float y) {
    const float a = glm::radians(degrees);
    return {radius * std::cos(a), y, -radius * std::sin(a)};
}

// A tower like the game's: a turning container, rings at 0.5 per row turned 5 degrees per
// row, segments authored as children turned by their index (so the query composes three
// levels of rotation).
class Tower : public ::testing::Test {
protected:
    eng::Engine engine{Headless()};
    eng::PhysicsWorld& world = engine.Get<eng::PhysicsWorld>();
    eng::GameObject* container = engine.CreateGameObject("container");
    std::vector<eng::GameObject*> rings;
    std::vector<eng::Collider*> hits;

    eng::GameObject* MakeRing(int row) {
        auto* ring = engine.CreateGameObject(std::to_string(row), &container->transform());
        ring->transform().SetLocalPosition({0, row * 0.5f, 0});
        ring->transform().SetLocalEulerAngles({0, row * 5.0f, 0});
        for (int i = 0; i < kSegments; ++i) {
            auto* seg = engine.CreateGameObject("seg" + std::to_string(i), &ring->transform());
            seg->transform().SetLocalEulerAngles({0, i * kSpan, 0});
            eng::Collider::AddRingSegment(*seg, {kInner, kOuter, 0.0f, kSpan, kThick});
        }
        rings.push_back(ring);
        return ring;
    }
    void MakeTower(int n) {
        for (int r = 0; r < n; ++r) MakeRing(r);
    }
    // Yaw of segment 0 of `row` in world degrees.
    float RingYaw(int row) const { return container->transform().localEulerAngles().y + row * 5.0f; }
    eng::GameObject* Segment(int row, int i) const { return &rings[row]->transform().GetChild(i)->gameObject(); }
    std::vector<eng::GameObject*> HitObjects() const {
        std::vector<eng::GameObject*> v;
        for (auto* c : hits) v.push_back(&c->gameObject());
        return v;
    }
};

TEST_F(Tower, FindsTheSegmentUnderAPointOfARotatingRing) {
    MakeTower(19);
    // Turn the container as the tower does, one physics step at a time.
    engine.AddHook(eng::EnginePhase::PhysicsStep, [this] { container->transform().Rotate({0, 0.02f * 73.0f, 0}); });
    const int row = 7;
    for (int frame = 0; frame < 50; ++frame) {
        engine.Frame(1.0f / 60);
        const float yaw = RingYaw(row);
        for (int seg : {0, 5, 11}) {
            const glm::vec3 p = AtAngle(yaw + (seg + 0.5f) * kSpan, 1.1f, row * 0.5f);
            world.OverlapSphere(p, 0.05f, hits);
            ASSERT_EQ(hits.size(), 1u) << "frame " << frame << " segment " << seg;
            EXPECT_EQ(&hits[0]->gameObject(), Segment(row, seg));
        }
    }
    // Only segments of the ring at the query height near the point reached the exact test.
    EXPECT_GE(world.lastCandidateCount(), 1u);
    EXPECT_LE(world.lastCandidateCount(), 3u);
}

// Near the edges of segment 3 of one ring: angle offsets from its boundaries, radii and
// heights just inside and outside, and a sphere that reaches across or falls just short.
TEST_F(Tower, ExactOnTheSectorShapeNearItsEdges) {
    MakeTower(3);
    container->transform().SetLocalEulerAngles({0, 37.0f, 0});
    const int row = 1, seg = 3;
    const float y0 = row * 0.5f;
    const float start = RingYaw(row) + seg * kSpan;  // world angle of the segment's start edge
    struct Case {
        const char* name;
        float angle;  // from the start edge, degrees
        float radius, dy, sphere;
        std::vector<int> expected;  // segments of `row` found
    };
    // Distance from a point at angle offset a (outside the span) to the edge line is r sin(a).
    const float r = 1.0f;
    const float outside = r * std::sin(glm::radians(0.5f));
    const std::vector<Case> cases = {
        {"middle", 15.0f, 1.1f, 0.0f, 0.0f, {3}},
        {"just inside the start edge", 0.3f, r, 0.0f, 0.001f, {3}},
        {"just inside the end edge", kSpan - 0.3f, r, 0.0f, 0.001f, {3}},
        {"just past the start edge: the neighbour", -0.5f, r, 0.0f, outside * 0.9f, {2}},
        {"just past the start edge, reaching across", -0.5f, r, 0.0f, outside * 1.1f, {2, 3}},
        {"just past the end edge: the neighbour", kSpan + 0.5f, r, 0.0f, outside * 0.9f, {4}},
        {"just inside the inner radius", 15.0f, kInner + 0.001f, 0.0f, 0.0f, {3}},
        {"in the hole, falling short", 15.0f, kInner - 0.05f, 0.0f, 0.049f, {}},
        {"in the hole, touching", 15.0f, kInner - 0.05f, 0.0f, 0.051f, {3}},
        {"outside the outer radius, short", 15.0f, kOuter + 0.05f, 0.0f, 0.049f, {}},
        {"outside the outer radius, touching", 15.0f, kOuter + 0.05f, 0.0f, 0.051f, {3}},
        {"above the top face, short", 15.0f, 1.1f, kThick / 2 + 0.05f, 0.049f, {}},
        {"above the top face, touching", 15.0f, 1.1f, kThick / 2 + 0.05f, 0.051f, {3}},
        {"beyond the outer corner: the diagonal counts", 15.0f, kOuter + 0.03f, kThick / 2 + 0.04f, 0.049f, {}},
        {"beyond the outer corner, reaching it", 15.0f, kOuter + 0.03f, kThick / 2 + 0.04f, 0.051f, {3}},
    };
    for (const Case& c : cases) {
        world.OverlapSphere(AtAngle(start + c.angle, c.radius, y0 + c.dy), c.sphere, hits);
        std::vector<eng::GameObject*> expected;
        for (int s : c.expected) expected.push_back(Segment(row, s));
        std::vector<eng::GameObject*> got = HitObjects();
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.name;
    }
}

// Random spheres against an independent check: the point taken into each segment's local
// space by the transform's own inverse, its angle by atan2, distances by hand.
TEST_F(Tower, AgreesWithAnIndependentCheckOnRandomQueries) {
    MakeTower(5);
    container->transform().SetLocalEulerAngles({0, 123.4f, 0});
    rings[2]->transform().SetLocalScale({1.4f, 1.0f, 1.4f});  // a ring in its bump
    eng::Random rng(42);
    int hitsSeen = 0;
    for (int q = 0; q < 1500; ++q) {
        const glm::vec3 c{rng.Range(-2.5f, 2.5f), rng.Range(-0.3f, 2.3f), rng.Range(-2.5f, 2.5f)};
        const float radius = rng.Range(0.0f, 0.2f);
        world.OverlapSphere(c, radius, hits);
        for (size_t row = 0; row < rings.size(); ++row) {
            const float xz = row == 2 ? 1.4f : 1.0f;
            for (int i = 0; i < kSegments; ++i) {
                eng::GameObject* seg = Segment(static_cast<int>(row), i);
                const glm::vec3 l = seg->transform().InverseTransformPoint(c);
                float ang = glm::degrees(std::atan2(-l.z, l.x));
                if (ang < 0) ang += 360.0f;
                const float rho = std::hypot(l.x, l.z);
                float dxz;
                if (ang <= kSpan) {
                    dxz = rho < kInner ? kInner - rho : (rho > kOuter ? rho - kOuter : 0.0f);
                } else {
                    auto edge = [&](float deg) {
                        const glm::vec2 e{std::cos(glm::radians(deg)), std::sin(glm::radians(deg))};
                        const glm::vec2 p{l.x, -l.z};
                        const float t = std::clamp(glm::dot(p, e), kInner, kOuter);
                        return glm::length(p - e * t);
                    };
                    dxz = std::min(edge(0.0f), edge(kSpan));
                }
                const float dy = std::max(std::fabs(l.y) - kThick / 2, 0.0f);
                const float dist = std::hypot(dxz * xz, dy);
                const bool expected = dist <= radius;
                const bool got = std::find_if(hits.begin(), hits.end(), [seg](eng::Collider* h) {
                                     return &h->gameObject() == seg;
                                 }) != hits.end();
                // Floats differ between the two routes only at the very surface.
                if (std::fabs(dist - radius) > 1e-4f) {
                    ASSERT_EQ(got, expected) << "query " << q << " row " << row << " segment " << i << " dist " << dist
                                             << " radius " << radius;
                }
                hitsSeen += got;
            }
        }
    }
    EXPECT_GT(hitsSeen, 50);  // the sample reached the rings
}

TEST_F(Tower, DisabledAndInactiveCollidersAreNotFound) {
    MakeTower(3);
    const glm::vec3 p = AtAngle(RingYaw(1) + 2.5f * kSpan, 1.1f, 0.5f);
    auto* col = Segment(1, 2)->GetComponent<eng::Collider>();
    ASSERT_EQ(world.OverlapSphere(p, 0.05f, hits), 1u);

    col->SetEnabled(false);
    EXPECT_EQ(world.OverlapSphere(p, 0.05f, hits), 0u);
    col->SetEnabled(true);
    EXPECT_EQ(world.OverlapSphere(p, 0.05f, hits), 1u);

    rings[1]->SetActive(false);  // a ring back in its pool
    EXPECT_EQ(world.OverlapSphere(p, 0.05f, hits), 0u);
    rings[1]->SetActive(true);
    EXPECT_EQ(world.OverlapSphere(p, 0.05f, hits), 1u);

    engine.Destroy(rings[1]);
    EXPECT_EQ(world.OverlapSphere(p, 0.05f, hits), 0u);
    engine.Frame(1.0f / 60);  // frees it
    EXPECT_EQ(world.OverlapSphere(p, 0.05f, hits), 0u);
    EXPECT_EQ(world.colliderCount(), static_cast<size_t>(2 * kSegments));
}

TEST_F(Tower, CollidersCarryTheirObjectsTag) {
    MakeTower(1);
    Segment(0, 4)->SetTag("Obstacle");
    const glm::vec3 p = AtAngle(RingYaw(0) + 4.5f * kSpan, 1.1f, 0.0f);
    ASSERT_EQ(world.OverlapSphere(p, 0.1f, hits), 1u);
    EXPECT_EQ(hits[0]->tag(), "Obstacle");
    EXPECT_TRUE(hits[0]->CompareTag("Obstacle"));
    Segment(0, 4)->SetTag("Untagged");  // a reused ring's segment made normal again
    ASSERT_EQ(world.OverlapSphere(p, 0.1f, hits), 1u);
    EXPECT_FALSE(hits[0]->CompareTag("Obstacle"));
}

// A pooled ring: made at the root, parented to the container, moved to its row, later
// moved to another row. The broadphase follows every change.
TEST_F(Tower, FollowsReparentingAndMoves) {
    MakeTower(2);
    container->transform().SetLocalPosition({0, 10.0f, 0});
    container->transform().SetLocalEulerAngles({0, 90.0f, 0});
    auto* ring = engine.CreateGameObject("pooled");
    for (int i = 0; i < kSegments; ++i) {
        auto* seg = engine.CreateGameObject("seg", &ring->transform());
        eng::Collider::AddRingSegment(*seg, {kInner, kOuter, i * kSpan, kSpan, kThick});
    }
    const glm::vec3 atRoot = AtAngle(15.0f, 1.1f, 0.0f);
    ASSERT_EQ(world.OverlapSphere(atRoot, 0.01f, hits), 1u);

    ring->transform().SetParent(&container->transform(), false);
    ring->transform().SetLocalPosition({0, 3.0f, 0});
    EXPECT_EQ(world.OverlapSphere(atRoot, 0.01f, hits), 0u);
    ASSERT_EQ(world.OverlapSphere(AtAngle(90.0f + 15.0f, 1.1f, 13.0f), 0.01f, hits), 1u);
    EXPECT_EQ(&hits[0]->gameObject(), &ring->transform().GetChild(0)->gameObject());

    ring->transform().SetPosition({0, 11.25f, 0});
    EXPECT_EQ(world.OverlapSphere(AtAngle(90.0f + 15.0f, 1.1f, 13.0f), 0.01f, hits), 0u);
    EXPECT_EQ(world.OverlapSphere(AtAngle(90.0f + 15.0f, 1.1f, 11.25f), 0.01f, hits), 1u);

    // Tilting the container moves every height below it.
    container->transform().SetLocalEulerAngles({90.0f, 0, 0});
    const glm::vec3 tilted = ring->transform().GetChild(0)->TransformPoint(AtAngle(15.0f, 1.1f, 0.0f));
    ASSERT_EQ(world.OverlapSphere(tilted, 0.01f, hits), 1u);
    EXPECT_EQ(&hits[0]->gameObject(), &ring->transform().GetChild(0)->gameObject());
}

// Pool traffic between queries, as a level makes it: rings taken from a pool container
// and parented to the tower (or to another ring, a deeper chain), sent back, moved,
// bumped, their segments disabled, and the tower turned and moved (or the pool itself
// re-parented) several times within one step. Each query must find what an exhaustive test
// of every collider at its current pose finds: the set of a slightly smaller sphere at
// least, of a slightly larger one at most (the two routes differ only in float noise).
TEST_F(Tower, AgreesWithAnExhaustiveCheckThroughPoolTraffic) {
    MakeTower(6);
    auto* pool = engine.CreateGameObject("pool");
    pool->transform().SetLocalPosition({4.0f, -3.0f, 0.0f});
    for (int i = 0; i < 4; ++i) {
        auto* ring = MakeRing(10 + i);
        ring->transform().SetParent(&pool->transform(), false);
    }
    std::vector<eng::Collider*> all;
    for (auto* ring : rings)
        for (size_t i = 0; i < ring->transform().childCount(); ++i)
            all.push_back(ring->transform().GetChild(i)->gameObject().GetComponent<eng::Collider>());
    auto exhaustive = [&](const glm::vec3& c, float r) {
        std::vector<eng::Collider*> v;
        for (auto* col : all)
            if (col->inWorld() && col->OverlapsSphere(c, r)) v.push_back(col);
        std::sort(v.begin(), v.end());
        return v;
    };
    eng::Random rng(7);
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        const int ops = rng.Range(1, 6);
        for (int k = 0; k < ops; ++k) {
            auto* ring = rings[static_cast<size_t>(rng.Range(0, static_cast<int>(rings.size())))];
            eng::Transform& t = ring->transform();
            switch (rng.Range(0, 8)) {
                case 0:  // taken from the pool onto the tower, at a row
                    t.SetParent(&container->transform(), rng.Range(0, 2) == 0);
                    t.SetPosition({0.0f, rng.Range(0, 8) * 0.5f, 0.0f});
                    break;
                case 1:  // sent back (kept where it is, or not)
                    t.SetParent(&pool->transform(), rng.Range(0, 2) == 0);
                    break;
                case 2: {  // under another ring (never under its own subtree)
                    auto* other = rings[static_cast<size_t>(rng.Range(0, static_cast<int>(rings.size())))];
                    bool below = false;
                    for (const eng::Transform* p = &other->transform(); p; p = p->parent()) below |= p == &t;
                    if (!below) t.SetParent(&other->transform(), false);
                    t.SetLocalPosition({0.0f, 0.5f, 0.0f});
                    break;
                }
                case 3:
                    t.SetLocalEulerAngles({0.0f, rng.Range(0.0f, 360.0f), 0.0f});
                    break;
                case 4: {  // a bump, alike across (the shape test is exact for such scales)
                    const float s = rng.Range(1.0f, 1.5f);
                    t.SetLocalScale({s, 1.0f, s});
                    break;
                }
                case 5: {
                    auto* seg = all[static_cast<size_t>(rng.Range(0, static_cast<int>(all.size())))];
                    seg->SetEnabled(!seg->enabled());
                    break;
                }
                case 6:  // the tower turns and moves within the step
                    container->transform().Rotate({0.0f, 1.2f, 0.0f});
                    container->transform().SetLocalPosition({0.0f, rng.Range(-1.0f, 1.0f), 0.0f});
                    break;
                default:  // the pool itself moves under the tower and back
                    pool->transform().SetParent(rng.Range(0, 2) == 0 ? &container->transform() : nullptr, false);
                    break;
            }
        }
        for (int q = 0; q < 6; ++q) {
            const glm::vec3 c{rng.Range(-5.0f, 5.0f), rng.Range(-4.0f, 5.0f), rng.Range(-2.0f, 2.0f)};
            const float r = rng.Range(0.05f, 1.5f);
            world.OverlapSphere(c, r, hits);
            std::vector<eng::Collider*> got = hits;
            std::sort(got.begin(), got.end());
            ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "a collider twice, round " << round;
            const auto inner = exhaustive(c, r * 0.999f), outer = exhaustive(c, r * 1.001f + 1e-5f);
            ASSERT_TRUE(std::includes(got.begin(), got.end(), inner.begin(), inner.end())) << "missed, round " << round;
            ASSERT_TRUE(std::includes(outer.begin(), outer.end(), got.begin(), got.end())) << "extra, round " << round;
            found += static_cast<int>(got.size());
        }
    }
    EXPECT_GT(found, 500);  // the queries reached the rings
    EXPECT_EQ(world.colliderCount(),
              static_cast<size_t>(std::count_if(all.begin(), all.end(), [](auto* c) { return c->inWorld(); })));
}

TEST_F(Tower, ClonesOfATemplateTakePartAndTheTemplateDoesNot) {
    auto* templ = engine.CreateGameObject("template");
    templ->SetActive(false);
    for (int i = 0; i < kSegments; ++i) {
        auto* seg = engine.CreateGameObject("seg", &templ->transform());
        eng::Collider::AddRingSegment(*seg, {kInner, kOuter, i * kSpan, kSpan, kThick});
    }
    EXPECT_EQ(world.colliderCount(), 0u);
    auto* a = engine.Instantiate(*templ, &container->transform());
    a->SetActive(true);
    a->transform().SetLocalPosition({0, 2.0f, 0});
    EXPECT_EQ(world.colliderCount(), static_cast<size_t>(kSegments));
    ASSERT_EQ(world.OverlapSphere(AtAngle(45.0f, 1.1f, 2.0f), 0.01f, hits), 1u);
    EXPECT_EQ(&hits[0]->gameObject(), &a->transform().GetChild(1)->gameObject());
    EXPECT_EQ(hits[0]->ringSegment().startDegrees, 30.0f);
}

// A pooled object reset as a clone of a template takes the template's shape: what the world
// cached of the old shape's bound is dropped with it, though the object has not moved.
TEST_F(Tower, ACloneResetToALargerShapeIsFoundOutToItsNewSize) {
    auto* templ = engine.CreateGameObject("template");
    templ->SetActive(false);
    auto* big = eng::Collider::AddSphere(*templ, 2.0f);
    auto* obj = engine.CreateGameObject("pooled");
    auto* small = eng::Collider::AddSphere(*obj, 0.25f);
    const glm::vec3 p{1.5f, 0.0f, 0.0f};
    EXPECT_EQ(world.OverlapSphere(p, 0.01f, hits), 0u);  // the small bound is worked out and kept
    small->SetEnabled(false);
    ASSERT_TRUE(small->ResetAsCloneOf(*big));
    small->SetEnabled(true);
    ASSERT_EQ(world.OverlapSphere(p, 0.01f, hits), 1u);
    EXPECT_EQ(hits[0], small);
}

// Query results on equal heights come in the order the colliders were placed: the order
// of overlaps decides which segment the ball meets first. Removals take effect at once,
// placements (enabled, moved) at the next query in the order they were made, and a move
// to the same height keeps a collider where it was. Checked against that rule on seeded
// runs of enables, disables and moves between three heights.
TEST(PhysicsOrder, EqualHeightsKeepThePlacementOrderThroughRemovalsAndMoves) {
    eng::Engine engine(Headless());
    auto& world = engine.Get<eng::PhysicsWorld>();
    constexpr int kBalls = 12;
    std::vector<eng::Collider*> balls;
    std::vector<int> level(kBalls, 0);
    std::vector<bool> enabled(kBalls, true);
    std::vector<int> expected;  // ball ids, as the rule orders them
    auto insert = [&](int id) {
        auto at = expected.begin();
        while (at != expected.end() && level[*at] <= level[id]) ++at;
        expected.insert(at, id);
    };
    auto erase = [&](int id) { std::erase(expected, id); };
    for (int i = 0; i < kBalls; ++i) {
        auto* o = engine.CreateGameObject("ball" + std::to_string(i));
        o->transform().SetPosition({static_cast<float>(i), 0.0f, 0.0f});
        balls.push_back(eng::Collider::AddSphere(*o, 0.5f));
        insert(i);
    }
    std::vector<eng::Collider*> hits;
    auto order = [&] {
        world.OverlapSphere({6.0f, 1.0f, 0.0f}, 100.0f, hits);
        std::vector<int> ids;
        for (auto* c : hits) ids.push_back(static_cast<int>(std::find(balls.begin(), balls.end(), c) - balls.begin()));
        return ids;
    };
    ASSERT_EQ(order(), expected);
    eng::Random random;
    random.Seed(11);
    for (int round = 0; round < 300; ++round) {
        // A few changes to distinct balls, then a query.
        std::vector<int> placed;
        std::vector<bool> touched(kBalls, false);
        const int ops = random.Range(1, 5);
        for (int k = 0; k < ops; ++k) {
            const int id = random.Range(0, kBalls);
            if (touched[id]) continue;
            touched[id] = true;
            const int what = random.Range(0, 3);
            if (what == 0) {
                enabled[id] = !enabled[id];
                balls[id]->SetEnabled(enabled[id]);
                if (enabled[id])
                    placed.push_back(id);
                else
                    erase(id);
            } else {
                const int to = random.Range(0, 3);
                balls[id]->transform().SetPosition({static_cast<float>(id), static_cast<float>(to), 0.0f});
                if (enabled[id] && to != level[id]) {
                    erase(id);
                    placed.push_back(id);
                }
                level[id] = to;
            }
        }
        for (int id : placed) insert(id);
        ASSERT_EQ(order(), expected) << "round " << round;
    }
}

// A collider remembers its engine's world; a clone takes its template's unless it lives
// in another engine, where it joins that engine's world.
TEST(PhysicsHome, ClonesJoinTheWorldOfTheEngineTheyLiveIn) {
    eng::Engine a(Headless());
    auto& worldA = a.Get<eng::PhysicsWorld>();
    auto* templ = a.CreateGameObject("template");
    templ->SetActive(false);
    eng::Collider::AddSphere(*templ, 0.5f);
    a.Instantiate(*templ)->SetActive(true);
    EXPECT_EQ(worldA.colliderCount(), 1u);
    {
        eng::Engine b(Headless());
        auto& worldB = b.Get<eng::PhysicsWorld>();
        b.Instantiate(*templ)->SetActive(true);
        EXPECT_EQ(worldB.colliderCount(), 1u);
        EXPECT_EQ(worldA.colliderCount(), 1u);
        std::vector<eng::Collider*> hits;
        EXPECT_EQ(worldB.OverlapSphere({0, 0, 0}, 0.1f, hits), 1u);
    }
    a.Instantiate(*templ)->SetActive(true);
    EXPECT_EQ(worldA.colliderCount(), 2u);
}

// The broadphase culls with a bound of each shape kept from its last change: a collider
// reshaped while it takes part is found where its new shape reaches, and no longer where
// only the old one did. Each shape sits under a turned, scaled parent, as ring segments do.
TEST(PhysicsShapes, ReshapedCollidersAreFoundWhereTheirNewShapeReaches) {
    eng::Engine engine(Headless());
    auto& world = engine.Get<eng::PhysicsWorld>();
    auto* parent = engine.CreateGameObject("parent");
    parent->transform().SetLocalEulerAngles({0, 40, 0});
    parent->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    auto* o = engine.CreateGameObject("shape", &parent->transform());
    o->transform().SetLocalPosition({0.5f, 0, 0});
    std::vector<eng::Collider*> hits;
    auto at = [&](const glm::vec3& local) { return o->transform().TransformPoint(local); };
    auto found = [&](const glm::vec3& local) { return world.OverlapSphere(at(local), 0.01f, hits) == 1; };

    auto* c = eng::Collider::AddSphere(*o, 0.5f);
    EXPECT_TRUE(found({0.45f, 0, 0}));
    EXPECT_FALSE(found({1.8f, 0, 0}));
    c->SetSphere(2.0f);
    EXPECT_TRUE(found({1.8f, 0, 0}));
    c->SetSphere(0.5f, {3.0f, 0, 0});  // moved off the object's origin
    EXPECT_TRUE(found({3.4f, 0, 0}));
    EXPECT_FALSE(found({0.0f, 0, 0}));

    c->SetBox({0.2f, 0.2f, 0.2f});
    EXPECT_FALSE(found({0.0f, 0, 2.0f}));
    c->SetBox({0.2f, 0.2f, 5.0f});
    EXPECT_TRUE(found({0.0f, 0, 2.0f}));

    c->SetRingSegment({0.6f, 1.6f, 0.0f, 30.0f, 0.2f});
    EXPECT_TRUE(found(AtAngle(15.0f, 1.1f, 0.0f)));
    EXPECT_FALSE(found(AtAngle(200.0f, 1.1f, 0.0f)));
    c->SetRingSegment({0.6f, 1.6f, 180.0f, 40.0f, 0.2f});
    EXPECT_TRUE(found(AtAngle(200.0f, 1.1f, 0.0f)));
    EXPECT_FALSE(found(AtAngle(15.0f, 1.1f, 0.0f)));
    c->SetRingSegment({0.6f, 1.6f, 180.0f, 40.0f, 0.2f}, {0, 0, 4.0f});
    EXPECT_TRUE(found(AtAngle(200.0f, 1.1f, 0.0f) + glm::vec3(0, 0, 4.0f)));
    c->SetRingSegment({0.6f, 3.0f, 0.0f, 360.0f, 0.2f});
    EXPECT_TRUE(found(AtAngle(290.0f, 2.8f, 0.0f)));
}

TEST(PhysicsShapes, SphereAndBoxColliders) {
    eng::Engine engine(Headless());
    auto& world = engine.Get<eng::PhysicsWorld>();
    auto* ball = engine.CreateGameObject("ball");
    ball->transform().SetPosition({0, 5, 0});
    eng::Collider::AddSphere(*ball, 0.5f);
    auto* box = engine.CreateGameObject("box");
    box->transform().SetPosition({3, 5, 0});
    box->transform().SetLocalEulerAngles({0, 0, 45});
    eng::Collider::AddBox(*box, {1, 1, 1});
    std::vector<eng::Collider*> hits;
    EXPECT_EQ(world.OverlapSphere({0, 5.59f, 0}, 0.1f, hits), 1u);
    EXPECT_EQ(world.OverlapSphere({0, 5.61f, 0}, 0.1f, hits), 0u);
    // The box turned 45 degrees: its corner reaches sqrt(0.5) along x.
    EXPECT_EQ(world.OverlapSphere({3 + 0.70f, 5, 0}, 0.0f, hits), 1u);
    EXPECT_EQ(world.OverlapSphere({3 + 0.72f, 5, 0}, 0.0f, hits), 0u);
    ball->transform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(world.OverlapSphere({0, 6.05f, 0}, 0.1f, hits), 1u);
    // A NaN query touches nothing rather than everything.
    EXPECT_EQ(world.OverlapSphere({NAN, 5, 0}, 1.0f, hits), 0u);
}

// The query scans from the sphere's bottom less the tallest extent in the world. When the
// tallest collider leaves, the bound is worked out anew only every so many queries: the
// tall ones that stay, come back or come new are still found from near their tops, over
// more queries than that, and the one that left is not.
TEST(PhysicsShapes, TallCollidersAreFoundFromTheirTopsAsOthersLeaveAndCome) {
    eng::Engine engine(Headless());
    auto& world = engine.Get<eng::PhysicsWorld>();
    auto box = [&](const char* name, const glm::vec3& at, const glm::vec3& size) {
        auto* o = engine.CreateGameObject(name);
        o->transform().SetPosition(at);
        return eng::Collider::AddBox(*o, size);
    };
    eng::Collider* tallest = box("tallest", {0, 0, 0}, {1, 10, 1});
    eng::Collider* tall = box("tall", {3, 0, 0}, {1, 8, 1});
    eng::Collider* small = box("small", {-3, 4, 0}, {1, 1, 1});
    std::vector<eng::Collider*> hits;
    auto only = [&](const glm::vec3& c) {
        world.OverlapSphere(c, 0.2f, hits);
        return hits.size() == 1 ? hits[0] : nullptr;
    };
    ASSERT_EQ(only({0, 5.1f, 0}), tallest);
    tallest->SetEnabled(false);
    eng::Collider* taller = nullptr;
    for (int q = 0; q < 40; ++q) {
        SCOPED_TRACE(q);
        if (q == 10) taller = box("taller", {0, 0, 0}, {1, 10.4f, 1});  // its top at 5.2
        if (q == 25) tallest->SetEnabled(true);                         // back: both reach 5.1
        const size_t atTop = (taller ? 1u : 0u) + (tallest->enabled() ? 1u : 0u);
        EXPECT_EQ(world.OverlapSphere({0, 5.1f, 0}, 0.2f, hits), atTop);
        EXPECT_EQ(only({3, 4.1f, 0}), tall);
        EXPECT_EQ(only({-3, 4.6f, 0}), small);
    }
    tall->SetEnabled(false);
    taller->SetEnabled(false);
    tallest->SetEnabled(false);
    for (int q = 0; q < 40; ++q) EXPECT_EQ(only({-3, 4.6f, 0}), small) << q;
    EXPECT_EQ(world.OverlapSphere({0, 5.1f, 0}, 0.2f, hits), 0u);
    EXPECT_EQ(world.OverlapSphere({3, 4.1f, 0}, 0.2f, hits), 0u);
}

// ------------------------------------------------------------------ rigid bodies

TEST(RigidBodyTest, ExplosionSendsShardsAwayFromTheCentre) {
    eng::Engine engine(Headless());
    engine.Get<eng::PhysicsWorld>();
    const glm::vec3 centre{0.0f, 3.0f, 0.0f};
    std::vector<eng::RigidBody*> shards;
    for (int i = 0; i < 8; ++i) {
        auto* s = engine.CreateGameObject("shard");
        const float a = glm::radians(45.0f * i);
        s->transform().SetPosition(centre + glm::vec3(0.3f * std::cos(a), 0.2f * std::sin(a), 0.3f * std::sin(a)));
        shards.push_back(s->AddComponent<eng::RigidBody>());
    }
    auto* far = engine.CreateGameObject("far");
    far->transform().SetPosition(centre + glm::vec3(11, 0, 0));
    auto* farBody = far->AddComponent<eng::RigidBody>();

    for (auto* b : shards) b->AddExplosionForce(5.0f, centre, 10.0f, 0.0f);
    farBody->AddExplosionForce(5.0f, centre, 10.0f, 0.0f);
    for (auto* b : shards) {
        const glm::vec3 out = glm::normalize(b->transform().position() - centre);
        const float d = glm::length(b->transform().position() - centre);
        // Impulse of 5 falling off linearly to 0 at the radius, mass 1.
        EXPECT_NEAR(glm::length(b->velocity()), 5.0f * (1.0f - d / 10.0f), 1e-4f);
        EXPECT_NEAR(glm::dot(glm::normalize(b->velocity()), out), 1.0f, 1e-5f);
    }
    EXPECT_EQ(farBody->velocity(), glm::vec3(0.0f));  // beyond the radius

    std::vector<float> before;
    for (auto* b : shards) before.push_back(glm::length(b->transform().position() - centre));
    engine.RunHeadless(0.5);
    for (size_t i = 0; i < shards.size(); ++i) {
        EXPECT_GT(glm::length(shards[i]->transform().position() - centre), before[i] + 0.5f) << i;
        EXPECT_LT(shards[i]->velocity().y, 0.0f) << i;  // gravity has taken over by now
    }
    EXPECT_LT(far->transform().position().y, centre.y - 0.2f);  // falls, without being pushed
    EXPECT_NEAR(far->transform().position().x, centre.x + 11, 1e-5f);
}

TEST(RigidBodyTest, UpwardModifierLiftsAndModesScale) {
    eng::Engine engine(Headless());
    auto* o = engine.CreateGameObject("s");
    o->transform().SetPosition({1, 0, 0});
    auto* b = o->AddComponent<eng::RigidBody>();
    b->mass = 2.0f;
    b->AddExplosionForce(4.0f, {0, 0, 0}, 0.0f, 1.0f);  // radius 0: no falloff
    // Direction from (0,-1,0) to (1,0,0); impulse 4 on mass 2.
    EXPECT_NEAR(b->velocity().x, 2.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(b->velocity().y, 2.0f / std::sqrt(2.0f), 1e-5f);
    b->Sleep();
    b->AddExplosionForce(4.0f, {0, 0, 0}, 0.0f, 0.0f, eng::ForceMode::Force);
    EXPECT_NEAR(b->velocity().x, 4.0f * 0.02f / 2.0f, 1e-6f);
    b->Sleep();
    b->isKinematic = true;
    b->AddExplosionForce(4.0f, {0, 0, 0}, 0.0f, 0.0f);
    engine.RunHeadless(0.1);
    EXPECT_EQ(b->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(o->transform().position(), glm::vec3(1, 0, 0));
}

}  // namespace
