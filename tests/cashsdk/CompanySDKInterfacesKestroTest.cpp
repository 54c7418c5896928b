// The cash SDK wrapper: each Java call shape and the fallbacks of its getters.
#include <gtest/gtest.h>

#include <cmath>

#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "services/FakeJavaSide.h"

using namespace fakejava;
using K = CompanySDKInterfacesKestro;

namespace {

// Calls the static wrapper of the cash SDK against a fake Java side, which records each call and
// answers with values the tests set. One half of the tests looks at what goes out: method name,
// signature and rendered arguments. The other half sets an answer and checks what the wrapper's
// getter makes of it. The wrapper keeps static state, so the fixture resets it before a test runs,
// and every test ends by requiring that the fake counted no failed call.
class KestroCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // Static state such as Android::DidInit outlives a test. Without the reset, the init
        // test's first check would depend on which tests ran before it.
        K::ResetForTests();
        java.AddKestro();
    }
    void TearDown() override { EXPECT_EQ(java.failedCalls(), 0u); }

    // Declared before the fake, which takes a reference to it: members are built in this order and
    // destroyed in reverse.
    eng::Engine e{Headless()};
    FakeJavaSide java{e};
};

TEST_F(KestroCalls, CallShapes) {
    struct Shape {
        const char* what;
        std::function<void()> call;
        const char* method;
        // Short form in which S is a string, so "(SS)V" takes two strings and returns nothing.
        // Jni() turns it into the form the fake records.
        const char* shortSig;
        const char* args;
    };
    const Shape shapes[] = {
        {"openDetail", [] { K::OpenDetail(); }, "openDetail", "()V", ""},
        {"openGiftCard", [] { K::OpenGiftCard(); }, "openGiftCard", "()V", ""},
        {"openCashOut", [] { K::OpenCashOut(); }, "openCashOut", "()V", ""},
        {"showSlot sends the scene id", [] { K::ShowSlot(1); }, "showSlot", "(I)Z", "1"},
        {"isSDKReady", [] { (void)K::IsSDKReady(); }, "isSDKReady", "()Z", ""},
        {"UpdateUserInfo", [] { K::UpdateUserInfo("KestroSDK", "OnUpdateUserInfoFinish"); }, "UpdateUserInfo", "(SS)V",
         "\"KestroSDK\",\"OnUpdateUserInfoFinish\""},
        {"GetCash", [] { (void)K::GetCash(); }, "GetCash", "()S", ""},
        {"GetCoin", [] { (void)K::GetCoin(); }, "GetCoin", "()I", ""},
        {"GetCurrencyFlag", [] { (void)K::GetCurrencyFlag(); }, "GetCurrencyFlag", "()S", ""},
        {"getCountry", [] { (void)K::getCountry(); }, "getCountry", "()S", ""},
        {"updateCurrencyInfo", [] { K::UpdateCurrencyInfo("KestroSDK", "OnUpdateCurrencyInfoFinish"); },
         "updateCurrencyInfo", "(SS)V", "\"KestroSDK\",\"OnUpdateCurrencyInfoFinish\""},
        {"getDollarCurrencyRate", [] { (void)K::GetDollarCurrencyRate(); }, "getDollarCurrencyRate", "()S", ""},
        {"getScale", [] { (void)K::GetScale(); }, "getScale", "()S", ""},
        {"getLocalCurrency", [] { (void)K::GetLocalCurrency(); }, "getLocalCurrency", "()S", ""},
        {"launchEvent", [] { K::LaunchEvent(24, "KestroSDK", "OnLaunchEventFinish"); }, "launchEvent", "(ISS)V",
         "24,\"KestroSDK\",\"OnLaunchEventFinish\""},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.what);
        // Drops the previous row's call, so the count of 1 below covers this row alone.
        java.calls.clear();
        s.call();
        // ASSERT rather than EXPECT, because calls[0] is read next and must exist.
        ASSERT_EQ(java.calls.size(), 1u);
        EXPECT_EQ(java.calls[0].cls, kKestro);
        EXPECT_EQ(java.calls[0].method, s.method);
        EXPECT_EQ(java.calls[0].signature, Jni(s.shortSig));
        EXPECT_EQ(Render(java.calls[0].args), s.args);
    }
}

TEST_F(KestroCalls, AndroidInitCallsTheSdkThenSchedulesTheFirstRefresh) {
    EXPECT_FALSE(K::Android::DidInit);
    K::Android::Init("399", "391", 489, 3, "APIKEY", "APISECRET", false, false, "", "");
    ASSERT_EQ(java.calls.size(), 1u);
    EXPECT_EQ(java.calls[0].method, "init");
    EXPECT_EQ(java.calls[0].signature, Jni("(SSIISSZZSS)V"));
    EXPECT_EQ(Render(java.calls[0].args), "\"399\",\"391\",489,3,\"APIKEY\",\"APISECRET\",false,false,\"\",\"\"");
    EXPECT_TRUE(K::Android::DidInit);
    // Init also creates the object that the two delayed refreshes name as their receiver.
    EXPECT_NE(e.Find("KestroSDK"), nullptr);

    // 0.1 s later: balance refresh, then currency refresh, both answered to "KestroSDK".
    e.RunHeadless(0.05);
    // 0.05 s is short of the delay, so init is still the one call. The next run brings the total
    // to 0.15 s, past 0.1 s.
    EXPECT_EQ(java.calls.size(), 1u);
    e.RunHeadless(0.1);
    ASSERT_EQ(java.calls.size(), 3u);
    EXPECT_EQ(java.calls[1].method, "UpdateUserInfo");
    EXPECT_EQ(Render(java.calls[1].args), "\"KestroSDK\",\"OnUpdateUserInfoFinish\"");
    EXPECT_EQ(java.calls[2].method, "updateCurrencyInfo");
    EXPECT_EQ(Render(java.calls[2].args), "\"KestroSDK\",\"OnUpdateCurrencyInfoFinish\"");
}

TEST_F(KestroCalls, IosCounterpartsDoNothing) {
    K::iOS::Init("a", "k", "s", "c", "u", 1, 2, false, false, 3);
    K::iOS::RegisterKestroNotification("KestroSDK", "OnReceiveKestroNotification");
    K::iOS::ExternalOnAdShowed();
    K::iOS::ExternalOnAdClicked();
    K::iOS::ExternalOnAdClosed();
    K::iOS::ExternalOnAdVideoCompletePlaying();
    K::iOS::ApplicationDidBecomeActive();
    K::iOS::ApplicationDidEnterBackground();
    EXPECT_TRUE(java.calls.empty());
}

TEST_F(KestroCalls, ShowSlotIgnoresTheAnswer) {
    // A refusal causes no second try: the two rounds give exactly two calls.
    for (bool shown : {true, false}) {
        java.SetResult(kKestro, "showSlot", Bool(shown));
        K::ShowSlot(1);
    }
    EXPECT_EQ(java.Count("showSlot"), 2u);
}

TEST_F(KestroCalls, FloatGetterFallbacks) {
    struct Case {
        eng::JavaValue answer;
        float expected;
    };
    // -1 is both an answer and the fallback, so a caller cannot tell them apart. Only text that is
    // no finite decimal number falls back; another negative such as -3.5 passes through.
    const Case cases[] = {
        {Str("-1"), -1.0f},
        {Null(), -1.0f},
        {Str("12.5"), 12.5f},
        {Str("0"), 0.0f},
        {Str("0.10"), 0.1f},
        {Str("1E2"), 100.0f},
        {Str("-3.5"), -3.5f},
        // Not a decimal number: no value, never garbage.
        {Str("abc"), -1.0f},
        {Str(""), -1.0f},
        {Str("12,5"), -1.0f},
        {Str("1.5x"), -1.0f},
        {Str("nan"), -1.0f},
        {Str("inf"), -1.0f},
        {Str("1e999"), -1.0f},
    };
    // Each getter is paired with the Java method it must read. An answer set under one name and
    // read through another would show up as a mismatch.
    const std::pair<const char*, float (*)()> getters[] = {
        {"GetCash", &K::GetCash},
        {"getDollarCurrencyRate", &K::GetDollarCurrencyRate},
        {"getScale", &K::GetScale},
        {"getLocalCurrency", &K::GetLocalCurrency},
    };
    for (const auto& [method, getter] : getters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(method) + " " + Render({c.answer}));
            java.SetResult(kKestro, method, c.answer);
            EXPECT_FLOAT_EQ(getter(), c.expected);
        }
    }
}

TEST_F(KestroCalls, CoinAndTextGetterFallbacks) {
    // Unlike the float getters, any negative count here becomes -1: -7 gives -1, while 0 stays a
    // real count.
    for (auto [answer, expected] : {std::pair{-7, -1}, {-1, -1}, {0, 0}, {42, 42}}) {
        java.SetResult(kKestro, "GetCoin", Int(answer));
        EXPECT_EQ(K::GetCoin(), expected) << answer;
    }
    const std::pair<const char*, std::string (*)()> getters[] = {{"GetCurrencyFlag", &K::GetCurrencyFlag},
                                                                 {"getCountry", &K::getCountry}};
    for (const auto& [method, getter] : getters) {
        SCOPED_TRACE(method);
        // nullopt makes the fake answer null. Null, "-1" and empty text all come back as "", so
        // callers have one case to test.
        java.SetString(kKestro, method, std::nullopt);
        EXPECT_EQ(getter(), "");
        java.SetString(kKestro, method, "-1");
        EXPECT_EQ(getter(), "");
        java.SetString(kKestro, method, "");
        EXPECT_EQ(getter(), "");
        java.SetString(kKestro, method, "R$");
        EXPECT_EQ(getter(), "R$");
    }
}

}  // namespace
