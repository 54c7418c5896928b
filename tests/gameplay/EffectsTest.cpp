// Camera follow, background gradient, fly-to icons, the particle disabler and the
// initialiser, each on a few objects of their own.
#include <gtest/gtest.h>

#include "gameplay/CameraFollow.h"
#include "gameplay/GradientBackground.h"
#include "gameplay/Initialiser.h"
#include "platform/core/TweenManager.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/MoveCtrl.h"
#include "gameplay/ParticleDisabler.h"
#include "platform/core/Engine.h"
#include "platform/core/PoolManager.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/scene/Texture2D.h"
#include "platform/ui/UiImage.h"

namespace {

// The fixed time of one physics step, so Frames(n) at the default dt runs n steps and waits can be
// counted: 55 frames are 1.1 s.
constexpr float kStep = 0.02f;

class EffectsTest : public ::testing::Test {
protected:
    eng::Engine engine{eng::EngineOptions{}};
    void Frames(int n, float dt = kStep) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

struct Follow {
    eng::GameObject* camera;
    eng::GameObject* ball;
    CameraFollow* follow;
};

// The camera stays inactive while the follow component is added and its target set, so the
// component never wakes without a target. Cameras start at x 0.5 and z -6, off the ball's own
// values, which lets a test see that only y follows.
Follow MakeFollow(eng::Engine& e, float cameraY, float ballY) {
    Follow f;
    f.ball = e.CreateGameObject("Ball");
    f.ball->transform().SetPosition({0, ballY, -1});
    f.camera = e.CreateGameObject("Camera");
    f.camera->SetActive(false);
    f.camera->transform().SetPosition({0.5f, cameraY, -6});
    f.follow = f.camera->AddComponent<CameraFollow>();
    f.follow->target = eng::Handle<eng::Transform>(&f.ball->transform(), f.ball->Life());
    f.camera->SetActive(true);
    return f;
}

TEST_F(EffectsTest, CameraBlendsTowardsTheBallEachStepAndFreezesAtItsFloor) {
    engine.tweens().SetSkipVisual(false);  // as a window draws it
    Follow f = MakeFollow(engine, 20.0f, 18.0f);
    f.follow->Init();
    EXPECT_EQ(f.camera->transform().position(), glm::vec3(0.5f, 20.0f, -6));  // 18 + 2
    f.ball->transform().SetPosition({0, 8.0f, -1});
    Frames(1);
    // One step: a blend by 0.02 x 5 = 0.1 towards 10.
    EXPECT_NEAR(f.camera->transform().position().y, 20.0f + (10.0f - 20.0f) * 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(f.camera->transform().position().x, 0.5f);
    f.ball->transform().SetPosition({0, -10.0f, -1});
    // The aim is now -10 + 2 = -8. From 19 the height goes as -8 + 27 x 0.9^n, which first falls
    // to 5 or below at the seventh step, near 4.91; the remaining frames must change nothing.
    Frames(300);
    const float floorY = f.camera->transform().position().y;
    EXPECT_LE(floorY, 5.0f);
    // The last step began above 5 and covered a tenth of the way to -8, so it cannot end below 5 -
    // 1.3 = 3.7. A lower value would mean the camera took a further step after reaching the floor.
    EXPECT_GT(floorY, 5.0f + (-8.0f - 5.0f) * 0.1f);  // stopped at the first step that reached 5 or below
    Frames(50);
    // Compared without a tolerance, because a frozen camera must not creep even slightly.
    EXPECT_EQ(f.camera->transform().position().y, floorY);
}

TEST_F(EffectsTest, ACameraStartingAtItsFloorNeverMoves) {
    // The ball is above the camera and would pull it up to 12, so this shows that the freeze at 5
    // holds in both directions and from the first step.
    Follow f = MakeFollow(engine, 5.0f, 10.0f);
    Frames(100);
    EXPECT_EQ(f.camera->transform().position(), glm::vec3(0.5f, 5.0f, -6));
}

TEST_F(EffectsTest, GradientRunsFromTheFirstColourAtTheBottomToTheSecondAtTheTop) {
    eng::GameObject* o = engine.CreateGameObject("Background");
    o->SetActive(false);
    auto* raw = o->AddComponent<eng::UiRawImage>();
    // A grey, half transparent start colour, so that the reset to opaque white on activation shows
    // up in the check below.
    raw->color = {0.2f, 0.2f, 0.2f, 0.5f};
    auto* bg = o->AddComponent<GradientBackground>();
    bg->backgroundImage = eng::MakeHandle(raw);
    // Activation is what creates the texture and resets the image colour, so the image handle has
    // to be set before it.
    o->SetActive(true);
    EXPECT_EQ(raw->color, glm::vec4(1, 1, 1, 1));
    ASSERT_NE(bg->backgroundTexture, nullptr);
    EXPECT_EQ(bg->backgroundTexture->width(), 1);
    EXPECT_EQ(bg->backgroundTexture->height(), 9);
    EXPECT_EQ(bg->backgroundTexture->wrapMode, eng::TextureWrapMode::Clamp);
    EXPECT_EQ(bg->backgroundTexture->filterMode, eng::FilterMode::Bilinear);

    const glm::vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
    bg->SetColor(red, blue);
    const auto& px = bg->backgroundTexture->appliedPixels();
    ASSERT_EQ(px.size(), 9u);
    EXPECT_EQ(px[0], red);
    // Pixel i of the nine is blended by i / 8: pixel 4 is halfway, and pixel 2 has a quarter of
    // blue, which leaves 0.75 of red.
    EXPECT_EQ(px[4], glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(px[8], blue);
    EXPECT_NEAR(px[2].r, 0.75f, 1e-6f);
    EXPECT_EQ(raw->texture, bg->backgroundTexture);
}

TEST_F(EffectsTest, GradientPaintsItsOwnColoursAtCreationWhenAsked) {
    eng::GameObject* o = engine.CreateGameObject("Background");
    o->SetActive(false);
    auto* raw = o->AddComponent<eng::UiRawImage>();
    auto* bg = o->AddComponent<GradientBackground>();
    bg->backgroundImage = eng::MakeHandle(raw);
    // The flag and both colours are read when the object is activated, so they are set while it is
    // still off. No SetColor call follows here.
    bg->initOnAwake = true;
    bg->startColor = {0, 1, 0, 1};
    bg->endColor = {1, 1, 1, 1};
    o->SetActive(true);
    EXPECT_EQ(bg->backgroundTexture->appliedPixels().front(), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(raw->texture, bg->backgroundTexture);
}

struct Icon {
    eng::GameObject* icon;
    eng::GameObject* target;
    MoveCtrl* move;
};

// Icon and target share one parent, so their local positions can be compared directly. The start
// goes into oriPos and not into the transform: the flight itself puts the icon there.
Icon MakeIcon(eng::Engine& e, glm::vec3 from, glm::vec3 to) {
    eng::GameObject* parent = e.CreateGameObject("Panel");
    Icon i;
    i.target = e.CreateGameObject("Counter", &parent->transform());
    i.target->transform().SetLocalPosition(to);
    i.icon = e.CreateGameObject("Star", &parent->transform());
    i.move = i.icon->AddComponent<MoveCtrl>();
    i.move->oriPos = from;
    i.move->SetTarget(&i.target->transform());
    return i;
}

TEST_F(EffectsTest, AnIconFliesATenthOfTheWayPerFrameThenSnapsAndHidesASecondLater) {
    Icon i = MakeIcon(engine, {0, 0, 0}, {100, 0, 0});
    i.move->FlyTarget(0);
    EXPECT_EQ(i.icon->transform().localPosition(), glm::vec3(10, 0, 0));  // the first step runs at once
    Frames(1, 1.0f / 60);
    // A tenth of the 90 still to go is added to 10.
    EXPECT_NEAR(i.icon->transform().localPosition().x, 19.0f, 1e-4f);
    int frames = 0;
    // The blend alone would only approach 100, so exact equality waits for the snap. The distance
    // left is 100 x 0.9^n, below 1.5 after 40 steps, and the next test shows that 1.5 is near
    // enough to snap; hence the bound of 60 frames. The limit of 200 ends the loop if the snap
    // never comes.
    while (i.icon->transform().localPosition() != glm::vec3(100, 0, 0) && frames < 200) {
        Frames(1, 1.0f / 60);
        ++frames;
    }
    EXPECT_LT(frames, 60);
    EXPECT_TRUE(i.icon->activeSelf());
    // 66 frames of 1/60 s are 1.1 s, a little over the second the icon stays visible on its
    // target.
    Frames(66, 1.0f / 60);
    EXPECT_FALSE(i.icon->activeSelf());
    // Hiding also puts the icon back at oriPos, ready for the next flight.
    EXPECT_EQ(i.icon->transform().localPosition(), glm::vec3(0, 0, 0));
}

TEST_F(EffectsTest, AnIconNearItsTargetSnapsAtOnceAndAnEarlierCallbackRunsAgain) {
    Icon i = MakeIcon(engine, {0, 1.5f, 0}, {0, 0, 0});
    int called = 0;
    i.move->FlyTarget(0, [&] { ++called; });
    EXPECT_EQ(i.icon->transform().localPosition(), glm::vec3(0, 0, 0));
    Frames(55);  // 1.1 s
    EXPECT_FALSE(i.icon->activeSelf());
    EXPECT_EQ(called, 1);

    // The icon switched itself off at the end of its flight, so it is switched on again before
    // each new one.
    i.icon->SetActive(true);
    i.move->FlyTarget(0);  // no new action: the last one stays
    Frames(55);
    EXPECT_EQ(called, 2);

    // A delay holds the icon at its start.
    i.icon->SetActive(true);
    i.move->FlyTarget(0.5f);
    // 0.4 s, still inside the delay of 0.5 s. The 60 frames after it bring the total to 1.6 s,
    // past the delay plus the second on the target.
    Frames(20);
    EXPECT_EQ(i.icon->transform().localPosition(), glm::vec3(0, 1.5f, 0));
    Frames(60);
    EXPECT_EQ(called, 3);
}

TEST_F(EffectsTest, APooledEffectGoesBackToItsPoolSoonAfterItsLastParticle) {
    eng::GameObject* templ = engine.CreateGameObject("Splat");
    // The template is kept inactive so that it does not run as an effect itself; the pool makes
    // its copies from it.
    templ->SetActive(false);
    auto* p = templ->AddComponent<eng::ParticleEffect>();
    p->duration = 0.2f;
    p->lifetime = 0.5f;
    templ->AddComponent<ParticleDisabler>();
    engine.pools().CreatePool("Splats", *templ, 2, 1);
    ASSERT_EQ(engine.pools().FreeCount("Splats"), 2u);

    eng::GameObject* splat = engine.pools().Spawn("Splats");
    ASSERT_NE(splat, nullptr);
    splat->GetComponent<eng::ParticleEffect>()->Play();
    // The last particle can be emitted at the end of the 0.2 s duration and then lives 0.5 s, so
    // the effect is over 0.7 s after Play.
    const double lastParticle = engine.time().time() + 0.2 + 0.5;
    int frames = 0;
    while (splat->activeSelf() && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(splat->activeSelf());
    EXPECT_GE(engine.time().time(), lastParticle - 1e-6);
    // The object may go off up to 0.1 s after the last particle, and one frame more because the
    // loop looks only once per frame.
    EXPECT_LE(engine.time().time(), lastParticle + 0.1 + kStep);
    // Being inactive is not enough: the count shows the object was handed back and can be spawned
    // again.
    EXPECT_EQ(engine.pools().FreeCount("Splats"), 2u);
}

TEST_F(EffectsTest, AChildEffectStillPlayingKeepsTheObjectOn) {
    eng::GameObject* o = engine.CreateGameObject("Burst");
    auto* own = o->AddComponent<eng::ParticleEffect>();
    own->duration = 0.1f;
    own->lifetime = 0.1f;
    eng::GameObject* child = engine.CreateGameObject("Sparks", &o->transform());
    auto* sparks = child->AddComponent<eng::ParticleEffect>();
    // The child runs until 1.0 + 0.2 = 1.2 s, the parent's own effect only until 0.2 s. The two
    // checks at 0.8 s and 1.6 s lie on either side of the child's end.
    sparks->duration = 1.0f;
    sparks->lifetime = 0.2f;
    own->Play();
    sparks->Play();
    o->AddComponent<ParticleDisabler>();
    Frames(40);  // 0.8 s: the own effect is long gone
    EXPECT_TRUE(o->activeSelf());
    Frames(40);
    EXPECT_FALSE(o->activeSelf());
}

// Counts its Init calls, so a second initialisation is seen even where it would leave the data the
// same.
class CountingAsset : public SettingsAsset, public IInitializable {
public:
    int inits = 0;
    void Init() override { ++inits; }
};

TEST_F(EffectsTest, InitialiserInitialisesItsAssetsOnceAndRemovesItself) {
    LevelDatabase db;
    db.levelPlatformTypes.resize(2);
    Level level;
    // Index 1 and not 0, so that the pointer checked below cannot be right by simply taking the
    // first type.
    level.levelPlatformTypeID = 1;
    db.levels.push_back(level);
    CountingAsset counting;
    LevelColorPreset preset;  // not initialisable: left alone

    eng::GameObject* o = engine.CreateGameObject("Initialiser");
    o->SetActive(false);
    auto* init = o->AddComponent<Initialiser>();
    // The list mixes assets that can be initialised, one that cannot and a null entry; the last
    // two must be passed over without stopping the rest.
    init->m_InitObjects = {&db, &preset, &counting, nullptr};
    o->SetActive(true);
    // The level was copied into the database, so the check reads that copy. The pointer goes into
    // levelPlatformTypes and holds only as long as that vector is not resized.
    EXPECT_EQ(db.levels[0].levelPlatformType, &db.levelPlatformTypes[1]);
    EXPECT_EQ(counting.inits, 1);
    Frames(1);
    EXPECT_EQ(o->GetComponent<Initialiser>(), nullptr);
    // Switching the object off and on would wake a component that was still there, so the count
    // staying at 1 confirms the removal.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(counting.inits, 1);
}

}  // namespace
