#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "support/EngineFixture.h"
#include "platform/base/MathUtil.h"
#include "platform/base/Random.h"

namespace {

bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 0.99999f; }

TEST(MathTest, EulerRoundTrips) {
    const glm::vec3 cases[] = {{0, 0, 0},   {0, 90, 0},   {30, 45, 60}, {-20, 200, 10},
                               {89, 10, 5}, {10, 359, 1}, {0, 0, 270}};
    for (const auto& e : cases) {
        const glm::quat q = eng::QuatFromEuler(e);
        const glm::vec3 back = eng::EulerFromQuat(q);
        EXPECT_TRUE(SameRotation(q, eng::QuatFromEuler(back))) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Each angle read back as given, wrapped into [0, 360), away from the pole.
    const glm::vec3 back = eng::EulerFromQuat(eng::QuatFromEuler({-20, 200, 10}));
    EXPECT_NEAR(back.x, 340, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
    EXPECT_NEAR(back.z, 10, 1e-3);
}

TEST(MathTest, RotationOrderIsZThenXThenY) {
    // (90, 90, 0): X first turns forward (0,0,1) to down (0,-1,0); Y then leaves it.
    const glm::vec3 v = eng::QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(v.y, -1, 1e-5);
    // (0, 90, 90): Z first turns right (1,0,0) to up; Y leaves it up.
    const glm::vec3 w = eng::QuatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0);
    EXPECT_NEAR(w.y, 1, 1e-5);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, ChildFollowsRotatingParent) {
    auto* tower = engine.CreateGameObject("tower");
    auto* seg = engine.CreateGameObject("seg", &tower->transform());
    seg->transform().SetLocalPosition({1, 2, 0});
    tower->transform().SetLocalEulerAngles({0, 90, 0});
    const glm::vec3 p = seg->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, -1, 1e-5);
    EXPECT_NEAR(seg->transform().eulerAngles().y, 90, 1e-3);
    // Setting the world position goes back through the parent.
    seg->transform().SetPosition({0, 5, 1});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(seg->transform().localPosition(), glm::vec3(-1, 5, 0), 1e-5f)));
    const glm::vec3 local = seg->transform().InverseTransformPoint({0, 5, 1});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(local, glm::vec3(0), 1e-5f)));
}

TEST_F(TransformTest, ReparentKeepsWorldPoseAndScale) {
    auto* a = engine.CreateGameObject("a");
    a->transform().SetLocalPosition({0, 3, 0});
    a->transform().SetLocalScale({2, 2, 2});
    a->transform().SetLocalEulerAngles({0, 45, 0});
    auto* b = engine.CreateGameObject("b");
    b->transform().SetLocalPosition({1, 1, 1});
    b->transform().SetParent(&a->transform());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform().position(), glm::vec3(1, 1, 1), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform().lossyScale(), glm::vec3(1), 1e-5f)));
    EXPECT_EQ(a->transform().Find("b"), &b->transform());
    EXPECT_EQ(a->transform().Find("zz"), nullptr);
}

TEST_F(TransformTest, WorldPositionFollowsEveryChangeUpTheChainToTheBit) {
    // A tower, a ring and a segment: the segment's world position is read (and kept)
    // before and after each kind of change above it, and must equal the translation of
    // its world matrix exactly, as a fresh computation gives it.
    auto* tower = engine.CreateGameObject("tower");
    auto* ring = engine.CreateGameObject("ring", &tower->transform());
    auto* seg = engine.CreateGameObject("seg", &ring->transform());
    tower->transform().SetLocalPosition({0.3f, -2.0f, 0.1f});
    ring->transform().SetLocalPosition({0, -0.5f, 0});
    ring->transform().SetLocalScale({1.4f, 1, 1.4f});
    seg->transform().SetLocalPosition({1.1f, 0.0f, -0.7f});
    seg->transform().SetLocalEulerAngles({10, 20, 30});
    auto check = [&](const char* what, bool underRing = true) {
        const glm::vec3 p = seg->transform().position();
        const glm::vec3 fromMatrix(seg->transform().localToWorldMatrix()[3]);
        EXPECT_EQ(p, fromMatrix) << what;
        EXPECT_EQ(seg->transform().position(), p) << what;  // read again from the cache
        if (!underRing) return;
        // The same point computed by hand from the local poses.
        const glm::vec3 byHand = tower->transform().localPosition() +
                                 tower->transform().localRotation() *
                                     (ring->transform().localPosition() +
                                      ring->transform().localRotation() *
                                          (ring->transform().localScale() * seg->transform().localPosition()));
        EXPECT_TRUE(glm::all(glm::epsilonEqual(p, byHand, 1e-5f))) << what;
    };
    check("first read");
    for (int i = 1; i <= 5; ++i) {
        tower->transform().SetLocalEulerAngles({0, 37.0f * static_cast<float>(i), 0});
        check("tower turned");
    }
    ring->transform().SetLocalPosition({0.2f, -1.5f, 0});
    check("ring moved");
    seg->transform().SetPosition({2.0f, 7.0f, -3.0f});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(seg->transform().position(), glm::vec3(2, 7, -3), 1e-5f)));
    check("segment placed in world space");
    seg->transform().SetLocalPosition({-0.0f, 0.0f, -0.0f});  // a negative zero reads as the matrix gives it
    check("negative zeros");
    seg->transform().SetParent(&tower->transform());
    check("re-parented", false);
    seg->transform().SetParent(nullptr);
    check("a root", false);
}

TEST_F(TransformTest, KeptLocalMatrixFollowsEveryPoseChange) {
    // The world matrix is read (so the local one is kept) before each change; after it, the
    // world matrix must be the parent's times T * R * S of the new local pose, to the bit.
    auto* tower = engine.CreateGameObject("tower");
    auto* other = engine.CreateGameObject("other");
    auto* seg = engine.CreateGameObject("seg", &tower->transform());
    tower->transform().SetLocalEulerAngles({0, 25, 0});
    other->transform().SetLocalPosition({3, 1, -2});
    other->transform().SetLocalScale({2, 1, 2});
    eng::Transform& t = seg->transform();
    t.SetLocalPosition({1.1f, 0.2f, -0.7f});
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"SetLocalPosition",
         [&] {
             t.SetLocalPosition({0.4f, -1, 2});
         }},
        {"SetLocalRotation", [&] { t.SetLocalRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)))); }},
        {"SetLocalScale",
         [&] {
             t.SetLocalScale({1.5f, 0.5f, 2});
         }},
        {"SetLocalEulerAngles",
         [&] {
             t.SetLocalEulerAngles({10, 20, 30});
         }},
        {"SetPosition",
         [&] {
             t.SetPosition({2, 7, -3});
         }},
        {"SetRotation",
         [&] {
             t.SetRotation(eng::QuatFromEuler({0, 80, 5}));
         }},
        {"Rotate local",
         [&] {
             t.Rotate({0, 3, 0});
         }},
        {"Rotate in world",
         [&] {
             t.Rotate({4, 0, 0}, true);
         }},
        {"Translate local",
         [&] {
             t.Translate({0.1f, 0, 0}, false);
         }},
        {"Translate in world",
         [&] {
             t.Translate({0, 0.2f, 0});
         }},
        {"SetParent keeping the world pose", [&] { t.SetParent(&other->transform()); }},
        {"parent turned",
         [&] {
             other->transform().SetLocalEulerAngles({0, 50, 0});
         }},
    };
    for (const auto& [what, change] : changes) {
        (void)t.localToWorldMatrix();
        const uint64_t stamp = t.changeStamp();
        change();
        // Every change of the node's own pose or parent is told by its stamp.
        if (std::string_view(what) != "parent turned") {
            EXPECT_NE(t.changeStamp(), stamp) << what;
        }
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                                glm::scale(glm::mat4(1.0f), t.localScale());
        EXPECT_EQ(t.localToWorldMatrix(), t.parent()->localToWorldMatrix() * local) << what;
    }
}

// The world matrix of a node worked out afresh from the local poses up its chain, by the
// products the transform makes (parent's world times T * R * S).
glm::mat4 FreshWorld(const eng::Transform& t) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                            glm::scale(glm::mat4(1.0f), t.localScale());
    return t.parent() ? FreshWorld(*t.parent()) * local : local;
}

bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(TransformTest, CachedWorldValuesMatchAFreshComputationThroughTowerTraffic) {
    // A turning tower of rings with segments, a few of them read in each step (as the bot
    // and the ground check read them), with the tower turned several times within a step,
    // rings moved, taken to a pool and back, segments moved and rings destroyed. Every read
    // must equal a fresh computation to the bit, whatever was cached before.
    auto* tower = engine.CreateGameObject("tower");
    std::vector<eng::Transform*> pools;
    for (int i = 0; i < 3; ++i) {
        pools.push_back(&engine.CreateGameObject("pool")->transform());
        pools.back()->SetLocalPosition({5.0f + static_cast<float>(i), 0, 0});
    }
    std::vector<eng::GameObject*> nodes;  // rings and segments
    for (int r = 0; r < 24; ++r) {
        auto* ring = engine.CreateGameObject("ring", &tower->transform());
        ring->transform().SetLocalPosition({0, 0.5f * static_cast<float>(r), 0});
        ring->transform().SetLocalEulerAngles({0, 5.0f * static_cast<float>(r), 0});
        nodes.push_back(ring);
        for (int i = 0; i < 3; ++i) {
            auto* seg = engine.CreateGameObject("seg", &ring->transform());
            seg->transform().SetLocalPosition({1.1f, 0, -0.3f * static_cast<float>(i)});
            nodes.push_back(seg);
        }
    }
    eng::Random rng(5);
    auto pick = [&]() -> eng::GameObject* {
        for (;;) {
            auto* o = nodes[static_cast<size_t>(rng.Range(0, static_cast<int>(nodes.size())))];
            if (!o->destroyed()) return o;
        }
    };
    int reads = 0;
    for (int step = 0; step < 2000; ++step) {
        const int changes = rng.Range(0, 4);
        for (int k = 0; k < changes; ++k) {
            eng::Transform& t = pick()->transform();
            switch (rng.Range(0, 6)) {
                case 0:
                    tower->transform().Rotate({0, 1.2f, 0});
                    break;
                case 1:
                    t.SetLocalPosition(t.localPosition() + glm::vec3(0, 0.25f, 0));
                    break;
                case 2: {
                    const int to = rng.Range(0, 4);
                    t.SetParent(to < 3 ? pools[static_cast<size_t>(to)] : &tower->transform(), rng.Range(0, 2) == 0);
                    break;
                }
                case 3: {  // a pool moves, or goes under the tower or to the root
                    eng::Transform& pool = *pools[static_cast<size_t>(rng.Range(0, 3))];
                    const int how = rng.Range(0, 3);
                    if (how == 0) pool.Translate({0, 0.1f, 0});
                    if (how == 1) pool.SetParent(&tower->transform(), false);
                    if (how == 2) pool.SetParent(nullptr, false);
                    break;
                }
                case 4:
                    t.SetLocalScale(glm::vec3(rng.Range(0.5f, 1.5f)));
                    break;
                default:
                    if (rng.Range(0, 10) == 0 && t.childCount() == 0) engine.Destroy(&t.gameObject());
                    break;
            }
        }
        tower->transform().Rotate({0, 1.2f, 0});  // the step's turn
        for (int q = rng.Range(1, 5); q > 0; --q) {
            const eng::Transform& t = pick()->transform();
            const glm::mat4 fresh = FreshWorld(t);
            switch (rng.Range(0, 3)) {
                case 0:
                    ASSERT_EQ(t.position(), glm::vec3(fresh[3])) << "step " << step;
                    break;
                case 1:
                    ASSERT_TRUE(SameBits(t.localToWorldMatrix(), fresh)) << "step " << step;
                    break;
                default: {
                    const glm::vec3 p{0.3f, -1.0f, 2.0f};
                    ASSERT_EQ(t.InverseTransformPoint(p), glm::vec3(glm::inverse(fresh) * glm::vec4(p, 1.0f)))
                        << "step " << step;
                    break;
                }
            }
            ++reads;
        }
        if (step % 50 == 0) {
            std::erase_if(nodes, [](const eng::GameObject* o) { return o->destroyed(); });
            Frames(1);  // frees the destroyed
        }
    }
    EXPECT_GT(reads, 4000);
}

}  // namespace
