// The client against the project's stand-in cash SDK: every call the client makes must
// match a registered Java method, and the answers must flow back into the cache.
#include <gtest/gtest.h>

#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/standins/JavaSide.h"

namespace {

// Each getter is read only after RunHeadless(2), which gives the answers time to come back; the
// values expected are the ones put into config here.
TEST(KestroWithJavaSide, RefreshAndFirstGift) {
    eng::EngineOptions o;
    o.headless = true;
    eng::Engine e(o);
    eng::JavaSideConfig config;
    config.cash.country = "br";
    config.cash.currencySymbol = "R$";
    config.cash.dollarRate = 5.0;
    config.cash.startCash = 2.5;
    config.cash.startCoins = 3;
    eng::JavaSide::Install(e, config);
    // The client is one shared instance behind static calls, so it is reset before Init, and
    // Install comes first so that Init's calls find the Java side in place.
    CompanySDKInterfacesKestro::ResetForTests();

    CompanySDKInterfacesKestro::Android::Init("399", "391", 489, 0, "KEY", "SECRET", false, false, "", "");
    e.RunHeadless(2);
    KestroSDK* sdk = KestroSDK::Instance();
    EXPECT_TRUE(sdk->IsUpdateSuccess());
    EXPECT_FLOAT_EQ(sdk->GetCash(), 2.5f);
    EXPECT_EQ(sdk->GetCoin(), 3);
    // The config says "br" and the client reports "BR", so the country must come back in upper
    // case.
    EXPECT_EQ(sdk->GetCountry(), "BR");
    EXPECT_EQ(sdk->GetCurrencyFlag(), "R$");
    EXPECT_FLOAT_EQ(sdk->GetDollarCurrencyRate(), 5.0f);

    std::optional<KestroSDK::RewardInCustomEvent> granted;
    // The callback writes to a local by reference, so it must run before the test ends. It also
    // calls UpdateUserInfo, without which the balance check below could still see the old 2.5.
    sdk->LaunchEvent(24, [&](bool ok, std::optional<KestroSDK::RewardInCustomEvent> r) {
        if (ok) granted = r;
        KestroSDK::Instance()->UpdateUserInfo();
    });
    e.RunHeadless(2);
    ASSERT_TRUE(granted.has_value());
    EXPECT_EQ(granted->RewardType, KestroSDK::RewardInCustomEvent::RewardTypeCash);
    float amount = 0;
    ASSERT_TRUE(KestroSDK::TryParseFloat(granted->RewardContent, amount)) << granted->RewardContent;
    EXPECT_GT(amount, 0.0f);
    EXPECT_FLOAT_EQ(sdk->GetCash(), 2.5f + amount);
    EXPECT_EQ(e.Get<eng::JavaBridge>().failedCalls(), 0u);
}

}  // namespace
