// The cash SDK client: cache rules, pending callbacks, answer parsing, focus refresh, and
// answers that arrive after the requesting scene is gone.
#include <gtest/gtest.h>

#include "cashsdk/KestroSDK.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "services/FakeJavaSide.h"
#include "services/Log.h"

using namespace fakejava;
using Reward = KestroSDK::RewardInCustomEvent;

namespace {

// Plays both sides of the cash SDK client: a test sets what the Java getters will return, asks the
// client for a refresh or a launch, then delivers the answer as a message and looks at the cache,
// the callbacks and the log. The client's getters read only cached values, which sit as text in
// the engine's store and change when a successful answer makes the client read the Java getters.
// Setting the values must therefore come before Answer, and the request before it too if a
// callback is expected.
class Kestro : public ::testing::Test {
protected:
    void SetUp() override {
        java.AddKestro();
        sdk = KestroSDK::Instance();
    }
    void TearDown() override { EXPECT_EQ(java.failedCalls(), 0u); }

    // What the SDK's getters answer for the next refresh.
    void SdkHas(const char* cash, int coins, const char* country = "-1", const char* flag = "-1") {
        // With the default "-1" for country and flag the wrapper returns empty text, so a refresh
        // leaves the cached country and flag alone.
        java.SetString(kKestro, "GetCash", std::string(cash));
        java.SetResult(kKestro, "GetCoin", Int(coins));
        java.SetString(kKestro, "getCountry", std::string(country));
        java.SetString(kKestro, "GetCurrencyFlag", std::string(flag));
    }
    void SdkRates(const char* rate, const char* scale, const char* local) {
        java.SetString(kKestro, "getDollarCurrencyRate", std::string(rate));
        java.SetString(kKestro, "getScale", std::string(scale));
        java.SetString(kKestro, "getLocalCurrency", std::string(local));
    }
    // The SDK's answer, delivered as the Java side does: a message at the next frame.
    void Answer(const char* method, const std::string& arg) {
        java.Send("KestroSDK", method, arg);
        e.Frame(1.0f / 60);
    }

    eng::Engine e{Headless()};
    FakeJavaSide java{e};
    KestroSDK* sdk = nullptr;
};

TEST_F(Kestro, DefaultsBeforeAnyRefresh) {
    EXPECT_EQ(sdk->gameObject().name(), "KestroSDK");
    EXPECT_TRUE(sdk->gameObject().keptAcrossLoads());
    EXPECT_EQ(sdk->GetCash(), 0.0f);
    EXPECT_EQ(sdk->GetCoin(), 0);
    EXPECT_EQ(sdk->GetCurrencyFlag(), "$");
    EXPECT_EQ(sdk->GetCountry(), "US");
    EXPECT_EQ(sdk->GetDollarCurrencyRate(), 1.0f);
    EXPECT_EQ(sdk->GetScale(), 1.0f);
    EXPECT_EQ(sdk->GetLocalCurrency(), 1.0f);
    // The argument is the fallback while nothing is cached: 2.5 takes the place of 1, and "BR"
    // below that of "US".
    EXPECT_EQ(sdk->GetDollarCurrencyRate(2.5f), 2.5f);
    EXPECT_EQ(sdk->GetCountry("BR"), "BR");
    EXPECT_FALSE(sdk->IsUpdateSuccess());
    EXPECT_TRUE(java.calls.empty());  // the getters read the cache only
}

TEST_F(Kestro, BalanceRefreshCacheRules) {
    struct Step {
        const char* what;
        const char* result;
        const char* cash;
        int coins;
        const char* country;
        const char* flag;
        // Expected cache afterwards.
        float cachedCash;
        int cachedCoins;
        const char* cachedCountry;
        const char* cachedFlag;
        // Turns true once a successful answer brings a usable cash value, 0 included, and stays
        // true through the later failure.
        bool success;
    };
    // The rows share one client, so each starts from the cache the row before left. Every field is
    // judged alone: in the last row cash -4 is dropped and 3 stays, while 1 coin is stored and
    // "gB" becomes "GB".
    const Step steps[] = {
        {"no cash value", "1", "-1", -1, "-1", "-1", 0.0f, 0, "US", "$", false},
        {"cash 0 counts", "1", "0", 0, "", "", 0.0f, 0, "US", "$", true},
        {"values", "1", "12.5", 7, "br", "R$", 12.5f, 7, "BR", "R$", true},
        {"0 coins keeps the count", "1", "3", 0, "-1", "-1", 3.0f, 7, "BR", "R$", true},
        {"-1 coins keeps the count", "1", "-1", -1, "-1", "-1", 3.0f, 7, "BR", "R$", true},
        {"failure stores nothing", "0", "99", 99, "de", "E", 3.0f, 7, "BR", "R$", true},
        {"negative cash is not stored", "1", "-4", 1, "gB", "-1", 3.0f, 1, "GB", "R$", true},
    };
    std::vector<bool> listener;
    // Set once for all rows, unlike the callback passed with each request, which serves a single
    // answer.
    sdk->SetUpdateUserStaticAction([&](bool ok) { listener.push_back(ok); });
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        SdkHas(s.cash, s.coins, s.country, s.flag);
        // The optional keeps "never called" apart from "called with false".
        std::optional<bool> once;
        sdk->UpdateUserInfo([&](bool ok) { once = ok; });
        ASSERT_EQ(Render(java.calls.back().args), "\"KestroSDK\",\"OnUpdateUserInfoFinish\"");
        Answer("OnUpdateUserInfoFinish", s.result);
        // The callback reports the answer itself, not whether cash was stored: the first row gives
        // true here while IsUpdateSuccess stays false.
        EXPECT_EQ(once, std::optional<bool>(std::string(s.result) == "1"));
        EXPECT_EQ(listener.back(), std::string(s.result) == "1");
        EXPECT_FLOAT_EQ(sdk->GetCash(), s.cachedCash);
        EXPECT_EQ(sdk->GetCoin(), s.cachedCoins);
        EXPECT_EQ(sdk->GetCountry(), s.cachedCountry);
        EXPECT_EQ(sdk->GetCurrencyFlag(), s.cachedFlag);
        EXPECT_EQ(sdk->IsUpdateSuccess(), s.success);
    }
    // The last cash that passed the rules, as text: neither 99 from the failed answer nor -4 was
    // written.
    EXPECT_EQ(e.store().GetString(KestroSDK::KeyLocalKestroCash), "3");
    EXPECT_EQ(listener.size(), std::size(steps));
}

// The answer's log line and the cache read the cash, then the coins, in that order.
TEST_F(Kestro, BalanceAnswerReadsTheCashBeforeTheCoins) {
    // Logging is switched on because the line's own getter calls are part of the order under test.
    Log::ScopedEnable logOn;
    SdkHas("4.5", 12);
    sdk->UpdateUserInfo([](bool) {});
    // Taken after the request, so the loop below sees only the calls the answer causes.
    const size_t before = java.calls.size();
    Answer("OnUpdateUserInfoFinish", "1");
    std::vector<std::string> getters;
    for (size_t i = before; i < java.calls.size(); ++i)
        if (java.calls[i].method == "GetCash" || java.calls[i].method == "GetCoin")
            getters.push_back(java.calls[i].method);
    // At least two, not exactly two: the log line and the cache may each read the values. The
    // first two settle the order.
    ASSERT_GE(getters.size(), 2u);
    EXPECT_EQ(getters[0], "GetCash");
    EXPECT_EQ(getters[1], "GetCoin");
    EXPECT_TRUE(e.log().Contains("OnUpdateUserInfoFinish 4.5 12")) << "the line reads cash, then coins";
}

TEST_F(Kestro, CurrencyRefreshCacheRules) {
    struct Step {
        const char* result;
        const char* rate;
        const char* scale;
        const char* local;
        float cachedRate, cachedScale, cachedLocal;
    };
    // Each factor is kept or replaced on its own. The last row changes only the scale, from 0.5 to
    // 2, and leaves 5.2 and 100 as the first row set them.
    const Step steps[] = {
        {"1", "5.2", "0.5", "100", 5.2f, 0.5f, 100.0f},
        {"1", "-1", "0", "abc", 5.2f, 0.5f, 100.0f},  // -1, 0 and malformed keep the old factor
        {"0", "9", "9", "9", 5.2f, 0.5f, 100.0f},     // failure stores nothing
        {"1", "-1", "2", "-1", 5.2f, 2.0f, 100.0f},
    };
    std::vector<bool> listener;
    // The same listener serves balance and currency refreshes, so it hears one result for each of
    // the four answers below.
    sdk->SetUpdateUserStaticAction([&](bool ok) { listener.push_back(ok); });
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.result) + " " + s.rate + " " + s.scale + " " + s.local);
        SdkRates(s.rate, s.scale, s.local);
        std::optional<bool> once;
        sdk->UpdateCurrencyInfo([&](bool ok) { once = ok; });
        ASSERT_EQ(java.calls.back().method, "updateCurrencyInfo");
        Answer("OnUpdateCurrencyInfoFinish", s.result);
        EXPECT_EQ(once, std::optional<bool>(std::string(s.result) == "1"));
        EXPECT_FLOAT_EQ(sdk->GetDollarCurrencyRate(), s.cachedRate);
        EXPECT_FLOAT_EQ(sdk->GetScale(), s.cachedScale);
        EXPECT_FLOAT_EQ(sdk->GetLocalCurrency(), s.cachedLocal);
    }
    EXPECT_EQ(listener, (std::vector<bool>{true, true, false, true}));
    // Written with the cached values, not the raw answers: the last row's "-1" for rate and local
    // appears as 5.2 and 100.
    EXPECT_TRUE(e.log().Contains("Current Kestro Currency Status:5.2 2 100"));
    EXPECT_FALSE(sdk->IsUpdateSuccess());  // a currency refresh says nothing about the balance
}

TEST_F(Kestro, OnePendingCallbackPerKind) {
    SdkHas("1", 1);
    std::vector<std::string> got;
    sdk->UpdateUserInfo([&](bool ok) { got.push_back(std::string("first ") + (ok ? "ok" : "fail")); });
    // Replaces the first callback before any answer has come, so "first" must never show up in the
    // list.
    sdk->UpdateUserInfo([&](bool ok) { got.push_back(std::string("second ") + (ok ? "ok" : "fail")); });
    sdk->SetUpdateUserStaticAction([&](bool ok) { got.push_back(std::string("listener ") + (ok ? "ok" : "fail")); });
    Answer("OnUpdateUserInfoFinish", "1");
    // No request is pending now. The one-shot callback is gone after the first answer, so only the
    // listener hears this failure.
    Answer("OnUpdateUserInfoFinish", "0");
    EXPECT_EQ(got, (std::vector<std::string>{"second ok", "listener ok", "listener fail"}));

    // The same for the currency refresh; and the kinds do not share their slot.
    got.clear();
    SdkRates("1", "1", "1");
    sdk->UpdateCurrencyInfo([&](bool) { got.push_back("currency A"); });
    sdk->UpdateCurrencyInfo([&](bool) { got.push_back("currency B"); });
    // Left waiting on purpose: the two currency answers must not run it. The listener set above is
    // still in place and follows each of them.
    sdk->UpdateUserInfo([&](bool) { got.push_back("balance"); });
    Answer("OnUpdateCurrencyInfoFinish", "1");
    Answer("OnUpdateCurrencyInfoFinish", "1");
    EXPECT_EQ(got, (std::vector<std::string>{"currency B", "listener ok", "listener ok"}));
}

// A one-shot callback that asks for a new refresh keeps the new request's callback.
TEST_F(Kestro, CallbackThatRequestsAgainKeepsTheNewCallback) {
    SdkHas("1", 1);
    int second = 0;
    // The client has to empty its slot before it runs the callback. If it emptied it afterwards,
    // the inner request's callback would be wiped and second would stay 0.
    sdk->UpdateUserInfo([&](bool) { sdk->UpdateUserInfo([&](bool) { ++second; }); });
    Answer("OnUpdateUserInfoFinish", "1");
    // The first answer ran only the outer callback; the inner one waits for an answer of its own.
    EXPECT_EQ(second, 0);
    Answer("OnUpdateUserInfoFinish", "1");
    EXPECT_EQ(second, 1);
}

TEST_F(Kestro, LaunchAnswerParsing) {
    struct Case {
        const char* answer;
        bool success;
        int type;
        const char* content;
    };
    // An answer is read as fields split by commas: a first field, the reward type, the content. A
    // success needs all three, though the content may be empty and further fields are ignored. The
    // type must be a whole number that fits an int, so "4.5" and 99999999999, which is above
    // 2147483647, both fail.
    const Case cases[] = {
        {"7,4,1.50", true, 4, "1.50"},
        {"8,5,300", true, 5, "300"},
        {"8,5,300,extra,fields", true, 5, "300"},
        {"1,9,x", true, 9, "x"},  // other types are passed on unchanged
        {"1,4,", true, 4, ""},
        {"0", false, 0, ""},
        // Malformed grants are failures, not crashes or guesses.
        {"7,4", false, 0, ""},
        {"7", false, 0, ""},
        {"", false, 0, ""},
        {"7,cash,1.50", false, 0, ""},
        {"7,,1.50", false, 0, ""},
        {"7,4.5,1", false, 0, ""},
        {"7,99999999999,1", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The outer optional tells whether the callback ran, the inner one whether it was given a
        // reward.
        std::optional<std::pair<bool, std::optional<Reward>>> got;
        sdk->LaunchEvent(24, [&](bool ok, std::optional<Reward> r) { got.emplace(ok, std::move(r)); });
        // The request carries 24 while the answers start with 7, 8 or 1 and still succeed: the
        // first field is not matched against the id asked for.
        ASSERT_EQ(Render(java.calls.back().args), "24,\"KestroSDK\",\"OnLaunchEventFinish\"");
        Answer("OnLaunchEventFinish", c.answer);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first, c.success);
        // A reward is handed over exactly when the flag is true, so a callback may rely on either.
        EXPECT_EQ(got->second.has_value(), c.success);
        if (got->second) {
            EXPECT_EQ(got->second->RewardType, c.type);
            EXPECT_EQ(got->second->RewardContent, c.content);
        }
    }
}

// The launch callback differs from the refresh callbacks: an answer does not clear it, and it
// stays until the next LaunchEvent replaces it.
TEST_F(Kestro, LaunchCallbackStaysAfterItRan) {
    std::vector<bool> got;
    sdk->LaunchEvent(3, [&](bool ok, std::optional<Reward>) { got.push_back(ok); });
    Answer("OnLaunchEventFinish", "1,4,0.1");
    Answer("OnLaunchEventFinish", "0");  // no new request: reaches the same callback
    EXPECT_EQ(got, (std::vector<bool>{true, false}));
    std::vector<int> newer;
    sdk->LaunchEvent(4, [&](bool, std::optional<Reward> r) { newer.push_back(r ? r->RewardType : 0); });
    Answer("OnLaunchEventFinish", "2,5,10");
    // Still the two earlier results: the third answer went to the newer callback alone.
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(newer, std::vector<int>{5});
}

TEST_F(Kestro, LaunchAnswerWithoutRequestIsOnlyLogged) {
    // A copy of the whole store, so that any key written by the unrequested grant shows up in the
    // comparison, not just the cash.
    const auto keysBefore = e.store().All();
    Answer("OnLaunchEventFinish", "7,4,1.50");
    EXPECT_TRUE(e.log().Contains("OnLaunchEventFinish 7,4,1.50"));
    EXPECT_EQ(e.store().All(), keysBefore);
    EXPECT_FALSE(sdk->OnLaunchEventFinishAction);
}

TEST_F(Kestro, FocusRefreshWhenTheSdkIsReady) {
    java.SetResult(kKestro, "isSDKReady", Bool(false));
    e.SetFocus(false);
    e.SetFocus(true);
    // Focus came back, but the SDK said it was not ready, so no refresh was requested.
    EXPECT_EQ(java.Count("UpdateUserInfo"), 0u);
    java.SetResult(kKestro, "isSDKReady", Bool(true));
    e.SetFocus(false);
    // The count of 1 comes from the first return of focus above.
    EXPECT_EQ(java.Count("isSDKReady"), 1u);  // losing focus asks nothing
    e.SetFocus(true);
    ASSERT_EQ(java.Count("UpdateUserInfo"), 1u);
    EXPECT_EQ(Render(java.CallsOf("UpdateUserInfo")[0].args), "\"KestroSDK\",\"OnUpdateUserInfoFinish\"");
}

TEST_F(Kestro, ExitNotificationAndSlot) {
    int exits = 0;
    // One-shot: an unrelated notification leaves it in place, the exit notification runs and
    // clears it, and the repeated one finds nothing. That gives 1, not 2.
    sdk->OnKestroExit = [&] { ++exits; };
    Answer("OnReceiveKestroNotification", "OtherNotification");
    EXPECT_EQ(exits, 0);
    Answer("OnReceiveKestroNotification", "CSGiftExitNotificationName");
    Answer("OnReceiveKestroNotification", "CSGiftExitNotificationName");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(e.log().Contains("OnReceiveKestroNotification CSGiftExitNotificationName"));

    int slotExit = 0;
    // The callback does not wait for an exit notification. OnKestroExit was cleared by the exit
    // above and must still be empty afterwards, or a later exit would run the slot's callback
    // again.
    sdk->ShowSlot(1, [&] { ++slotExit; });
    EXPECT_EQ(slotExit, 1);  // at once, not stored
    EXPECT_FALSE(sdk->OnKestroExit);
    ASSERT_EQ(java.Count("showSlot"), 1u);
    EXPECT_EQ(Render(java.CallsOf("showSlot")[0].args), "1");
}

TEST_F(Kestro, CorruptCacheReadsAsTheDefault) {
    // Written straight into the store, past the client's own rules, to give the getters text that
    // does not parse as a number.
    e.store().SetString(KestroSDK::KeyLocalKestroCash, "lots");
    e.store().SetString(KestroSDK::KeyLocalKestroDollarCurrencyRate, "");
    EXPECT_EQ(sdk->GetCash(), 0.0f);
    // The caller's fallback applies to unreadable text just as it does to a missing value.
    EXPECT_EQ(sdk->GetCash(2.0f), 2.0f);
    EXPECT_EQ(sdk->GetDollarCurrencyRate(), 1.0f);
}

TEST(KestroText, FloatTextRoundTrips) {
    for (float v : {0.0f, 1.0f, 0.1f, 12.5f, 1234567.0f, 3.14159f, 1e-7f}) {
        // None of the tested values is -1, so a parse that reports success without writing its
        // result would be caught.
        float back = -1;
        ASSERT_TRUE(KestroSDK::TryParseFloat(KestroSDK::FloatToText(v), back)) << v;
        // Exact equality, with no tolerance: a cached value must come back as the same float,
        // however often it is written and read.
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(KestroSDK::FloatToText(12.5f), "12.5");
    EXPECT_EQ(KestroSDK::FloatToText(0.0f), "0");
    // The short form is expected, not the digits of the nearest float, which is slightly above
    // 0.1.
    EXPECT_EQ(KestroSDK::FloatToText(0.1f), "0.1");
}

// A reward asked for from the game scene, answered after the scene was replaced: the
// kept client still handles it and refreshes the balance; the dead view is only dropped.
TEST_F(Kestro, AnswerAfterTheRequestingSceneWasUnloaded) {
    struct WinScreen : eng::Component {
        std::string shown;
    };
    e.scenes().Register("game", [](eng::Engine& en) { en.CreateGameObject("win")->AddComponent<WinScreen>(); });
    e.scenes().Register("menu", [](eng::Engine& en) { en.CreateGameObject("menu"); });
    e.scenes().LoadSceneNow("game");
    // A handle instead of a raw pointer: the callback outlives the component, and Get() then
    // returns null where a pointer would dangle.
    auto screen = eng::MakeHandle(e.Find("win")->GetComponent<WinScreen>());
    bool answered = false;
    sdk->LaunchEvent(24, [screen, &answered](bool ok, std::optional<Reward> r) {
        answered = true;
        // Asked for before the view is looked at and independent of it, so the balance is
        // refreshed even when there is no screen left to show the reward.
        if (ok) KestroSDK::Instance()->UpdateUserInfo();
        if (auto* s = screen.Get()) s->shown = r ? r->RewardContent : "";
    });
    e.scenes().LoadSceneNow("menu");
    e.Frame(1.0f / 60);
    ASSERT_FALSE(screen.IsAlive());
    // The client's object is kept across loads, so the pending launch callback is still held by
    // the same instance.
    ASSERT_EQ(KestroSDK::Instance(), sdk);

    SdkHas("0.1", 0);
    Answer("OnLaunchEventFinish", "1,4,0.1");
    EXPECT_TRUE(answered);
    // Exactly one request, made by the callback. The reward itself does not touch the cash; the
    // cache changes once the refresh below is answered.
    ASSERT_EQ(java.Count("UpdateUserInfo"), 1u);
    Answer("OnUpdateUserInfoFinish", "1");
    EXPECT_FLOAT_EQ(sdk->GetCash(), 0.1f);
}

// Answers queued for an engine's client must not reach a later engine's new client.
TEST(KestroInstance, FreshEngineGetsAFreshClient) {
    KestroSDK* first = nullptr;
    {
        eng::Engine e(Headless());
        first = KestroSDK::Instance();
        // Marks the first client. The flag is compared rather than the address, since a new object
        // may be given the memory of the destroyed one.
        first->bUpdateSuccess = true;
    }
    eng::Engine e(Headless());
    KestroSDK* second = KestroSDK::Instance();
    EXPECT_FALSE(second->IsUpdateSuccess());
    // The new client must belong to the engine that is alive now, not to the one that ended with
    // the block above.
    EXPECT_EQ(e.Find("KestroSDK"), &second->gameObject());
}

}  // namespace
