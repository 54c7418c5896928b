/*
 * Launches the app's start scene without a display and checks what start-up sends to the Java
 * side, and how the day check, the play time and the dialog entries behave afterwards. Each Launch
 * resets the process, builds an engine on a chosen device clock and installs the Java side before
 * it loads the scene, so the start-up calls are already logged when the constructor returns. The
 * tests read them back as JSON. Launches given the same data directory share a store, which lets
 * one test play two days in a row.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>

#include "app/GameMain.h"
#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/standins/JavaSide.h"
#include "harness/ProcessState.h"
#include "scenes/StartScene.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace {

// One launch of the app in this process, on a shared store.
class Launch {
public:
    explicit Launch(eng::DateTime clock, const std::filesystem::path& dataDir = {}) {
        // Statics such as GameMain::s_StartupRuns outlive an engine; without the reset their
        // counts would carry over from one launch to the next.
        ResetProcessStateForTests();
        eng::EngineOptions o;
        o.clockStart = clock;
        o.dataDir = dataDir;
        engine = std::make_unique<eng::Engine>(o);
        eng::JavaSide::Install(*engine);
        RegisterStartScene(*engine);
        engine->scenes().LoadSceneNow(kStartSceneName);
    }
    // The Java calls made so far: (class, method, args).
    std::vector<nlohmann::json> Calls() {
        std::vector<nlohmann::json> out;
        auto* java = engine->Get<eng::JavaBridge>().inProcess();
        for (const auto& line : java->callLog().recent()) {
            auto j = nlohmann::json::parse(line);
            if (j.contains("method")) out.push_back(j);
        }
        return out;
    }
    std::vector<std::string> Methods() {
        std::vector<std::string> m;
        for (const auto& c : Calls()) m.push_back(c["method"].get<std::string>());
        return m;
    }
    std::vector<nlohmann::json> Stats103(const std::string& op) {
        std::vector<nlohmann::json> out;
        // The operation code is the second argument of the call; the tests read the value sent
        // with it from the third.
        for (const auto& c : Calls())
            if (c["method"] == "upload103Statistics" && c["args"][1] == op) out.push_back(c["args"]);
        return out;
    }
    std::unique_ptr<eng::Engine> engine;
};

TEST(GameMainTest, StartUpCallsRunInTheFixedOrder) {
    Launch l({2026, 3, 1, 9, 0, 0, 0});
    const auto methods = l.Methods();
    ASSERT_FALSE(methods.empty());
    auto pos = [&](const std::string& m) { return std::find(methods.begin(), methods.end(), m) - methods.begin(); };
    EXPECT_LT(pos("upload19Statistics"), pos("getUserType"));
    EXPECT_LT(pos("getUserType"), pos("upload103Statistics"));
    EXPECT_LT(pos("upload103Statistics"), pos("SetFunction"));
    const auto enter = l.Stats103("zindle_enter");
    ASSERT_EQ(enter.size(), 1u);
    const auto cash = l.Stats103("zindle_cash");
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(cash[0][2], "1");
    EXPECT_EQ(GameMain::s_StartupRuns, 1);
    // First launch: login day 1, no next-day attribution.
    for (const auto& c : l.Calls()) {
        EXPECT_NE(c["method"], "afStaitistic");
    }
}

TEST(GameMainTest, SecondLaunchOnTheNextDaySendsTheNextDayEventOnce) {
    // The process id keeps test runs going on at the same time out of each other's store.
    const auto dir = std::filesystem::temp_directory_path() / ("zindle-gm-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner scope ends the first launch, and with it its engine, before the second opens
        // the same directory.
        Launch first({2026, 3, 1, 20, 0, 0, 0}, dir);
        first.engine->RunHeadless(1);
    }
    // Only twelve hours after the first launch: the next day is decided by the calendar date, not
    // by 24 hours having passed.
    Launch second({2026, 3, 2, 8, 0, 0, 0}, dir);
    const auto calls = second.Calls();
    size_t nextDay = 0, setFunction = 0, next = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i]["method"] == "setFunction") setFunction = i;
        if (calls[i]["method"] == "afStaitistic" && calls[i]["args"][2] == "zindle_next_day") {
            ++nextDay;
            next = i;
        }
        if (calls[i]["method"] == "upload19Statistics") {
            EXPECT_EQ(calls[i]["args"][0], false);
        }
    }
    EXPECT_EQ(nextDay, 1u);
    EXPECT_GT(next, setFunction);
    second.engine.reset();
    std::filesystem::remove_all(dir);
}

TEST(GameMainTest, ASecondGameMainStartsNothing) {
    Launch l({2026, 3, 1, 9, 0, 0, 0});
    // The reload may add calls of its own, so the total is only required not to shrink; the
    // start-up count and the single enter row prove that nothing started twice.
    const size_t calls = l.Calls().size();
    l.engine->scenes().LoadSceneNow(kStartSceneName);  // the start scene again
    l.engine->Frame(1.0f / 60);
    EXPECT_EQ(GameMain::s_StartupRuns, 1);
    size_t enters = l.Stats103("zindle_enter").size();
    EXPECT_EQ(enters, 1u);
    EXPECT_GE(l.Calls().size(), calls);
    EXPECT_NE(GameMain::s_Instance.Get(), nullptr);
}

TEST(GameMainTest, DayCheckRepeatsEverySixtySeconds) {
    Launch l({2026, 3, 1, 23, 59, 30, 0});
    EXPECT_EQ(PropCtrl::s_LoginDays, 1);
    // The clock now reads 00:00:29 of the next day, but the next check is due 60 s after start-up.
    // The two further seconds pass that point and the day counts.
    l.engine->RunHeadless(59);
    EXPECT_EQ(PropCtrl::s_LoginDays, 1);  // midnight passed, but no check yet
    l.engine->RunHeadless(2);
    EXPECT_EQ(PropCtrl::s_LoginDays, 2);
}

TEST(GameMainTest, PlayTimeCounterMeasuresForegroundSeconds) {
    Launch l({2026, 3, 1, 9, 0, 0, 0});
    EXPECT_EQ(GameMain::GetGameSecond(), 0);
    l.engine->SetFocus(false);
    l.engine->SetFocus(true);  // gaining focus resets the counter
    l.engine->RunHeadless(90.7);
    // Part seconds are dropped: 90.7 s gives 90.
    EXPECT_EQ(GameMain::GetGameSecond(), 90);
}

TEST(GameMainTest, EnteringThroughTheDialogCountsEachTime) {
    Launch l({2026, 3, 1, 9, 0, 0, 0});
    GameMain* g = GameMain::s_Instance.Get();
    ASSERT_NE(g, nullptr);
    g->OnEnterGameByRecommenDialog();
    g->OnEnterGameByRecommenDialog();
    const auto push = l.Stats103("zindle_push");
    ASSERT_EQ(push.size(), 2u);
    // Each row carries the running total, which is kept in the store.
    EXPECT_EQ(push[0][2], "1");
    EXPECT_EQ(push[1][2], "2");
    EXPECT_EQ(l.engine->store().GetInt("game_recommand"), 2);
}

TEST(GameMainTest, CashScreensNeedAReadySdk) {
    Launch l({2026, 3, 1, 9, 0, 0, 0});
    GameMain* g = GameMain::s_Instance.Get();
    g->OnShowKestro2();  // the cash SDK becomes ready only a little after init
    EXPECT_TRUE(l.Stats103("quill_cashout").empty());
    l.engine->RunHeadless(3);
    g->OnShowKestro2();
    // One row, not two: the call made before the SDK was ready was dropped, not kept for later.
    EXPECT_EQ(l.Stats103("quill_cashout").size(), 1u);
}

}  // namespace
