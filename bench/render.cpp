// Frame time of a tower-like scene in a real GL context: 19 rings of 12 segments turning
// under a pillar, the ball, the gradient background and a HUD (score and level texts,
// progress bar, icons, a radial ring). Measured: the renderer's frame with the GPU work
// finished (glFinish), and the whole windowed frame (engine frame, render, swap).
// A figure for the notes, not a target. Runs with SDL_VIDEODRIVER=offscreen by default;
// set SDL_VIDEODRIVER=x11 under xvfb-run for the X server path.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/scene/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/Texture2D.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace {

// Builds one fixed tower scene and draws it over and over in a window whose size comes from the
// benchmark's arguments. In each frame, Tick runs the engine and then changes the HUD, and the
// window's Render draws the engine's state after that. Both benchmarks run ten such frames before
// they start timing, and carry the same frame counter on into the timed loop. They differ in what
// the clock covers: one pauses it around Tick and waits for the GPU, the other times Tick, Render
// and Swap together.
class Spin : public eng::Component {
public:
    // Each call turns the container by 1.2 degrees, which is 60 degrees a second when fixed steps
    // are 0.02 s apart. The rings are its children, so one component turns the whole tower.
    void FixedUpdate() override { transform().Rotate({0, 60.0f * 0.02f, 0}); }
};

// The two HUD pointers are kept because Tick changes those elements every frame; the rest of the
// scene is set up once.
struct TowerScene {
    eng::Engine engine;
    eng::UiText* score = nullptr;
    eng::UiImage* progress = nullptr;

    TowerScene() {
        auto* cam = engine.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 12.0f, -7.0f});
        cam->transform().SetEulerAngles({35, 0, 0});
        cam->AddComponent<eng::Camera>();

        // One mesh and two materials serve all 228 segments (19 rings of 12); only position, angle
        // and tint differ.
        auto segment = eng::MakeRingSegmentMesh(0.6f, 1.6f, -15.0f, 30.0f, 0.2f);
        auto normal = std::make_shared<eng::Material>("Normal", glm::vec4(0.9f, 0.9f, 0.9f, 1));
        auto obstacle = std::make_shared<eng::Material>("Obstacle", glm::vec4(0.1f, 0.1f, 0.12f, 1));
        auto* container = engine.CreateGameObject("Platforms");
        container->AddComponent<Spin>();
        for (int r = 0; r < 19; ++r) {
            auto* ring = engine.CreateGameObject(std::to_string(r), &container->transform());
            ring->transform().SetLocalPosition({0, r * 0.5f, 0});
            // Each ring starts 5 degrees further round than the one below, so the top one (r = 18)
            // is at 90 degrees.
            ring->transform().SetLocalEulerAngles({0, r * 5.0f, 0});
            eng::MaterialPropertyBlock tint;
            // The blend runs from red at r = 0 towards blue, but stops at 18/19, just short of the
            // second colour.
            tint.SetColor("_Color", glm::mix(glm::vec4(1, 0.4f, 0.3f, 1), glm::vec4(0.3f, 0.5f, 1, 1), r / 19.0f));
            for (int s = 0; s < 12; ++s) {
                auto* part = engine.CreateGameObject("part", &ring->transform());
                part->transform().SetLocalEulerAngles({0, s * 30.0f, 0});
                // Two segments in each ring are obstacles, six apart. r / 3 is an integer
                // division, so the pattern moves one segment every three rings: rings 0 to 2 have
                // them at s = 0 and 6, rings 3 to 5 at s = 5 and 11.
                const bool isObstacle = (s + r / 3) % 6 == 0;
                auto* mr = part->AddComponent<eng::MeshRenderer>(segment, isObstacle ? obstacle : normal);
                // Obstacles get no tint and keep their material's dark colour on every ring.
                if (!isObstacle) mr->SetPropertyBlock(tint);
            }
        }
        auto* pillar = engine.CreateGameObject("Pillar");
        // Ring heights run from 0 to 9, so 4.5 puts the pillar at their middle.
        pillar->transform().SetPosition({0, 4.5f, 0});
        pillar->transform().SetLocalScale({1, 5.5f, 1});
        pillar->AddComponent<eng::MeshRenderer>(eng::MakeCylinderMesh(0.55f, 2.0f, 24),
                                                std::make_shared<eng::Material>("Pillar", glm::vec4(1, 1, 1, 1)));
        auto* ball = engine.CreateGameObject("Ball");
        ball->transform().SetPosition({0, 9.3f, -1.1f});
        ball->AddComponent<eng::MeshRenderer>(eng::MakeSphereMesh(0.2f),
                                              std::make_shared<eng::Material>("Ball", glm::vec4(1, 0.3f, 0.4f, 1)));

        auto* bgCanvas = engine.CreateGameObject("Background");
        bgCanvas->AddComponent<eng::Canvas>()->sortingOrder = -1;
        auto* bg = engine.CreateGameObject("Gradient", &bgCanvas->transform());
        bg->AddComponent<eng::RectTransform>()->Stretch();
        auto gradient = std::make_shared<eng::Texture2D>(1, 9);
        // Nine texels need k up to and including 8: k / 8 then reaches both end colours exactly,
        // with the even mix at k = 4.
        for (int k = 0; k <= 8; ++k)
            gradient->SetPixel(0, k,
                               glm::mix(glm::vec4(0.2f, 0.3f, 0.6f, 1), glm::vec4(0.8f, 0.5f, 0.7f, 1), k / 8.0f));
        gradient->Apply();
        bg->AddComponent<eng::UiRawImage>()->texture = gradient;

        auto* hud = engine.CreateGameObject("Hud");
        hud->AddComponent<eng::Canvas>();
        // Returns the object with its rectangle already placed, so the caller only adds the text
        // or image. Offsets count from the anchor: elements anchored at y = 1 use negative y, the
        // one at y = 0 positive.
        auto add = [&](const char* name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
            auto* o = engine.CreateGameObject(name, &hud->transform());
            o->AddComponent<eng::RectTransform>()->Place(anchor, offset, size);
            return o;
        };
        score = add("Score", {0.5f, 1}, {0, -300}, {600, 160})->AddComponent<eng::UiText>();
        score->fontSize = 120;
        score->bold = true;
        auto* level = add("Level", {0.5f, 1}, {0, -120}, {800, 80})->AddComponent<eng::UiText>();
        level->text = "LEVEL 12";
        level->fontSize = 48;
        add("BarBack", {0.5f, 1}, {0, -200}, {700, 40})->AddComponent<eng::UiImage>()->sprite = "rounded";
        // Takes the same rectangle as BarBack; Tick sets how much of it is filled.
        progress = add("Bar", {0.5f, 1}, {0, -200}, {700, 40})->AddComponent<eng::UiImage>();
        progress->sprite = "rounded";
        progress->color = {1, 0.8f, 0.2f, 1};
        progress->fillMethod = eng::FillMethod::Horizontal;
        add("Cash", {0, 1}, {100, -60}, {140, 70})->AddComponent<eng::UiImage>()->sprite = "cash";
        add("Coin", {1, 1}, {-80, -60}, {70, 70})->AddComponent<eng::UiImage>()->sprite = "coin";
        auto* cashText = add("CashText", {0, 1}, {260, -60}, {200, 70})->AddComponent<eng::UiText>();
        cashText->text = "$0.35";
        auto* ring = add("Fire", {1, 0}, {-120, 160}, {160, 160})->AddComponent<eng::UiImage>();
        ring->sprite = "ring";
        ring->fillMethod = eng::FillMethod::Radial360;
        ring->SetFillAmount(0.6f);
    }

    // The caller must pass a rising frame number, since score and bar are worked out from it
    // alone. Call it before Render, so that the drawn frame has the new values.
    void Tick(int frame) {
        engine.Frame(1.0f / 60.0f);
        score->text = std::to_string(frame / 10);  // a new string now and then, as smashes do
        // Wraps every 600 frames: frame 300 gives 0.5, 599 about 0.998, and 600 starts again at 0.
        progress->SetFillAmount(static_cast<float>(frame % 600) / 600.0f);
    }
};

// Needs two benchmark arguments, width then height. On failure it marks the run as skipped and
// returns null, and the caller must return before its timed loop.
std::unique_ptr<eng::render::GlWindow> OpenWindow(benchmark::State& state, bool vsync) {
    // The last argument 0 keeps a driver already set in the environment. This has to come before
    // the window is created, as SDL picks its driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::render::WindowOptions o;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    o.vsync = vsync;
    std::string why;
    auto w = eng::render::GlWindow::Create(o, &why);
    if (!w) state.SkipWithError(("no GL context: " + why).c_str());
    return w;
}

// The renderer's work for one frame, GPU included.
void BM_RenderTowerFrame(benchmark::State& state) {
    // Declared before the window, so it is destroyed after it and the engine outlives the renderer
    // that draws it.
    TowerScene scene;
    auto window = OpenWindow(state, false);
    if (!window) return;
    int frame = 0;
    for (int i = 0; i < 10; ++i) {  // warm-up: shader compile, text textures, mesh uploads
        scene.Tick(frame++);
        window->Render(scene.engine);
        // Waits for the GPU, so no warm-up work runs on into the first timed frame.
        eng::render::gl.Finish();
    }
    // ZINDLE_BENCH_SHOT=file.png saves what is being measured.
    if (const char* shot = std::getenv("ZINDLE_BENCH_SHOT"); shot && *shot) {
        std::string why;
        eng::render::SavePng(
            shot, eng::render::ReadFramebuffer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
            &why);
    }
    for (auto _ : state) {
        state.PauseTiming();
        scene.Tick(frame++);
        state.ResumeTiming();
        window->Render(scene.engine);
        // GL calls can return before the GPU has done the work; without this wait the time would
        // mostly cover issuing commands.
        eng::render::gl.Finish();
    }
    state.counters["meshes"] = window->renderer().stats().meshesDrawn;
    state.counters["meshDraws"] = window->renderer().stats().meshDrawCalls;
    state.counters["ui"] = window->renderer().stats().uiElementsDrawn + window->renderer().stats().textsDrawn;
    state.counters["draws2D"] = static_cast<double>(window->renderer().stats().drawCalls2D);
}
// The second size has four times the pixels of the first with the same scene, so the gap between
// them shows the cost that grows with resolution.
BENCHMARK(BM_RenderTowerFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// A whole windowed frame: the engine's frame, the render and the swap (no vsync wait).
void BM_WindowedTowerFrame(benchmark::State& state) {
    TowerScene scene;
    auto window = OpenWindow(state, false);
    if (!window) return;
    int frame = 0;
    for (int i = 0; i < 10; ++i) {
        scene.Tick(frame++);
        window->Render(scene.engine);
        window->Swap();
    }
    for (auto _ : state) {
        // Timed here on purpose, unlike in the benchmark above.
        scene.Tick(frame++);
        window->Render(scene.engine);
        window->Swap();
    }
    // Waits for work still queued after the last swap, outside the timed loop, before window and
    // scene are destroyed.
    eng::render::gl.Finish();
}
BENCHMARK(BM_WindowedTowerFrame)->Args({540, 960})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
