// Each wrapper's Java call: class, method, JNI signature (argument order and types) and
// the values passed.
#include <gtest/gtest.h>

#include "services/CompanySDKInterfaces.h"
#include "services/FakeJavaSide.h"
#include "services/Log.h"
#include "services/OrboProcessDaemonInterfaces.h"
#include "services/OrboRecommenDialogInterfaces.h"
#include "services/OrboUtil.h"

using namespace fakejava;
using Stats = CompanySDKInterfaces::Statistics;
using Buy = CompanySDKInterfaces::BuySDK;
using AB = CompanySDKInterfaces::ABTest;

namespace {

// One table row: Check runs call, then compares the single Java call it causes with the expected
// class, method, signature and rendered arguments. The text in what goes into the failure trace,
// so it should tell the rows of a table apart.
struct Shape {
    const char* what;
    std::function<void()> call;
    const char* cls;
    const char* method;
    // Short form in which S stands for String. Jni expands it before the comparison, so "(ISSSZ)V"
    // has to match a recorded signature with three full String entries.
    const char* shortSig;
    // Written exactly as Render prints it: commas without spaces, strings in quotes, and the empty
    // text for a call without arguments.
    const char* args;
};

// Gives each test its own engine with the full set of fake classes. Table tests go through Check,
// and tests that set results or handlers work on java directly.
class CallShapes : public ::testing::Test {
protected:
    // e and java are built anew for each test, while the wrappers are called through static
    // functions and may keep static state such as Stats::DidInit. The reset comes first, so that
    // nothing from an earlier test counts towards this one.
    void SetUp() override {
        CompanySDKInterfaces::ResetForTests();
        java.AddAll();
    }
    // Applies to the whole test body, including calls made outside Check. A call that the bridge
    // could not match to a registered method never reaches java.calls, so this counter is what
    // reveals it.
    void TearDown() override { EXPECT_EQ(java.failedCalls(), 0u); }

    void Check(const std::vector<Shape>& shapes) {
        for (const auto& s : shapes) {
            SCOPED_TRACE(s.what);
            // Drops the previous row's call, since the size check below demands exactly one call
            // per row.
            java.calls.clear();
            s.call();
            // Has to be an ASSERT because calls[0] does not exist when nothing was recorded. It
            // leaves Check, so the remaining rows are skipped, but the test body after Check still
            // runs.
            ASSERT_EQ(java.calls.size(), 1u);
            const Call& c = java.calls[0];
            EXPECT_EQ(c.cls, s.cls);
            EXPECT_EQ(c.method, s.method);
            EXPECT_EQ(c.signature, Jni(s.shortSig));
            EXPECT_EQ(Render(c.args), s.args);
        }
    }

    // Must stay above java, which takes references into the engine in its constructor. Members are
    // built in this order and destroyed in reverse, so the engine is there for the fake's whole
    // life.
    eng::Engine e{Headless()};
    FakeJavaSide java{e};
};

TEST_F(CallShapes, Statistics) {
    Check({
        {"init drops the app id", [] { Stats::Init("399"); }, kStatistics, "init", "()V", ""},
        {"19", [] { Stats::Upload19Statistics(true, "200"); }, kStatistics, "upload19Statistics", "(ZS)V",
         "true,\"200\""},
        {"101 keeps entrance before tab id", [] { Stats::Upload101Statistics(7, "op", "obj", "ent", "tab", false); },
         kStatistics, "upload101Statistics", "(ISSSSZ)V", "7,\"op\",\"obj\",\"ent\",\"tab\",false"},
        {"103 sends 2009 and the tab id before the entrance",
         [] { Stats::Upload103Statistics(0, "zindle_game_win", "12", "", "3"); }, kStatistics, "upload103Statistics",
         "(ISSSS)V", "2009,\"zindle_game_win\",\"12\",\"3\",\"\""},
        {"103 ignores the caller's function id", [] { Stats::Upload103Statistics(55, "zindle_cashout", "", "2", ""); },
         kStatistics, "upload103Statistics", "(ISSSS)V", "2009,\"zindle_cashout\",\"\",\"\",\"2\""},
        {"105 sends the tab id before the entrance",
         [] { Stats::Upload105Statistics(489, "ad_requst_re", "unit-1", "4", "", "50", "-1"); }, kStatistics,
         "upload105Statistics", "(ISSSSSS)V", "489,\"ad_requst_re\",\"unit-1\",\"\",\"4\",\"50\",\"-1\""},
        {"59 text form", [] { Stats::Upload59Statistics("f", "obj", "op", 3, "e", "p", "a", "r", "o", "t"); },
         kStatistics, "upload59Statistics", "(SSSISSSSSS)V",
         "\"f\",\"obj\",\"op\",3,\"e\",\"p\",\"a\",\"r\",\"o\",\"t\""},
        {"59 list of three joined with #",
         [] {
             Stats::Upload59Statistics("f", std::vector<std::string>{"a", "b", "c"}, "op", 1, "", "", "", "", "", "");
         },
         kStatistics, "upload59Statistics", "(SSSISSSSSS)V", "\"f\",\"a#b#c\",\"op\",1,\"\",\"\",\"\",\"\",\"\",\"\""},
        {"59 list of one has no separator",
         [] { Stats::Upload59Statistics("f", std::vector<std::string>{"a"}, "op", 1, "", "", "", "", "", ""); },
         kStatistics, "upload59Statistics", "(SSSISSSSSS)V", "\"f\",\"a\",\"op\",1,\"\",\"\",\"\",\"\",\"\",\"\""},
        {"59 empty list sends the empty text",
         [] { Stats::Upload59Statistics("f", std::vector<std::string>{}, "op", 1, "", "", "", "", "", ""); },
         kStatistics, "upload59Statistics", "(SSSISSSSSS)V", "\"f\",\"\",\"op\",1,\"\",\"\",\"\",\"\",\"\",\"\""},
        {"enableLog", [] { Stats::EnableLog(true); }, kStatistics, "enableLog", "(Z)V", "true"},
    });
    EXPECT_TRUE(Stats::DidInit);
    java.calls.clear();
    Stats::SetProtocal105IdForiOS("489");
    EXPECT_TRUE(java.calls.empty());
}

TEST_F(CallShapes, Upload103WritesItsLogLineBeforeTheCall) {
    // Needs a name: a temporary would be destroyed at the end of this statement, before the upload
    // is made.
    Log::ScopedEnable on;
    // Starts as false and is set only inside the handler, so the test also fails if the Java
    // method is never reached.
    bool lineBeforeCall = false;
    // SetUp has already registered this method. Adding it again stores a handler under the same
    // class, method and signature, and the handler runs while the wrapper is still inside its Java
    // call, which makes the order of log and call visible.
    java.Add(kStatistics, "upload103Statistics", "(ISSSS)V", [&](const std::vector<eng::JavaValue>&) {
        // The two spaces after "1" surround the empty fourth argument. The log line thus keeps the
        // wrapper's order ("1", "", "7"), whereas Java receives "7" before the empty text.
        lineBeforeCall = e.log().Contains("<color=#0C7325>__upload104Statistics 2009 zindle_gift 1  7 </color>");
        return eng::JavaValue{};
    });
    Stats::Upload103Statistics(0, "zindle_gift", "1", "", "7");
    EXPECT_TRUE(lineBeforeCall);
}

// Covers both directions: the table checks what goes to Java, and the lines after it check how
// results come back.
TEST_F(CallShapes, BuySdk) {
    Check({
        {"init", [] { Buy::Init(2007, "399", "PRODUCTKEY", "ACCESSKEY", false); }, kBuySdk, "init", "(ISSSZ)V",
         "2007,\"399\",\"PRODUCTKEY\",\"ACCESSKEY\",false"},
        {"getChannel", [] { (void)Buy::GetChannel(); }, kBuySdk, "getChannel", "()S", ""},
        {"getUserType", [] { (void)Buy::GetUserType(); }, kBuySdk, "getUserType", "()I", ""},
        {"SetDebugMode", [] { Buy::SetDebugMode(); }, kBuySdk, "SetDebugMode", "()V", ""},
        {"afStaitistic", [] { Buy::AFStaitistic("", "", "zindle_next_day"); }, kBuySdk, "afStaitistic", "(SSS)V",
         "\"\",\"\",\"zindle_next_day\""},
        {"setAFDebugLog", [] { Buy::SetAFDebugLog(false); }, kBuySdk, "setAFDebugLog", "(Z)V", "false"},
    });
    java.calls.clear();
    // Four arguments select another overload than the five-argument call in the table, and this
    // one must not reach Java at all.
    Buy::Init(2007, "afkey", "appid", "399");  // the iOS form
    EXPECT_TRUE(java.calls.empty());

    java.SetResult(kBuySdk, "getUserType", Int(3));
    java.SetString(kBuySdk, "getChannel", "google");
    EXPECT_EQ(Buy::GetUserType(), 3);
    EXPECT_EQ(Buy::GetChannel(), "google");
    // nullopt stands for a Java null, which the wrapper must turn into an empty string.
    java.SetString(kBuySdk, "getChannel", std::nullopt);
    EXPECT_EQ(Buy::GetChannel(), "");
}

TEST_F(CallShapes, ABTest) {
    Check({
        {"init", [] { AB::Init(399, 2009); }, kABTest, "init", "(II)V", "399,2009"},
        {"fectch without user data",
         [] {
             AB::Fectch("ABTestManager", "OnFetchFinish", {4, 5});
         },
         kABTest, "fectch", "(SS[I)V", "\"ABTestManager\",\"OnFetchFinish\",[4,5]"},
        {"fectch with user type and channel", [] { AB::Fectch("ABTestManager", "OnFetchFinish", {}, 2, "200"); },
         kABTest, "fectch", "(SS[IIS)V", "\"ABTestManager\",\"OnFetchFinish\",[],2,\"200\""},
        {"canReadCfgValue", [] { (void)AB::CanReadCfgValue(); }, kABTest, "canReadCfgValue", "()Z", ""},
        {"containsKey", [] { (void)AB::ContainsKey("k"); }, kABTest, "containsKey", "(S)Z", "\"k\""},
        {"getStringCfgValue", [] { (void)AB::GetStringCfgValue("k"); }, kABTest, "getStringCfgValue", "(S)S", "\"k\""},
        {"getIntCfgValue", [] { (void)AB::GetIntCfgValue("k"); }, kABTest, "getIntCfgValue", "(S)I", "\"k\""},
        {"enableLog", [] { AB::EnableLog(true); }, kABTest, "enableLog", "(Z)V", "true"},
    });
    java.SetResult(kABTest, "containsKey", Bool(true));
    java.SetString(kABTest, "getStringCfgValue", "9");
    java.SetResult(kABTest, "getIntCfgValue", Int(9));
    EXPECT_TRUE(AB::ContainsKey("a"));
    EXPECT_EQ(AB::GetStringCfgValue("a"), "9");
    EXPECT_EQ(AB::GetIntCfgValue("a"), 9);
}

TEST_F(CallShapes, RecommendDialogProcessServiceAndUtility) {
    using D = OrboRecommenDialogInterfaces;
    Check({
        {"OnGameResume", [] { D::OnGameResume(); }, kDialog, "OnGameResume", "()V", ""},
        {"HeartBeat", [] { D::HeartBeat(); }, kDialog, "HeartBeat", "()V", ""},
        {"EnableLog", [] { D::EnableLog(false); }, kDialog, "EnableLog", "(Z)V", "false"},
        {"Set103ProtocolFunID", [] { D::Set103ProtocolFunID("2009"); }, kDialog, "Set103ProtocolFunID", "(S)V",
         "\"2009\""},
        {"interval 1", [] { D::SetRecommenDialogShowIntervalTime1(1440); }, kDialog,
         "SetRecommenDialogShowIntervalTime1", "(I)V", "1440"},
        {"interval 2", [] { D::SetRecommenDialogShowIntervalTime2(2880); }, kDialog,
         "SetRecommenDialogShowIntervalTime2", "(I)V", "2880"},
        {"flag", [] { (void)D::GetEnterGameByRecommenDialogFlagAndConsumeIt(); }, kDialog,
         "GetEnterGameByRecommenDialogFlagAndConsumeIt", "()Z", ""},
        {"SetFunction", [] { OrboProcessDaemonInterfaces::SetFunction("FunctionKeyRecommenDialog", true); }, kDaemon,
         "SetFunction", "(SZ)V", "\"FunctionKeyRecommenDialog\",true"},
        {"custom e-mail joins the infos, each followed by a line break",
         [] {
             OrboUtil::sendEmailWithCustomCommonInfo("help@x", "subj", {"x", "y"}, "sugg", "info");
         },
         kUtil, "sendEmailWithCustomCommonInfo", "(SSSSS)V", "\"help@x\",\"subj\",\"x\ny\n\",\"sugg\",\"info\""},
        {"custom e-mail without infos", [] { OrboUtil::sendEmailWithCustomCommonInfo("help@x", "subj", {}, "", ""); },
         kUtil, "sendEmailWithCustomCommonInfo", "(SSSSS)V", "\"help@x\",\"subj\",\"\",\"\",\"\""},
        {"common e-mail", [] { OrboUtil::sendEmailWithCommonInfo("a", "b", {"z"}); }, kUtil, "sendEmailWithCommonInfo",
         "(SSS)V", "\"a\",\"b\",\"z\n\""},
        {"vibrator", [] { OrboUtil::Vibrator(40); }, kUtil, "vibrator", "(I)V", "40"},
    });
    java.calls.clear();
    java.SetResult(kUtil, "getScreenWidth", Int(1080));
    java.SetResult(kUtil, "getScreenHeight", Int(1920));
    EXPECT_EQ(OrboUtil::GetScreenSize(), std::make_pair(1080, 1920));
    ASSERT_EQ(java.calls.size(), 2u);
    EXPECT_EQ(java.calls[0].method, "getScreenWidth");
    EXPECT_EQ(java.calls[1].method, "getScreenHeight");
}

// The utility's class handle outlives an engine; it must still reach the current one.
TEST(CallShapesAcrossEngines, UtilityHandleFollowsTheCurrentEngine) {
    // The engine and the fake are destroyed at the end of each pass, so the second pass meets
    // whatever the wrapper kept from the first.
    for (int run = 0; run < 2; ++run) {
        eng::Engine e(Headless());
        FakeJavaSide java(e);
        java.AddUtil();
        // Sends 10 and then 11, so an argument can be traced to its run. A handle still tied to
        // the first engine would leave the second fake's list empty and stop at the ASSERT.
        OrboUtil::Vibrator(10 + run);
        ASSERT_EQ(java.calls.size(), 1u);
        EXPECT_EQ(Render(java.calls[0].args), std::to_string(10 + run));
        EXPECT_EQ(java.failedCalls(), 0u);
    }
}

}  // namespace
