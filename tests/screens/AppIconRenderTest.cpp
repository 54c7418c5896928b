// The application icons are the game's own art: the ball in fire mode over the tower, as
// the game draws it, without the HUD, at 256 and 512 pixels square. Set ZINDLE_ICON_DIR to
// keep them (packaging/icons/ is made this way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "harness/ProcessState.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/scene/Camera.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "screens/MainMenu.h"
#include "support/OffscreenWindow.h"

namespace {

// Pixels of the ball's pink-red or the fire's yellow-orange: the icon shows them.
bool Warm(const std::array<uint8_t, 4>& p) { return p[0] > 200 && p[2] < 140; }

TEST(AppIcon, IsTheBallInFireOverTheTower) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (const int size : {256, 512}) {
        SCOPED_TRACE(size);
        std::string why;
        auto window = testsupport::OffscreenWindow(size, size, &why);
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
        ResetProcessStateForTests();
        eng::EngineOptions o;
        o.headless = false;
        o.seed = 1;
        auto engine = std::make_unique<eng::Engine>(o);
        eng::JavaSide::Install(*engine, {});
        eng::SimulatedAdNetwork::Install(*engine, {});
        engine->store().SetInt(MainMenu::KeyFirstReward, 1);
        engine->store().SetInt("comentgrade", 5);
        RegisterStartScene(*engine);
        RegisterGameScene(*engine);
        engine->scenes().LoadSceneNow(kStartSceneName);
        const auto run = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine->Frame(1.0f / 60.0f);
        };
        run(3.0);
        ASSERT_NE(GameController::instance.Get(), nullptr);
        PlayerController* ball = PlayerController::instance.Get();
        ball->comboStartColums = 0;
        ball->comboTimePerDestruct = 1.0f;
        engine->FindIncludingInactive("StartButton")->GetComponent<eng::UiButton>()->Click();
        run(0.5);
        ball->MouseDown();
        for (int i = 0; i < 120 && !ball->isComboReached; ++i) run(1.0 / 60);
        ball->MouseUp();
        run(0.25);
        ASSERT_TRUE(ball->isComboReached);
        // The world only (no HUD, menu or banner), closer in on the ball.
        engine->FindIncludingInactive("HUD")->SetActive(false);
        eng::Camera* camera = eng::Camera::Main(*engine);
        camera->fieldOfView = 30.0f;
        camera->transform().SetPosition(camera->transform().position() + glm::vec3(0.0f, 0.45f, 0.0f));
        window->Render(*engine);
        const eng::render::Image icon = eng::render::ReadFramebuffer(size, size);
        int warm = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) warm += Warm(icon.At(x, y)) ? 1 : 0;
        EXPECT_GT(warm, size * size / 50) << "the ball and its fire show";
        if (const char* dir = std::getenv("ZINDLE_ICON_DIR")) {
            const auto file = std::filesystem::path(dir) / ("zindle-" + std::to_string(size) + ".png");
            ASSERT_TRUE(eng::render::SavePng(file, icon, &why)) << why;
        }
        engine.reset();
        ResetProcessStateForTests();
    }
}

}  // namespace
