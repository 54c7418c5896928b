// The render model that headless code uses: meshes, materials and property blocks, the
// camera's projection convention, the per-pixel texture and the particles' billboards.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "platform/scene/Camera.h"
#include "platform/core/Engine.h"
#include "platform/base/MathUtil.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/scene/Texture2D.h"
#include "platform/render/ParticleBillboards.h"

namespace {

// Each vertex is converted back to polar form and held against the radii, the sector and half the
// thickness, so the test does not depend on how the builder orders or splits its vertices.
TEST(MeshBuilders, RingSegmentStaysInsideItsSector) {
    struct Case {
        float inner, outer, start, span, thickness;
    };
    // The second sector runs from 345 to 375 degrees and so crosses the wrap at 360. The last has
    // a negative span and covers 30 to 60 degrees.
    for (const Case c : {Case{0.6f, 1.6f, 0.0f, 30.0f, 0.2f}, Case{0.6f, 1.6f, 345.0f, 30.0f, 0.2f},
                         Case{0.2f, 2.0f, 90.0f, 120.0f, 0.5f}, Case{0.6f, 1.6f, 60.0f, -30.0f, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " span " << c.span);
        const auto m = eng::MakeRingSegmentMesh(c.inner, c.outer, c.start, c.span, c.thickness, 4);
        ASSERT_TRUE(m->IsValid());
        ASSERT_GT(m->triangleCount(), 0u);
        // A negative span sweeps backwards from the start, so its low edge is start + span: 60 +
        // (-30) = 30. Angles are then measured upwards from that edge over the absolute span.
        const float lo = c.span >= 0 ? c.start : c.start + c.span;
        const float span = std::fabs(c.span);
        bool reachesInner = false, reachesOuter = false;
        for (const glm::vec3& v : m->vertices) {
            const float r = std::hypot(v.x, v.z);
            EXPECT_GE(r, c.inner - 1e-4f);
            EXPECT_LE(r, c.outer + 1e-4f);
            EXPECT_LE(std::fabs(v.y), c.thickness * 0.5f + 1e-5f);
            // Angle about +Y as the engine rotates: (r cos a, 0, -r sin a).
            const float a = eng::WrapDegrees(glm::degrees(std::atan2(-v.z, v.x)) - lo);
            // Rounding can put a vertex on the low edge a hair below it. With lo = 345, an angle
            // of 344.999 wraps to 359.999 rather than -0.001, hence the second condition.
            EXPECT_TRUE(a <= span + 1e-2f || a >= 360.0f - 1e-2f) << a;
            reachesInner |= std::fabs(r - c.inner) < 1e-4f;
            reachesOuter |= std::fabs(r - c.outer) < 1e-4f;
        }
        // The limits above would also pass a segment that is too narrow, so some vertex must lie
        // on each of the two radii.
        EXPECT_TRUE(reachesInner && reachesOuter);
    }
}

TEST(MeshBuilders, RingSegmentMatchesARotatedPoint) {
    // A sector around 90 degrees must contain the point that rotating (1.1, 0, 0) by 90
    // degrees about +Y gives, as the colliders and the tower's rotation see it.
    const auto m = eng::MakeRingSegmentMesh(0.6f, 1.6f, 75.0f, 30.0f, 0.2f);
    // By the engine's convention this point is (0, 0, -1.1), between the radii 0.6 and 1.6 and in
    // the middle of the sector from 75 to 105 degrees. A builder that turned the other way would
    // put the mesh at positive z, and the bounds would miss the point.
    const glm::vec3 p = eng::QuatFromEuler({0, 90, 0}) * glm::vec3(1.1f, 0, 0);
    const eng::Bounds b = m->bounds();
    EXPECT_TRUE(p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z)
        << p.x << "," << p.z << " not in " << b.min.x << ".." << b.max.x << ", " << b.min.z << ".." << b.max.z;
}

TEST(MeshBuilders, ShapesHaveTheirSizeAndUnitNormals) {
    const auto sphere = eng::MakeSphereMesh(0.5f);
    for (const glm::vec3& v : sphere->vertices) EXPECT_NEAR(glm::length(v), 0.5f, 1e-5f);
    const auto box = eng::MakeBoxMesh({1, 2, 3});
    // Exact comparison works here because the half sizes 0.5, 1 and 1.5 have exact float values.
    EXPECT_EQ(box->bounds().size(), glm::vec3(1, 2, 3));
    const auto pillar = eng::MakeCylinderMesh(0.3f, 2.0f);
    // The cylinder is centred on the origin, so a height of 2 reaches from -1 to 1 along y. The
    // check on max.x also needs a vertex on the +X axis, since a rim that straddled it would fall
    // short of 0.3.
    EXPECT_NEAR(pillar->bounds().min.y, -1.0f, 1e-6f);
    EXPECT_NEAR(pillar->bounds().max.y, 1.0f, 1e-6f);
    EXPECT_NEAR(pillar->bounds().max.x, 0.3f, 1e-6f);
    const auto shard = eng::MakeShardMesh(0.2f);
    for (const auto& m : {sphere, box, pillar, shard}) {
        ASSERT_TRUE(m->IsValid()) << m->name;
        for (const glm::vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << m->name;
    }
    EXPECT_NE(sphere->id(), box->id());
}

TEST(MeshRendererTest, PropertyBlockOverridesTheSharedMaterialAndIsCopiedToClones) {
    eng::Engine engine;
    auto material = std::make_shared<eng::Material>("Default", glm::vec4(1, 0, 0, 1));
    auto* o = engine.CreateGameObject("segment");
    auto* r = o->AddComponent<eng::MeshRenderer>(eng::MakeBoxMesh({1, 1, 1}), material);
    EXPECT_FALSE(r->HasPropertyBlock());
    EXPECT_EQ(r->color(), glm::vec4(1, 0, 0, 1));

    eng::MaterialPropertyBlock block;
    // The block is read, changed and written back. SetColor on the local block alone does not
    // reach the renderer; SetPropertyBlock does that.
    r->GetPropertyBlock(block);
    block.SetColor("_Color", {0, 0, 1, 1});
    r->SetPropertyBlock(block);
    EXPECT_TRUE(r->HasPropertyBlock());
    EXPECT_EQ(r->color(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(material->color, glm::vec4(1, 0, 0, 1)) << "the shared material must not change";

    // A block without "_Color" leaves the material's colour.
    eng::MaterialPropertyBlock other;
    other.SetColor("_Other", {0, 1, 0, 1});
    auto* plain =
        engine.CreateGameObject("plain")->AddComponent<eng::MeshRenderer>(eng::MakeBoxMesh({1, 1, 1}), material);
    plain->SetPropertyBlock(other);
    EXPECT_EQ(plain->color(), glm::vec4(1, 0, 0, 1));

    // The clone has to be made while the blue block is set. Clearing the original's block further
    // down then shows that the two renderers do not share one.
    auto* clone = engine.Instantiate(*o)->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mesh, r->mesh);
    EXPECT_EQ(clone->sharedMaterial, material);
    EXPECT_EQ(clone->color(), glm::vec4(0, 0, 1, 1));

    r->ClearPropertyBlock();
    EXPECT_FALSE(r->HasPropertyBlock());
    EXPECT_EQ(r->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(clone->color(), glm::vec4(0, 0, 1, 1)) << "the clone keeps its own block";
    // The local block still holds the blue from above, so this also checks that reading from a
    // renderer without a block empties the target instead of leaving old entries in it.
    r->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
}

TEST(CameraTest, LooksAlongForwardWithXToTheRight) {
    eng::Engine engine;
    auto* o = engine.CreateGameObject("Main Camera");
    o->SetTag("MainCamera");
    auto* cam = o->AddComponent<eng::Camera>();
    o->transform().SetPosition({0, 5, -10});
    o->transform().SetEulerAngles({20, 0, 0});  // tilted down towards the tower
    ASSERT_EQ(eng::Camera::Main(engine), cam);

    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        cam->orthographic = ortho;
        const glm::mat4 vp = cam->ProjectionMatrix(0.5625f) * cam->ViewMatrix();
        auto ndc = [&](const glm::vec3& world) {
            const glm::vec4 c = vp * glm::vec4(world, 1.0f);
            // Dividing by w gives normalised device coordinates. Under the orthographic projection
            // w is 1 and the division changes nothing.
            return glm::vec3(c) / c.w;
        };
        const glm::vec3 ahead = o->transform().position() + o->transform().forward() * 8.0f;
        EXPECT_NEAR(ndc(ahead).x, 0.0f, 1e-5f);
        EXPECT_NEAR(ndc(ahead).y, 0.0f, 1e-5f);
        EXPECT_GT(ndc(ahead + o->transform().right()).x, 0.0f);
        EXPECT_GT(ndc(ahead + o->transform().up()).y, 0.0f);
        const glm::vec3 behind = o->transform().position() - o->transform().forward() * 8.0f;
        // The two projections reject a point behind the camera differently: the orthographic one
        // by a depth outside -1..1, the perspective one by a negative w. Either is accepted.
        EXPECT_TRUE(std::fabs(ndc(behind).z) > 1.0f || (vp * glm::vec4(behind, 1)).w < 0) << "behind is clipped";
        // The shake moves the view, not the camera object.
        const glm::vec4 shaken = cam->ProjectionMatrix(0.5625f) * cam->ViewMatrix({0.5f, 0, 0}) * glm::vec4(ahead, 1);
        // An offset of 0.5 to the right moves the viewpoint, so the point that was centred now
        // appears left of the middle.
        EXPECT_LT(shaken.x / shaken.w, 0.0f);
        EXPECT_EQ(o->transform().position(), glm::vec3(0, 5, -10));
    }
    // Orthographic: the view height is twice orthographicSize whatever the distance.
    cam->orthographic = true;
    // A size of 4 puts the top edge 4 units above the view axis, so a point 4 units up lands on y
    // = 1 at distance 3 and at 30 alike. A perspective projection would give two different
    // heights.
    cam->orthographicSize = 4.0f;
    const glm::mat4 vp = cam->ProjectionMatrix(1.0f) * cam->ViewMatrix();
    for (float d : {3.0f, 30.0f}) {
        const glm::vec3 p = o->transform().position() + o->transform().forward() * d + o->transform().up() * 4.0f;
        EXPECT_NEAR((vp * glm::vec4(p, 1)).y, 1.0f, 1e-4f);
    }
}

TEST(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    eng::Engine engine;
    EXPECT_EQ(eng::Camera::Main(engine), nullptr);
    // The untagged camera is created first and serves as the fallback, both before a tagged one
    // exists and after the tagged one is disabled.
    auto* other = engine.CreateGameObject("Other")->AddComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::Main(engine), other);
    auto* tagged = engine.CreateGameObject("Main Camera");
    tagged->SetTag("MainCamera");
    auto* main = tagged->AddComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::Main(engine), main);
    main->SetEnabled(false);
    EXPECT_EQ(eng::Camera::Main(engine), other);
}

TEST(Texture2DTest, PixelsShowAfterApplyAndOutOfRangeWritesAreIgnored) {
    eng::Texture2D t(1, 9);
    // The revision is compared only with this starting value, so the test does not fix where the
    // counting begins.
    const uint64_t r0 = t.appliedRevision();
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(0, 8, {0, 0, 2, 1});  // clamped to 1
    t.SetPixel(1, 0, {0, 1, 0, 1});  // outside: ignored
    t.SetPixel(0, -1, {0, 1, 0, 1});
    EXPECT_EQ(t.GetPixel(0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixel(0, 8), glm::vec4(0, 0, 1, 1));
    // Reading outside the texture gives a zero colour, not the nearest edge pixel.
    EXPECT_EQ(t.GetPixel(5, 5), glm::vec4(0.0f));
    EXPECT_EQ(t.appliedRevision(), r0);
    EXPECT_NE(t.appliedPixels()[0], glm::vec4(1, 0, 0, 1)) << "not applied yet";
    t.Apply();
    EXPECT_GT(t.appliedRevision(), r0);
    EXPECT_EQ(t.appliedPixels()[0], glm::vec4(1, 0, 0, 1));
    // The texture is 1 wide and 9 high, so pixel (0, 8) is the last of the nine entries.
    EXPECT_EQ(t.appliedPixels()[8], glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(t.appliedPixels().size(), 9u);
}

// The engine is declared before the effect because members are initialised in that order and the
// effect's initialiser uses the engine.
class ParticlesTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::ParticleEffect* effect = engine.CreateGameObject("fx")->AddComponent<eng::ParticleEffect>();
    // Particles are computed from the effect and a given time, not stepped along, so a test may
    // ask for moments in any order without running frames. The other arguments stay fixed, so
    // results differ only by time and by the effect's state.
    std::vector<eng::render::Particle> At(double t) {
        std::vector<eng::render::Particle> out;
        eng::render::ComputeParticles(*effect, t, 7, false, out);
        return out;
    }
};

TEST_F(ParticlesTest, FollowPlayAndStopTimes) {
    EXPECT_TRUE(At(0.0).empty()) << "never played";
    effect->burst = 6;
    effect->rate = 10;
    effect->duration = 1.0f;
    effect->lifetime = 0.5f;
    effect->speed = 2.0f;
    effect->Play();  // at time 0
    // t = 0.55: the burst (age 0.55) is gone; stream particles 1..5 (emitted 0.1..0.5) live.
    EXPECT_EQ(At(0.25).size(), 6u + 3u);  // burst + stream at 0.0, 0.1, 0.2
    EXPECT_EQ(At(0.55).size(), 5u);
    // Emission ends with the duration; the last particle dies a lifetime later.
    EXPECT_EQ(At(1.25).size(), 2u);  // emitted at 0.8 and 0.9; none at 1.0, when emission ended
    // The last stream particle leaves at 0.9 and lives 0.5, so it is gone at 1.4.
    EXPECT_TRUE(At(1.45).empty());
    // The same moment gives the same particles; they fly out and fade.
    const auto a = At(0.3), b = At(0.3);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].offset, b[i].offset);
    for (const auto& p : At(0.3)) {
        // A particle at 0.3 is at most 0.3 old, so at speed 2 it has flown no further than 0.6.
        EXPECT_LE(glm::length(p.offset), 2.0f * 0.3f + 1e-4f);
        EXPECT_LE(p.color.a, 1.0f);
        EXPECT_GT(p.size, 0.0f);
    }
}

TEST_F(ParticlesTest, StoppedEffectEmitsNoMore) {
    effect->loop = true;
    effect->rate = 20;
    effect->lifetime = 0.3f;
    effect->Play();
    // The frame moves the engine's clock on, so that Stop takes effect at 0.2 and not at the
    // moment of Play.
    engine.Frame(0.2f);
    effect->Stop();  // at 0.2
    const size_t live = At(0.25).size();
    EXPECT_GT(live, 0u);
    // At 20 a second a particle leaves every 0.05. Up to the stop at 0.2 that makes five at most;
    // a sixth would have to be emitted at 0.25.
    EXPECT_LT(live, 6u);
    // Whatever left by 0.2 has outlived its 0.3 by 0.5.
    EXPECT_TRUE(At(0.51).empty());
    effect->Clear();
    // The same moment had live particles before Clear, so stopping lets them live out while
    // clearing removes them at once.
    EXPECT_TRUE(At(0.25).empty());
}

}  // namespace
