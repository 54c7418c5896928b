#pragma once
// A fresh headless engine with the stand-in Java side, a hand-made level database and the
// real game scene built on it. Play is driven as a player drives it: taps and touches
// through the input system, one physics step per frame (frames of exactly 0.02 s).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/AdCtrl.h"
#include "economy/PropCtrl.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ProjectData.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/audio/AudioController.h"
#include "platform/audio/Vibration.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"
#include "economy/DataMgr.h"
#include "scenes/GameScene.h"
#include "harness/ProcessState.h"
#include "screens/GameOverPanel.h"
#include "screens/MainMenu.h"
#include "screens/UIController.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace gametest {

inline const std::vector<uint8_t> kNormal(12, 0);
inline const std::vector<uint8_t> kObstacle(12, 1);  // an obstacle under the ball at any turn

// A level from its rows listed top first (as the ball meets them).
inline Level MakeLevel(const std::vector<std::vector<uint8_t>>& topFirst) {
    Level l;
    l.levelName = "hand-made";
    for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) l.levelPlatformsData.emplace_back(*it);
    return l;
}

inline std::vector<std::vector<uint8_t>> Rows(int normal, int obstacle = 0, int normalAfter = 0) {
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(normal), kNormal);
    rows.insert(rows.end(), static_cast<size_t>(obstacle), kObstacle);
    rows.insert(rows.end(), static_cast<size_t>(normalAfter), kNormal);
    return rows;
}

struct Upload {
    std::string cls, method;
    nlohmann::json args;
};

class GameTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame
    static inline const glm::vec2 kTouch{540.0f, 640.0f};

    eng::Engine engine;
    LevelDatabase db;
    ProjectData tuning;

    // A windowed engine (headless false; no window is opened, the UI model is plain state)
    // gets the overlays of the stand-in services, as the program in a window does.
    static eng::EngineOptions Windowed() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card here: no driver probing
        eng::EngineOptions o;
        o.headless = false;
        return o;
    }

    explicit GameTest(eng::EngineOptions options = {}) : engine(options) {
        ResetProcessStateForTests();
        GameOverPanel::sNothanks = false;
        // The no-more-cash tip opens once per process over the menu; as if it had been seen.
        MainMenu::firstShowSuper = true;
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        LevelPlatformType t;
        t.name = "Twelve";
        t.elementsAmount = 12;
        db.levelPlatformTypes = {t};
        LevelColorPreset preset;
        preset.startColor = {0.2f, 0.6f, 1.0f, 1.0f};
        preset.endColor = {0.1f, 0.3f, 0.8f, 1.0f};
        preset.cameraStartColor = {1.0f, 0.0f, 0.0f, 1.0f};
        preset.cameraEndColor = {0.0f, 0.0f, 1.0f, 1.0f};
        db.levelColorPresets = {preset};
        PropCtrl::s_TodayRewardPoolCount.assign(23, 0);
        PropCtrl::s_LifeRewardPoolCount.assign(23, 0);
        // The player rated the game already: no rating request over the menu at levels 5, 10...
        engine.store().SetInt("comentgrade", 5);
    }
    ~GameTest() override { ResetProcessStateForTests(); }

    void AddLevel(const std::vector<std::vector<uint8_t>>& topFirst) { db.levels.push_back(MakeLevel(topFirst)); }

    // Builds the scene as a load of "Game" does and runs its first frame (the level start).
    void Load(int startLevel = -1) {
        GameSceneOptions o;
        o.database = &db;
        o.tuning = &tuning;
        o.startLevel = startLevel;
        RegisterGameScene(engine, o);
        engine.scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
        Frames(1);
    }

    GameController& game() { return *GameController::instance.Get(); }
    PlayerController& ball() { return *PlayerController::instance.Get(); }
    LevelController& tower() { return *game().levelController.Get(); }
    UIController& hud() { return *game().uiController.Get(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    // Runs frames until `done` holds (at most `limit`); the number run.
    template <class F>
    int FramesUntil(F done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            engine.Frame(kStep);
            ++n;
        }
        return n;
    }

    eng::InputSystem& input() { return engine.Get<eng::InputSystem>(); }
    // The start control, pressed as a player does (a tap on it).
    void PressStart() {
        eng::GameObject* start = engine.Find("StartButton");
        ASSERT_NE(start, nullptr);
        glm::vec2 mn, mx;
        ASSERT_TRUE(engine.Get<eng::UiSystem>().ScreenRect(*start, mn, mx));
        input().Tap((mn + mx) * 0.5f);
        Frames(1);
        ASSERT_TRUE(ball().IsGameStarted());
    }
    // Touch down / up on the touch zone; delivered at the start of the next frame.
    void TouchDown() { input().MouseDown(kTouch); }
    void TouchUp() { input().MouseUp(kTouch); }

    std::vector<Upload> Uploads(const std::string& method) {
        std::vector<Upload> out;
        for (const std::string& line : engine.Get<eng::JavaBridge>().inProcess()->callLog().recent()) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.contains("method") || j["method"] != method) continue;
            out.push_back({j["class"], j["method"], j["args"]});
        }
        return out;
    }
    // The protocol-103 operation codes sent so far, in order.
    std::vector<std::string> Ops103() {
        std::vector<std::string> ops;
        for (const Upload& u : Uploads("upload103Statistics")) ops.push_back(u.args[1]);
        return ops;
    }
    eng::KeyValueStore& store() { return engine.store(); }
    size_t JavaFailures() { return engine.Get<eng::JavaBridge>().failedCalls(); }
};

}  // namespace gametest
