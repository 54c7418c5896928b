// The simulated cash service behind "com.orbo.companysdk.kestrosdk.OrboKestroSDK".
#include <gtest/gtest.h>

#include <algorithm>

#include "support/FocusRecorder.h"
#include "support/JavaSideFixture.h"

namespace {

using eng::JavaClass;
using eng::JavaString;
using Cash = eng::javaside::OrboKestroSDKStandIn;

constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
// Reward 2 gives its numbers as strings to show that the reader accepts both forms. Reward 3 has a
// type that is neither 1 nor 2, and reward 4 an amount that makes currency conversion visible.
constexpr const char* kTable = R"([
  {"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 0.50},
  {"id": 2, "pool_id": "7", "day_limit": "9", "life_limit": "99", "reward_type": "2", "value": "40"},
  {"id": 3, "pool_id": 2, "day_limit": 5, "life_limit": 50, "reward_type": 3, "value": 7},
  {"id": 4, "pool_id": 2, "day_limit": 5, "life_limit": 50, "reward_type": 1, "value": 1.25}
])";

// An engine with its own assets (the reward table above) and, optionally, a data directory.
struct Rig {
    jstest::TempDir assets;
    std::unique_ptr<eng::Engine> engine;
    jstest::Receiver* receiver = nullptr;

    // Without the table the JsonFile folder is there but empty, and the service falls back to its
    // built-in catalogue.
    explicit Rig(bool withTable = true) {
        std::filesystem::create_directories(assets.path() / "JsonFile");
        if (withTable) jstest::WriteAll(assets.path() / "JsonFile" / "Reward.json", kTable);
    }
    // Each call replaces the engine and the receiver, so references from an earlier Start must not
    // be used afterwards. Accounts carry over only when the same data directory is passed again.
    eng::Engine& Start(const eng::JavaSideConfig& config = {}, const std::filesystem::path& dataDir = {},
                       uint64_t seed = 1) {
        auto o = jstest::Options(dataDir);
        o.assetsDir = assets.path();
        o.seed = seed;
        // Destroyed before the next engine is built, so that two engines never work on one data
        // directory at the same time.
        engine.reset();
        engine = std::make_unique<eng::Engine>(o);
        eng::JavaSide::Install(*engine, config);
        receiver = jstest::MakeReceiver(*engine, "KestroSDK");
        return *engine;
    }
    Cash& cash() { return engine->Get<eng::JavaSide>().cash(); }
    static void Init() {
        JavaClass(kKestro).CallStatic(
            "init", std::string("399"), std::string("391"), 489, 0, std::string("APIKEYAPIKEYAPIKEYAPIKEY1"),
            std::string("APISECRETAPISECRETAPISECRET00001"), false, false, std::string(""), std::string(""));
    }
    // Queues a request and returns; no time passes here. The answer comes once the engine has run
    // for a while.
    static void Launch(int id) {
        JavaClass(kKestro).CallStatic("launchEvent", id, std::string("KestroSDK"), std::string("OnLaunchEventFinish"));
    }
    // A null Java string becomes "<null>", so a comparison fails with a readable text and a null
    // cannot be mistaken for an empty string.
    static std::string Get(const char* method) {
        return JavaClass(kKestro).CallStatic<JavaString>(method).value_or("<null>");
    }
    void Ready() {
        Init();
        engine->RunHeadless(1.0);
    }
    std::vector<std::string> Launches() { return receiver->Args("OnLaunchEventFinish"); }
};

TEST(CashService, ReadyALittleAfterInitWithNoValuesBefore) {
    Rig rig;
    auto& e = rig.Start();
    JavaClass sdk(kKestro);
    EXPECT_FALSE(sdk.CallStatic<bool>("isSDKReady"));
    Rig::Init();
    // Readiness comes 0.5 s after init. This stops at 0.3 s, where the getters must still give -1,
    // and the second run reaches 0.6 s.
    jstest::Run(e, 0.3);
    EXPECT_FALSE(sdk.CallStatic<bool>("isSDKReady"));
    for (const char* getter :
         {"GetCash", "GetCurrencyFlag", "getCountry", "getDollarCurrencyRate", "getScale", "getLocalCurrency"})
        EXPECT_EQ(Rig::Get(getter), "-1") << getter;
    EXPECT_EQ(sdk.CallStatic<int32_t>("GetCoin"), -1);
    jstest::Run(e, 0.3);
    EXPECT_TRUE(sdk.CallStatic<bool>("isSDKReady"));
    EXPECT_EQ(Rig::Get("GetCash"), "0.00");
    EXPECT_EQ(sdk.CallStatic<int32_t>("GetCoin"), 0);
    EXPECT_EQ(Rig::Get("GetCurrencyFlag"), "$");
    EXPECT_EQ(Rig::Get("getCountry"), "US");
    EXPECT_EQ(Rig::Get("getDollarCurrencyRate"), "1");
    EXPECT_EQ(e.log().errorCount(), 0u);
}

TEST(CashService, RefreshesAnswerOneAndCallsBeforeReadinessWaitForIt) {
    Rig rig;
    auto& e = rig.Start();
    JavaClass sdk(kKestro);
    // Before init there is nothing to wait for, so the call is answered with "0". After init, but
    // before readiness, it is held back and answered later.
    sdk.CallStatic("UpdateUserInfo", std::string("KestroSDK"), std::string("OnUpdateUserInfoFinish"));
    jstest::Run(e, 1.0);
    EXPECT_EQ(rig.receiver->Args("OnUpdateUserInfoFinish"), std::vector<std::string>{"0"}) << "before init";
    Rig::Init();
    jstest::Run(e, 0.1);  // started, not ready yet (ready after 0.5 s)
    sdk.CallStatic("UpdateUserInfo", std::string("KestroSDK"), std::string("OnUpdateUserInfoFinish"));
    sdk.CallStatic("updateCurrencyInfo", std::string("KestroSDK"), std::string("OnUpdateCurrencyInfoFinish"));
    // This stops at 0.7 s after init. The held calls start counting at readiness, so their answers
    // are due at 0.5 + 0.3 = 0.8 s and only the old "0" is there yet. The next run passes that
    // point.
    jstest::Run(e, 0.6);  // ready at 0.5, answers 0.3 s later
    EXPECT_EQ(rig.receiver->Args("OnUpdateUserInfoFinish").size(), 1u);
    jstest::Run(e, 0.3);
    EXPECT_EQ(rig.receiver->Args("OnUpdateUserInfoFinish"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(rig.receiver->Args("OnUpdateCurrencyInfoFinish"), std::vector<std::string>{"1"});
}

TEST(CashService, LaunchGrantsFromTheRewardTable) {
    Rig rig;
    auto& e = rig.Start();
    rig.Ready();
    struct Case {
        int id;
        const char* answer;
    };
    // The order matters: the second launches of 1 and 24 are refused because the first ones were
    // granted.
    const Case cases[] = {
        {1, "1,4,0.50"},    // cash, US dollars at rate 1
        {2, "2,5,40"},      // coins, fields given as strings
        {3, "3,5,7"},       // any type but 1 is coins
        {24, "24,4,0.10"},  // the first gift, not in the table
        {1, "0"},           // life limit 1 reached
        {24, "0"},          // the first gift only once
        {99, "0"},          // no such reward
    };
    // All are launched before any time runs, so the limits must hold between requests that wait
    // together, and the answers must come in the order of the launches.
    for (const auto& c : cases) Rig::Launch(c.id);
    jstest::Run(e, 0.5);
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.answer);
    EXPECT_EQ(rig.Launches(), expected);
    // 0.50 from reward 1 and 0.10 from the first gift make 0.60; 40 and 7 coins make 47.
    EXPECT_EQ(Rig::Get("GetCash"), "0.60");
    EXPECT_EQ(JavaClass(kKestro).CallStatic<int32_t>("GetCoin"), 47);
    const auto& ledger = rig.cash().account().ledger;
    // Only the four granted launches leave an entry; the three refusals do not. The first gift is
    // therefore at index 3, behind rewards 1, 2 and 3.
    ASSERT_EQ(ledger.size(), 4u);
    EXPECT_EQ(ledger[3].rewardId, 24);
    EXPECT_DOUBLE_EQ(ledger[3].usd, 0.1);
    EXPECT_DOUBLE_EQ(ledger[3].cashAfter, 0.6);
    EXPECT_EQ(ledger[1].coinsAfter, 40);
}

TEST(CashService, CashIsGrantedInTheLocalCurrency) {
    Rig rig;
    eng::JavaSideConfig config;
    config.cash.country = "br";
    config.cash.currencySymbol = "R$";
    // Rewards are listed in US dollars and paid in local money: 1.25 x 5.2 = 6.50. Both the answer
    // and the balance carry the converted amount.
    config.cash.dollarRate = 5.2;
    config.cash.localCurrency = 5.2;
    auto& e = rig.Start(config);
    rig.Ready();
    Rig::Launch(4);
    jstest::Run(e, 0.5);
    EXPECT_EQ(rig.Launches(), std::vector<std::string>{"4,4,6.50"});
    EXPECT_EQ(Rig::Get("GetCash"), "6.50");
    EXPECT_EQ(Rig::Get("getCountry"), "br");  // as the service has it; the client upper-cases
    EXPECT_EQ(Rig::Get("GetCurrencyFlag"), "R$");
    EXPECT_EQ(Rig::Get("getDollarCurrencyRate"), "5.2");
    EXPECT_EQ(Rig::Get("getLocalCurrency"), "5.2");
}

TEST(CashService, WithoutTheTableItsOwnCatalogueServes) {
    Rig rig(/*withTable=*/false);
    auto& e = rig.Start();
    rig.Ready();
    Rig::Launch(1);
    Rig::Launch(24);
    Rig::Launch(23);
    jstest::Run(e, 0.5);
    auto got = rig.Launches();
    ASSERT_EQ(got.size(), 3u);
    // Only the id and the kind are checked for rewards 1 and 23, so the catalogue's amounts may
    // change. The first gift has a fixed amount and is compared in full.
    EXPECT_EQ(got[0].rfind("1,4,", 0), 0u) << got[0];
    EXPECT_EQ(got[1], "24,4,0.10");
    EXPECT_EQ(got[2].rfind("23,5,", 0), 0u) << got[2];
}

TEST(CashService, TheAccountSurvivesARestartInItsOwnDatabase) {
    // Declared before the rig and so destroyed after it: the directory is still there when the
    // last engine closes its database.
    jstest::TempDir data;
    Rig rig;
    {
        auto& e = rig.Start({}, data.path());
        rig.Ready();
        Rig::Launch(1);
        Rig::Launch(2);
        Rig::Launch(24);
        jstest::Run(e, 0.5);
        ASSERT_EQ(rig.Launches().size(), 3u);
    }
    {
        auto& e = rig.Start({}, data.path());
        // The ledger is already loaded before init; readiness only governs what the SDK's getters
        // give out.
        EXPECT_EQ(rig.cash().account().ledger.size(), 3u);
        rig.Ready();
        EXPECT_EQ(Rig::Get("GetCash"), "0.60");
        EXPECT_EQ(JavaClass(kKestro).CallStatic<int32_t>("GetCoin"), 40);
        Rig::Launch(24);  // still given once per install
        Rig::Launch(2);
        jstest::Run(e, 0.5);
        // Just the two answers of this run, as the restart made a new receiver. The refusal of 24
        // comes from the stored ledger, since the new engine has not granted it.
        EXPECT_EQ(rig.Launches(), (std::vector<std::string>{"0", "2,5,40"}));
        EXPECT_EQ(rig.cash().account().grants, 4);
    }
    // The books are the database; no JSON state is written any more.
    EXPECT_TRUE(std::filesystem::exists(data.path() / "kestro-cash.db"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "kestro-cash.json"));
}

TEST(CashService, FailuresAndSilenceAreConfigurable) {
    Rig rig;
    eng::JavaSideConfig failing;
    // A rate of 1 makes every request fail, so the outcome does not depend on the seed.
    failing.cash.failureRate = 1.0;
    auto& e = rig.Start(failing);
    rig.Ready();
    Rig::Launch(1);
    JavaClass(kKestro).CallStatic("UpdateUserInfo", std::string("KestroSDK"), std::string("OnUpdateUserInfoFinish"));
    jstest::Run(e, 0.5);
    EXPECT_EQ(rig.Launches(), std::vector<std::string>{"0"});
    EXPECT_EQ(rig.receiver->Args("OnUpdateUserInfoFinish"), std::vector<std::string>{"0"});
    EXPECT_TRUE(rig.cash().account().ledger.empty()) << "a failed grant grants nothing";

    eng::JavaSideConfig silent;
    silent.cash.silent = true;
    auto& e2 = rig.Start(silent);
    rig.Ready();
    Rig::Launch(1);
    // Far longer than the usual delay of a fraction of a second, so an answer that was merely late
    // would be seen.
    jstest::Run(e2, 30.0);
    EXPECT_TRUE(rig.receiver->got.empty());
    EXPECT_TRUE(rig.cash().account().ledger.empty());
}

TEST(CashService, PartialFailuresFollowTheSeed) {
    auto run = [](uint64_t seed) {
        Rig rig;
        eng::JavaSideConfig config;
        config.cash.failureRate = 0.5;
        // With the life limits off, a "0" among the answers stands for a simulated failure and not
        // for a used-up reward.
        config.cash.enforceLifeLimits = false;
        auto& e = rig.Start(config, {}, seed);
        rig.Ready();
        for (int i = 0; i < 24; ++i) Rig::Launch(2);
        jstest::Run(e, 0.5);
        return rig.Launches();
    };
    const auto a = run(7);
    // The same seed must give the same answers in the same places, not just the same number of
    // failures.
    EXPECT_EQ(a, run(7));
    const auto failures = std::count(a.begin(), a.end(), "0");
    // At a rate of one half, 24 launches average 12 failures. The wide band of 4 to 20 only shows
    // that some fail and some succeed; with a fixed seed the count does not vary between runs.
    EXPECT_GT(failures, 3);
    EXPECT_LT(failures, 21);
}

TEST(CashService, ScreensOpenWhenReadyAndTheGiftCardTellsItsExit) {
    Rig rig;
    auto& e = rig.Start();
    JavaClass sdk(kKestro);
    sdk.CallStatic("openCashOut");
    // openCashOut returns nothing, so the screen's state is the only sign that the call was turned
    // away. showSlot reports it by returning false.
    EXPECT_FALSE(rig.cash().IsScreenOpen(Cash::Screen::CashOut)) << "not ready";
    EXPECT_FALSE(sdk.CallStatic<bool>("showSlot", 1));
    rig.Ready();
    sdk.CallStatic("openCashOut");
    sdk.CallStatic("openDetail");
    EXPECT_TRUE(sdk.CallStatic<bool>("showSlot", 1));
    sdk.CallStatic("openGiftCard");
    for (auto s : {Cash::Screen::CashOut, Cash::Screen::Detail, Cash::Screen::Slot, Cash::Screen::GiftCard})
        EXPECT_TRUE(rig.cash().IsScreenOpen(s)) << Cash::ScreenName(s);
    EXPECT_TRUE(e.log().Contains("cash-out screen open (headless)"));
    rig.cash().CloseScreen(Cash::Screen::Slot);
    EXPECT_FALSE(rig.cash().IsScreenOpen(Cash::Screen::Slot));
    // Notices are delivered on a frame. Without this one, the check for silence after closing the
    // slot screen would pass even if a notice were on its way.
    e.Frame(1.0f / 60);
    EXPECT_TRUE(rig.receiver->got.empty());
    rig.cash().CloseScreen(Cash::Screen::GiftCard);
    e.Frame(1.0f / 60);
    EXPECT_EQ(rig.receiver->Args("OnReceiveKestroNotification"),
              std::vector<std::string>{"CSGiftExitNotificationName"});
}

}  // namespace

// Cash-out, detail and slot are screens of their own: the game loses the focus while one
// is up. Headless, each closes by itself after a while; the gift card holds no focus.
namespace {

TEST(CashScreenFocus, TheFocusTakingScreensHoldTheFocusUntilTheyClose) {
    Rig rig;
    eng::Engine& e = rig.Start();
    // Attached before any screen opens, so that it records each focus change in order and not only
    // the final state.
    auto* focus = testsupport::MakeFocusRecorder(e);
    rig.Ready();
    const JavaClass sdk(kKestro);
    sdk.CallStatic("openGiftCard");
    e.RunHeadless(1);
    EXPECT_TRUE(focus->changes.empty()) << "the gift card takes no focus";

    sdk.CallStatic("openCashOut");
    e.Frame(1.0f / 60);
    EXPECT_FALSE(e.focused());
    sdk.CallStatic("openDetail");
    e.RunHeadless(2);
    // The cash-out screen took the focus first, but closing it must not give the focus back while
    // the detail screen holds it too.
    rig.cash().CloseScreen(Cash::Screen::CashOut);
    e.RunHeadless(1);
    EXPECT_FALSE(e.focused()) << "the detail screen is still up";
    rig.cash().CloseScreen(Cash::Screen::Detail);
    e.Frame(1.0f / 60);
    EXPECT_TRUE(e.focused());
    // One loss and one gain for two overlapping screens: the second to open and the first to close
    // cause no change of their own.
    ASSERT_EQ(focus->changes.size(), 2u);
    EXPECT_FALSE(focus->changes[0].focused);
    EXPECT_TRUE(focus->changes[1].focused);

    // Headless, the slot screen closes by itself, and the focus comes back.
    EXPECT_TRUE(sdk.CallStatic<bool>("showSlot", 1));
    // Stops half a second before the slot screen closes by itself; the run of one second below
    // ends half a second after it.
    e.RunHeadless(Cash::kHeadlessScreenSeconds - 0.5);
    EXPECT_TRUE(rig.cash().IsScreenOpen(Cash::Screen::Slot));
    EXPECT_FALSE(e.focused());
    e.RunHeadless(1);
    EXPECT_FALSE(rig.cash().IsScreenOpen(Cash::Screen::Slot));
    EXPECT_TRUE(e.focused());
    EXPECT_TRUE(rig.cash().IsScreenOpen(Cash::Screen::GiftCard)) << "the gift card does not close by itself";
    // Two changes from the screens before, and two more from the slot screen's loss and return.
    EXPECT_EQ(focus->changes.size(), 4u);
}

TEST(CashScreenFocus, AReplacedJavaSideGivesTheFocusBack) {
    Rig rig;
    eng::Engine& e = rig.Start();
    rig.Ready();
    JavaClass(kKestro).CallStatic("openCashOut");
    e.Frame(1.0f / 60);
    ASSERT_FALSE(e.focused());
    // The cash-out screen is still open and nobody closes it. Its hold on the focus must end
    // together with the service that opened it, or the game would stay without focus for good.
    eng::JavaSide::Install(e);
    e.Frame(1.0f / 60);
    EXPECT_TRUE(e.focused());
}

}  // namespace
