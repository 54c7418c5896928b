#pragma once
// Shared pieces of the menu and daily-economy tests: a fresh headless engine per test with
// the process-wide state reset, a recording Java side for the cash SDK, the statistics and
// the utility class (the test decides readiness, balances and when answers arrive), a
// reward table of known shape, and a small game scene holding what the screens reach: the
// game flow (for the level index and the panels it opens), the HUD with the daily screen
// and the rating request, and the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdCtrl.h"
#include "economy/PropCtrl.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "gameplay/MoveCtrl.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "economy/DataMgr.h"
#include "screens/RewardDailyCtrl.h"
#include "scenes/RewardLayouts.h"
#include "screens/SuperMoneyTips.h"
#include "screens/MainMenu.h"
#include "scenes/MenuLayouts.h"
#include "widgets/MessageBox.h"
#include "screens/RatingPanel.h"
#include "screens/UIController.h"
#include "services/CompanySDKInterfaces.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace menutest {

inline constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
inline constexpr const char* kStatistics = "com.orbo.companysdk.statistic.OrboStatisticsManager";
inline constexpr const char* kUtil = "com.orbo.util.Util";

// One protocol-103 record, in the game's field order.
struct Stat {
    std::string op, object, entrance, tab;
    bool operator==(const Stat&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Stat& s) {
    return os << "{" << s.op << "," << s.object << ",entrance=" << s.entrance << ",tab=" << s.tab << "}";
}

// The Java side the screens reach. Answers of the cash SDK are never sent by itself: the
// test delivers them with Answer*().
class FakeJava {
public:
    explicit FakeJava(eng::Engine& e) : backend_(*e.Get<eng::JavaBridge>().inProcess()) {
        const std::string S = "Ljava/lang/String;";
        auto str = [](std::span<const eng::JavaValue> a, size_t i) {
            return std::get<eng::JavaString>(a[i]).value_or("<null>");
        };
        auto none = [](std::span<const eng::JavaValue>) { return eng::JavaValue{}; };
        backend_.Register(kStatistics, "upload103Statistics", "(I" + S + S + S + S + ")V",
                          [this, str](std::span<const eng::JavaValue> a) {
                              // Java order: funID, op, object, tabId, entrance.
                              stats.push_back({str(a, 1), str(a, 2), str(a, 4), str(a, 3)});
                              return eng::JavaValue{};
                          });
        backend_.Register(kStatistics, "upload105Statistics", "(I" + S + S + S + S + S + S + ")V", none);
        backend_.Register(kKestro, "isSDKReady", "()Z", [this](auto) { return eng::JavaValue(ready); });
        backend_.Register(kKestro, "openCashOut", "()V", [this](auto) {
            ++cashOutOpened;
            return eng::JavaValue{};
        });
        backend_.Register(kKestro, "openDetail", "()V", [this](auto) {
            ++detailOpened;
            return eng::JavaValue{};
        });
        backend_.Register(kKestro, "UpdateUserInfo", "(" + S + S + ")V", [this](auto) {
            ++userInfoRequests;
            return eng::JavaValue{};
        });
        backend_.Register(kKestro, "updateCurrencyInfo", "(" + S + S + ")V", none);
        backend_.Register(kKestro, "launchEvent", "(I" + S + S + ")V", [this](std::span<const eng::JavaValue> a) {
            launches.push_back(std::get<int32_t>(a[0]));
            return eng::JavaValue{};
        });
        backend_.Register(kKestro, "GetCash", "()" + S, [this](auto) { return eng::JavaValue(eng::JavaString(cash)); });
        backend_.Register(kKestro, "GetCoin", "()I", [this](auto) { return eng::JavaValue(coins); });
        backend_.Register(kKestro, "GetCurrencyFlag", "()" + S,
                          [this](auto) { return eng::JavaValue(eng::JavaString(symbol)); });
        backend_.Register(kKestro, "getCountry", "()" + S, [](auto) { return eng::JavaValue(eng::JavaString("US")); });
        backend_.Register(kUtil, "sendEmailWithCustomCommonInfo", "(" + S + S + S + S + S + ")V",
                          [this, str](std::span<const eng::JavaValue> a) {
                              emails.push_back({str(a, 0), str(a, 1), str(a, 2), str(a, 3), str(a, 4)});
                              return eng::JavaValue{};
                          });
    }

    std::vector<Stat> StatsOf(const std::string& op) const {
        std::vector<Stat> out;
        for (const auto& s : stats)
            if (s.op == op) out.push_back(s);
        return out;
    }

    // The SDK's answers, as its messages would deliver them.
    static void AnswerBalance(bool ok) { KestroSDK::Instance()->OnUpdateUserInfoFinish(ok ? "1" : "0"); }
    static void AnswerLaunch(const std::string& result) { KestroSDK::Instance()->OnLaunchEventFinish(result); }

    bool ready = true;
    std::string cash = "0";
    int32_t coins = 0;
    std::string symbol = "$";
    std::vector<Stat> stats;
    std::vector<int32_t> launches;
    int userInfoRequests = 0;
    int cashOutOpened = 0;
    int detailOpened = 0;
    std::vector<std::vector<std::string>> emails;

private:
    eng::InProcessJavaBackend& backend_;
};

// A reward table of known shape: level ids 1 (cash) and 2 (coins), 3 (cash); pool 2 cash
// 4-6; pool 7 coins 11-12; pools 5 and 6 hold the daily ids 13-15 and 16-18.
inline std::vector<CRewardPool> TestTable() {
    return {
        {1, 1, 1, 1, 1, 0.5f},   {2, 1, 6, 6, 2, 20},     {3, 1, 2, 2, 1, 0.3f},   {4, 2, 2, 10, 1, 0.1f},
        {5, 2, 1, 10, 1, 0.2f},  {6, 2, 1, 10, 1, 0.5f},  {7, 3, 1, 5, 1, 0.1f},   {8, 3, 1, 5, 1, 0.2f},
        {9, 4, 1, 5, 1, 0.1f},   {10, 4, 1, 5, 1, 0.2f},  {11, 7, 3, 100, 2, 50},  {12, 7, 2, 100, 2, 100},
        {13, 5, 1, 10, 1, 0.2f}, {14, 5, 1, 10, 1, 0.5f}, {15, 5, 2, 10, 2, 20},   {16, 6, 1, 10, 2, 200},
        {17, 6, 1, 10, 2, 500},  {18, 6, 2, 10, 2, 50},   {19, 2, 1, 10, 1, 1.0f}, {20, 3, 1, 5, 1, 1.0f},
        {21, 4, 1, 5, 1, 1.0f},  {22, 7, 1, 100, 2, 200}, {23, 7, 1, 100, 2, 500},
    };
}

inline void ResetProcessState() {
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
    MainMenu::ResetForTests();
    AdCtrl::ResetForTests();
    CompanySDKInterfaces::ResetForTests();
    CompanySDKInterfacesKestro::ResetForTests();
    GameController::instance.Reset();
    SuperMoneyTips::sInstance.Reset();
    MessageBox::sInstance.Reset();
    LevelController::colorPresetIdx = 0;
}

// What a test reaches of the small game scene.
struct Scene {
    eng::GameObject* root = nullptr;
    eng::Transform* canvas = nullptr;
    GameController* game = nullptr;
    UIController* hud = nullptr;
    MainMenu* menu = nullptr;
    RewardDailyCtrl* daily = nullptr;
    RatingPanel* rating = nullptr;
};

inline constexpr const char* kSceneName = "MenuTestScene";

// Builds the scene in the engine's current scene, the way the game scene orders it: the game
// flow first (its level start runs before the menu's set-up), then the HUD's panels and the menu.
inline Scene BuildScene(eng::Engine& e) {
    Scene s;
    s.root = e.CreateGameObject("Game");
    s.root->SetActive(false);
    eng::GameObject* flow = e.CreateGameObject("GameController", &s.root->transform());
    s.game = flow->AddComponent<GameController>();
    eng::GameObject* canvas = e.CreateGameObject("HUD", &s.root->transform());
    canvas->AddComponent<eng::Canvas>();
    s.canvas = &canvas->transform();
    s.menu = BuildMainMenu(e, s.canvas);
    s.daily = BuildRewardDaily(e, s.canvas);
    s.rating = BuildRatingPanel(e, s.canvas);
    s.hud = canvas->AddComponent<UIController>();
    s.hud->mainMenu = eng::MakeHandle(s.menu);
    s.hud->rewardDailyCtrl = eng::MakeHandle(s.daily);
    s.hud->ratingPanel = eng::MakeHandle(&s.rating->gameObject());
    eng::GameObject* howTo = e.CreateGameObject("HowToWin", s.canvas);
    howTo->SetActive(false);
    s.hud->howWinObj = eng::MakeHandle(howTo);
    s.game->uiController = eng::MakeHandle(s.hud);
    s.root->SetActive(true);
    return s;
}

class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        ResetProcessState();
        engine.trustedClock().SetNow(eng::DateTime{2026, 3, 10, 12, 0, 0, 0});
        PropCtrl::InitData();  // a first launch: login day 1, pools 1, 2, 5, 7
        DataMgr::s_RewardPoolList = TestTable();
        engine.scenes().Register(kSceneName, [this](eng::Engine& e) { scene = BuildScene(e); });
    }
    ~MenuTest() override { ResetProcessState(); }

    // The game scene of level index `levelIndex`, loaded and set up (one frame).
    Scene& LoadLevel(int levelIndex) {
        engine.store().SetInt(GameController::LAST_LEVEL_PREFS_NAME, levelIndex);
        engine.scenes().LoadSceneNow(kSceneName);
        Frame();
        return scene;
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }
    void Run(double seconds) {
        const auto frames = static_cast<int>(std::llround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) Frame();
    }
    // The next calendar day, 24 hours on, and the day check that notices it.
    void NextDay() {
        engine.trustedClock().SetNow(engine.trustedClock().Now().AddSeconds(86400));
        PropCtrl::CheckRefreshDay();
    }
    static bool Shown(const eng::GameObject* o) { return o && o->activeInHierarchy(); }
    template <class T>
    static bool Shown(const eng::Handle<T>& h) {
        if constexpr (std::is_same_v<T, eng::GameObject>)
            return Shown(h.Get());
        else
            return h.Get() && h.Get()->gameObject().activeInHierarchy();
    }
    static std::string TextOf(const eng::Handle<eng::UiText>& h) { return h.Get() ? h.Get()->text : "<none>"; }

    eng::Engine engine{[] {
        eng::EngineOptions o;
        o.headless = true;
        o.seed = 3;
        return o;
    }()};
    FakeJava java{engine};
    Scene scene;
};

}  // namespace menutest
