#pragma once
// A small game scene for the end-of-run screens: a canvas with the three screens as the
// game scene lays them out, the game flow's controller (no tower: the level index is an
// authoring override), a bare ball controller for revives, and the HUD that opens the
// screens. The scene is registered as the game scene, so replay and next level reload it.
// The maker's Java side is a strict fake; the reward table has three known entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdCtrl.h"
#include "economy/PropCtrl.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "economy/DataMgr.h"
#include "scenes/EndScreenLayouts.h"
#include "screens/GameOverPanel.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "widgets/MessageBox.h"
#include "screens/UIController.h"
#include "services/CompanySDKInterfaces.h"
#include "services/FakeJavaSide.h"
#include "platform/store/KeyValueStore.h"

namespace endscreens {

// Reward ids by level number with this table and the first-launch pools: level 1 -> 1
// (50 coins), levels 3, 5, 8, 10, 15, 20 -> 2 (0.5 cash), levels 13, 18 -> 3 (20 coins);
// every other level pays nothing.
inline std::vector<CRewardPool> TestTable() {
    return {{1, 1, 100, 100, 2, 50.0f}, {2, 1, 100, 100, 1, 0.5f}, {3, 1, 100, 100, 2, 20.0f}};
}

inline void ResetProcessState() {
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
    AdCtrl::ResetForTests();
    CompanySDKInterfaces::ResetForTests();
    CompanySDKInterfacesKestro::ResetForTests();
    MessageBox::sInstance.Reset();
    GameOverPanel::sNothanks = false;
}

struct Upload103 {
    std::string op, object, tab, entrance;  // in the Java order: tab id before entrance
};

class EndScreensTest : public ::testing::Test {
protected:
    EndScreensTest() {
        ResetProcessState();
        java.AddStatistics();
        java.AddBuySdk();
        java.AddKestro();
        e.trustedClock().SetNow(eng::DateTime{2026, 3, 10, 12, 0, 0, 0});
        PropCtrl::InitData();  // a first launch: login day 1, pools 1, 2, 5, 7
        DataMgr::s_RewardPoolList = TestTable();
        e.scenes().Register(GameController::GAME_SCENE_NAME, [this](eng::Engine& engine) { Build(engine); });
    }
    ~EndScreensTest() override {
        EXPECT_EQ(java.failedCalls(), 0u);
        ResetProcessState();
    }

    // Loads the scene at the level index with the score carried in and the best score.
    void LoadLevel(int32_t levelIndex, int32_t score = 0, int32_t best = 0) {
        levelIndex_ = levelIndex;
        e.store().SetInt(GameController::CURRENT_SCORE_PREFS_NAME, score);
        e.store().SetInt(GameController::BEST_SCORE_PREFS_NAME, best);
        e.scenes().LoadSceneNow(GameController::GAME_SCENE_NAME);
        Frames(1);  // the controller's level start
    }

    void Build(eng::Engine& engine) {
        eng::GameObject* canvas = engine.CreateGameObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        player = engine.CreateGameObject("Player")->AddComponent<PlayerController>();
        over = BuildGameOverPanel(engine, &canvas->transform());
        win = BuildGameWinPanel(engine, &canvas->transform());
        roll = BuildLuckyRollPanel(engine, &canvas->transform());
        eng::GameObject* boxObj = engine.CreateGameObject("MessageBox", &canvas->transform());
        auto* box = boxObj->AddComponent<MessageBox>();
        eng::GameObject* boxMain = engine.CreateGameObject("Box", &boxObj->transform());
        boxMain->SetActive(false);
        box->mainObj = eng::MakeHandle(boxMain);
        box->contentText = eng::MakeHandle(boxMain->AddComponent<eng::UiText>());

        hud = engine.CreateGameObject("HUD", &canvas->transform())->AddComponent<UIController>();
        hud->playerController = eng::MakeHandle(player);
        hud->gameOverPanel = eng::MakeHandle(&over->gameObject());
        hud->winPanel = eng::MakeHandle(&win->gameObject());
        hud->luckyRollObj = eng::MakeHandle(roll);

        eng::GameObject* gcObj = engine.CreateGameObject("GameController");
        gcObj->SetActive(false);
        game = gcObj->AddComponent<GameController>();
        game->startLevel = levelIndex_;
        game->playerController = eng::MakeHandle(player);
        game->uiController = eng::MakeHandle(hud);
        gcObj->SetActive(true);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Frame(1.0f / 60.0f);
    }
    // Frames of 1/60 s for `seconds` of simulated time.
    void Run(double seconds) { Frames(static_cast<int>(std::llround(seconds * 60.0))); }
    double Now() const { return const_cast<eng::Engine&>(e).time().time(); }

    std::vector<Upload103> Uploads(const std::string& op) const {
        std::vector<Upload103> out;
        for (const auto& c : java.CallsOf("upload103Statistics")) {
            auto str = [&](size_t i) { return std::get<eng::JavaString>(c.args[i]).value_or("<null>"); };
            if (str(1) == op) out.push_back({str(1), str(2), str(3), str(4)});
        }
        return out;
    }

    static bool Shown(const eng::Handle<eng::GameObject>& h) {
        const eng::GameObject* o = h.Get();
        return o && o->activeInHierarchy();
    }
    template <class T>
    static bool Shown(const eng::Handle<T>& h) {
        const T* c = h.Get();
        return c && c->gameObject().activeInHierarchy();
    }
    template <class T>
    static std::string Text(const eng::Handle<T>& h) {
        const T* t = h.Get();
        return t ? t->text : std::string("<none>");
    }

    eng::Engine e{fakejava::Headless()};
    fakejava::FakeJavaSide java{e};
    int32_t levelIndex_ = 0;
    // The current scene's objects (rebuilt by every load).
    GameController* game = nullptr;
    PlayerController* player = nullptr;
    UIController* hud = nullptr;
    GameOverPanel* over = nullptr;
    GameWinPanel* win = nullptr;
    LuckyRollCtrl* roll = nullptr;
};

}  // namespace endscreens
