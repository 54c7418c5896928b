// The renderer in a real GL context (SDL's offscreen video driver unless the environment
// chose another): known scenes, drawn and read back pixel by pixel.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/scene/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/Texture2D.h"
#include "platform/audio/Vibration.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "support/OffscreenWindow.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace {

using eng::render::Image;

constexpr int kWidth = 270;  // a quarter of the reference screen
constexpr int kHeight = 480;

// The gradient the game paints: 1 x 9 pixels, row 0 at the bottom.
std::shared_ptr<eng::Texture2D> Gradient(const glm::vec4& bottom, const glm::vec4& top) {
    auto t = std::make_shared<eng::Texture2D>(1, 9);
    for (int k = 0; k <= 8; ++k) t->SetPixel(0, k, glm::mix(bottom, top, static_cast<float>(k) / 8.0f));
    t->Apply();
    return t;
}

eng::GameObject* MakeCanvas(eng::Engine& e, const char* name, int order) {
    auto* o = e.CreateGameObject(name);
    o->AddComponent<eng::Canvas>()->sortingOrder = order;
    return o;
}

eng::GameObject* UiChild(eng::Engine& e, eng::GameObject* parent, const char* name) {
    auto* o = e.CreateGameObject(name, &parent->transform());
    o->AddComponent<eng::RectTransform>();
    return o;
}

eng::Camera* MakeCamera(eng::Engine& e, const glm::vec4& clear) {
    auto* o = e.CreateGameObject("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 0, -10});
    auto* c = o->AddComponent<eng::Camera>();
    c->backgroundColor = clear;
    return c;
}

int Count(const Image& img, int x0, int y0, int x1, int y1, bool (*pred)(std::array<uint8_t, 4>)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pred(img.At(x, y)) ? 1 : 0;
    return n;
}

void ExpectColor(const Image& img, int x, int y, int r, int g, int b, int tolerance) {
    const auto p = img.At(x, y);
    EXPECT_NEAR(p[0], r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tolerance) << "at " << x << "," << y;
}

class RenderGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        std::string why;
        window = testsupport::OffscreenWindow(kWidth, kHeight, &why);
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
        int w = 0, h = 0;
        window->DrawableSize(w, h);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }

    Image Draw() {
        window->Render(engine);
        return eng::render::ReadFramebuffer(kWidth, kHeight);
    }

    eng::Engine engine;
    std::unique_ptr<eng::render::GlWindow> window;
};

// The known scene: the gradient behind, a lit box in front, a title text on top. It goes
// through the windowed run and its screenshot file, as `zindle --screenshot` does.
TEST(RenderScreenshot, GradientBackgroundMeshInFrontAndTextOnTop) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    {
        std::string why;
        eng::render::WindowOptions probe;
        probe.width = 16;
        probe.height = 16;
        if (!eng::render::GlWindow::Create(probe, &why)) GTEST_SKIP() << "no GL context can be created here: " << why;
    }
    eng::Engine engine;
    MakeCamera(engine, {1, 0, 1, 1});  // magenta: must be hidden by the background
    auto* background = UiChild(engine, MakeCanvas(engine, "Background", -10), "Gradient");
    background->GetComponent<eng::RectTransform>()->Stretch();
    background->AddComponent<eng::UiRawImage>()->texture = Gradient({1, 0, 0, 1}, {0, 0, 1, 1});

    auto* box = engine.CreateGameObject("Box");
    box->AddComponent<eng::MeshRenderer>(eng::MakeBoxMesh({2, 2, 2}),
                                         std::make_shared<eng::Material>("Green", glm::vec4(0, 1, 0, 1)));
    box->transform().SetEulerAngles({15, 30, 0});

    auto* title = UiChild(engine, MakeCanvas(engine, "Hud", 0), "Title");
    title->GetComponent<eng::RectTransform>()->Place({0.5f, 1.0f}, {0, -150}, {1000, 300});
    auto* text = title->AddComponent<eng::UiText>();
    text->text = "ZINDLE";
    text->fontSize = 160;
    text->bold = true;

    const auto file = std::filesystem::temp_directory_path() / ("zindle-render-" + std::to_string(getpid()) + ".png");
    eng::render::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    o.screenshotPath = file;
    o.screenshotAfterSeconds = 0.05;
    ASSERT_EQ(eng::render::RunWindowed(engine, o), 0);
    const Image img = eng::render::LoadPng(file);
    if (!std::getenv("ZINDLE_KEEP_SCREENSHOT")) std::filesystem::remove(file);
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    EXPECT_GE(engine.time().frameCount(), 2) << "the screenshot waits for play time";

    // Gradient: red at the bottom, blue at the top, the half blend in the middle.
    ExpectColor(img, 10, kHeight - 1, 255, 0, 0, 2);
    ExpectColor(img, 10, 0, 0, 0, 255, 2);
    ExpectColor(img, 10, kHeight / 2, 128, 0, 128, 6);
    // The box covers the centre, lit green over the background.
    const auto centre = img.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[1], 90);
    EXPECT_LT(centre[0], 40);
    EXPECT_LT(centre[2], 40);
    // Nothing of the magenta clear colour shows anywhere.
    EXPECT_EQ(Count(img, 0, 0, kWidth, kHeight,
                    [](std::array<uint8_t, 4> p) { return p[0] > 200 && p[2] > 200 && p[1] < 60; }),
              0);
    // The title: white pixels in its band near the top, and none below it.
    auto white = [](std::array<uint8_t, 4> p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const int top = 150 / 4, bottom = (150 + 300) / 4;  // the text box, in pixels at this scale
    EXPECT_GT(Count(img, 0, top, kWidth, bottom, white), 150);
    EXPECT_EQ(Count(img, 0, 0, kWidth, top, white), 0);
    EXPECT_EQ(Count(img, 0, bottom, kWidth, kHeight, white), 0);
}

TEST_F(RenderGl, PropertyBlockColourAndOrthographicSwitch) {
    MakeCamera(engine, {0, 0, 0, 1});
    auto* cam = eng::Camera::Main(engine);
    auto material = std::make_shared<eng::Material>("Red", glm::vec4(1, 0, 0, 1), true);  // unlit: exact colours
    auto* near = engine.CreateGameObject("near");
    near->transform().SetPosition({-1.2f, 0, 0});
    auto* nearR = near->AddComponent<eng::MeshRenderer>(eng::MakeBoxMesh({1, 1, 1}), material);
    auto* far = engine.CreateGameObject("far");
    far->transform().SetPosition({1.2f, 0, 20});
    far->AddComponent<eng::MeshRenderer>(eng::MakeBoxMesh({1, 1, 1}), material);

    auto red = [](std::array<uint8_t, 4> p) { return p[0] > 200 && p[1] < 30 && p[2] < 30; };
    auto blue = [](std::array<uint8_t, 4> p) { return p[2] > 200 && p[0] < 30 && p[1] < 30; };
    // Perspective: the far box (30 units away) looks much smaller than the near one (10).
    Image img = Draw();
    const int nearPx = Count(img, 0, 0, kWidth / 2, kHeight, red);
    const int farPx = Count(img, kWidth / 2, 0, kWidth, kHeight, red);
    EXPECT_GT(nearPx, 4 * farPx);
    EXPECT_GT(farPx, 0);

    // The "_Color" block tints one renderer only.
    eng::MaterialPropertyBlock block;
    block.SetColor("_Color", {0, 0, 1, 1});
    nearR->SetPropertyBlock(block);
    img = Draw();
    EXPECT_EQ(Count(img, 0, 0, kWidth / 2, kHeight, red), 0);
    EXPECT_NEAR(Count(img, 0, 0, kWidth / 2, kHeight, blue), nearPx, nearPx / 20 + 2);
    EXPECT_GT(Count(img, kWidth / 2, 0, kWidth, kHeight, red), 0);

    // Orthographic: both boxes show at the same size.
    cam->orthographic = true;
    cam->orthographicSize = 3.0f;
    img = Draw();
    const int orthoNear = Count(img, 0, 0, kWidth / 2, kHeight, blue);
    const int orthoFar = Count(img, kWidth / 2, 0, kWidth, kHeight, red);
    EXPECT_GT(orthoNear, 100);
    EXPECT_NEAR(orthoNear, orthoFar, orthoNear / 10 + 2);

    // A disabled renderer and an inactive object are not drawn.
    nearR->SetEnabled(false);
    far->SetActive(false);
    img = Draw();
    EXPECT_EQ(Count(img, 0, 0, kWidth, kHeight, [](std::array<uint8_t, 4> p) { return p[0] > 30 || p[2] > 30; }), 0);
}

TEST_F(RenderGl, ImageFillsClipTheSprite) {
    MakeCamera(engine, {0, 0, 0, 1});
    auto* canvas = MakeCanvas(engine, "Ui", 0);
    // Two white squares of 400 x 400 reference units (100 x 100 pixels).
    auto* bar = UiChild(engine, canvas, "bar");
    bar->GetComponent<eng::RectTransform>()->Place({0.5f, 0.5f}, {0, 400}, {400, 400});
    auto* barImage = bar->AddComponent<eng::UiImage>();
    barImage->fillMethod = eng::FillMethod::Horizontal;
    barImage->SetFillAmount(0.25f);
    auto* ring = UiChild(engine, canvas, "ring");
    ring->GetComponent<eng::RectTransform>()->Place({0.5f, 0.5f}, {0, -400}, {400, 400});
    auto* ringImage = ring->AddComponent<eng::UiImage>();
    ringImage->fillMethod = eng::FillMethod::Radial360;
    ringImage->fillOrigin = 2;  // from the top, clockwise
    ringImage->SetFillAmount(0.25f);

    auto lit = [](std::array<uint8_t, 4> p) { return p[0] > 200; };
    // Image pixel rows: the bar spans y 90..190, the radial square y 290..390; x 85..185.
    Image img = Draw();
    EXPECT_NEAR(Count(img, 85, 90, 185, 190, lit), 25 * 100, 150);  // the left quarter
    EXPECT_EQ(Count(img, 115, 90, 185, 190, lit), 0);
    // A quarter turn clockwise from the top fills the upper-right quadrant only.
    EXPECT_NEAR(Count(img, 135, 290, 185, 340, lit), 50 * 50, 120);
    EXPECT_EQ(Count(img, 85, 290, 133, 390, lit), 0);
    EXPECT_EQ(Count(img, 137, 342, 185, 390, lit), 0);

    ringImage->SetFillAmount(0.75f);  // three quadrants: all but the upper-left
    barImage->fillOrigin = 1;         // grows from the right
    img = Draw();
    EXPECT_EQ(Count(img, 85, 90, 155, 190, lit), 0);
    EXPECT_NEAR(Count(img, 160, 90, 185, 190, lit), 25 * 100, 150);
    EXPECT_EQ(Count(img, 85, 290, 133, 338, lit), 0);
    EXPECT_NEAR(Count(img, 85, 342, 133, 390, lit), 48 * 48, 120);
}

TEST_F(RenderGl, IconsDrawInTheirOwnColours) {
    MakeCamera(engine, {0, 0, 0, 1});
    auto* canvas = MakeCanvas(engine, "Ui", 0);
    const char* names[] = {"coin", "cash", "star", "wheel"};
    for (int i = 0; i < 4; ++i) {
        auto* o = UiChild(engine, canvas, names[i]);
        o->GetComponent<eng::RectTransform>()->Place({0.5f, 0.5f}, {0, 600 - 400 * i}, {300, 300});
        o->AddComponent<eng::UiImage>()->sprite = names[i];
    }
    const Image img = Draw();
    auto at = [&](int i) { return img.At(kWidth / 2, kHeight / 2 - (600 - 400 * i) / 4); };
    // Centres (the middle of the wheel is its hub; sample a slot instead).
    const auto coin = at(0);
    EXPECT_GT(coin[0], 180);
    EXPECT_GT(coin[1], 110);
    EXPECT_LT(coin[2], 80);  // gold
    const auto cash = img.At(kWidth / 2 - 25, kHeight / 2 - 200 / 4);
    EXPECT_GT(cash[1], cash[0] + 40);
    EXPECT_GT(cash[1], cash[2] + 40);  // green
    const auto star = at(2);
    EXPECT_GT(star[0], 200);
    EXPECT_GT(star[1], 160);
    EXPECT_LT(star[2], 120);  // yellow
    // A point of the star is drawn; the gap between two points is not.
    EXPECT_GT(img.At(135, 290 - 30)[0], 150);
    EXPECT_LT(img.At(153, 266)[0], 30);
    // The wheel's top slot and the one 72 degrees clockwise of it differ in colour.
    const auto slot0 = img.At(135, 390 - 25);
    const auto slot1 = img.At(159, 382);
    EXPECT_NE(slot0, slot1);
    EXPECT_GT(slot0[0] + slot0[1] + slot0[2], 200);
    EXPECT_GT(slot1[0] + slot1[1] + slot1[2], 200);
}

TEST_F(RenderGl, FadeAndShakeAffectTheFrame) {
    MakeCamera(engine, {1, 1, 1, 1});
    auto* box = engine.CreateGameObject("box");
    box->AddComponent<eng::MeshRenderer>(eng::MakeBoxMesh({1, 1, 1}),
                                         std::make_shared<eng::Material>("Black", glm::vec4(0, 0, 0, 1), true));
    auto dark = [](std::array<uint8_t, 4> p) { return p[0] < 30; };
    const Image still = Draw();
    const int stillCount = Count(still, 0, 0, kWidth, kHeight, dark);
    EXPECT_GT(stillCount, 100);
    auto differs = [&](const Image& a, const Image& b) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (dark(a.At(x, y)) != dark(b.At(x, y))) return true;
        return false;
    };

    // A vibration shakes the camera for its length: the box moves on screen, then settles.
    auto& vibration = engine.Get<eng::Vibration>();
    vibration.amplitude = 0.5f;
    vibration.Vibrate(400);
    engine.Frame(0.05f);
    ASSERT_TRUE(vibration.shaking());
    EXPECT_TRUE(differs(still, Draw())) << "the shake must move the view";
    engine.Frame(0.3f);
    engine.Frame(0.3f);
    ASSERT_FALSE(vibration.shaking());
    EXPECT_FALSE(differs(still, Draw())) << "the shake ends";

    // A scene load with a fade darkens the whole frame on the way out.
    engine.scenes().Register("Next", [](eng::Engine&) {});
    engine.scenes().LoadScene("Next", 1.0f);
    engine.Frame(0.25f);
    engine.Frame(0.25f);
    const float alpha = engine.scenes().fadeAlpha();
    ASSERT_GT(alpha, 0.2f);
    const Image faded = Draw();
    ExpectColor(faded, 5, 5, static_cast<int>(255 * (1 - alpha)), static_cast<int>(255 * (1 - alpha)),
                static_cast<int>(255 * (1 - alpha)), 4);
}

}  // namespace
