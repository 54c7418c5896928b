// The services against the project's stand-ins: every call the clients make must match a
// registered Java method, and the stand-ins' answers must reach the clients.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/standins/JavaSide.h"
#include "services/ABTestManager.h"
#include "services/CompanySDK.h"
#include "services/CompanySDKInterfaces.h"
#include "services/OrboProcessDaemonInterfaces.h"
#include "services/OrboRecommenDialog.h"
#include "services/OrboRecommenDialogInterfaces.h"
#include "services/OrboUtil.h"

namespace {

TEST(ServicesWithJavaSide, StartUpCallsAndAnswers) {
    eng::EngineOptions o;
    o.headless = true;
    eng::Engine e(o);
    eng::JavaSideConfig config;
    config.enteredThroughRecommendDialog = true;
    config.remoteConfig.values = {{"a", "9"}};
    // The 5 simulated seconds run below must outlast this delay, or fetched would still be empty
    // when it is checked.
    config.remoteConfig.latency = 0.5;
    config.userType = 2;
    eng::JavaSide::Install(e, config);
    // Clears the process-wide client state, so that an earlier test in the same process cannot
    // affect the calls below.
    CompanySDKInterfaces::ResetForTests();

    CompanySDKInterfaces::Statistics::Init("399");
    CompanySDK::Instance()->Init(false);
    CompanySDKInterfaces::BuySDK::Init(2007, "399", "PRODUCTKEY", "ACCESSKEY", false);
    EXPECT_EQ(CompanySDKInterfaces::BuySDK::GetUserType(), 2);
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, "zindle_enter", "", "", "");
    CompanySDKInterfaces::Statistics::Upload105Statistics(489, "ad_requst", "unit", "2", "", "50", "");
    CompanySDKInterfaces::BuySDK::AFStaitistic("", "", "zindle_next_day");

    int entered = 0;
    OrboRecommenDialogInterfaces::EnableLog(false);
    OrboRecommenDialogInterfaces::Set103ProtocolFunID("2009");
    OrboRecommenDialogInterfaces::SetRecommenDialogShowIntervalTime1(1440);
    OrboRecommenDialogInterfaces::SetRecommenDialogShowIntervalTime2(2880);
    OrboProcessDaemonInterfaces::SetFunction("FunctionKeyRecommenDialog", true);
    // Has to be set before the first frame: the flag is read once there and is used up even when
    // no callback is set.
    OrboRecommenDialog::Instance()->OnEnterGameByRecommenDialog = [&] { ++entered; };

    std::vector<bool> fetched;
    // The defaults overlap the remote values on purpose. "a" is in both, so the remote 9 replaces
    // 5; "b" has no remote value and keeps its default 7.
    ABTestManager::Instance()->Init(399, 2009, {1}, {{"a", "5"}, {"b", "7"}}, [&](bool ok) { fetched.push_back(ok); });
    OrboUtil::Vibrator(30);
    OrboUtil::sendEmailWithCustomCommonInfo("support@example.invalid", "Feedback", {"v1"}, "", "");
    const auto size = OrboUtil::GetScreenSize();

    e.RunHeadless(5);
    EXPECT_EQ(entered, 1);
    // Compares the whole list, so a second callback fails the test just as a missing or a false
    // one does.
    EXPECT_EQ(fetched, std::vector<bool>{true});
    EXPECT_EQ(ABTestManager::Instance()->GetIntValue("a"), 9);
    EXPECT_EQ(ABTestManager::Instance()->GetIntValue("b"), 7);
    EXPECT_EQ(size, std::make_pair(1080, 1920));
    // Covers the calls above whose effect is not looked at, such as the uploads and the mail: one
    // that matches no registered method and signature would be counted here.
    EXPECT_EQ(e.Get<eng::JavaBridge>().failedCalls(), 0u);
}

}  // namespace
