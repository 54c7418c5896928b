// The smaller stand-ins: remote config, recommend dialog, process service, utilities,
// attribution, and the configuration file of the Java side.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/JavaSideFixture.h"
#include "platform/audio/Vibration.h"
#include "platform/base/BuildInfo.h"

namespace {

using eng::JavaClass;
using eng::JavaString;
using jstest::Options;

// These names, like the method names passed to CallStatic, are plain strings that the compiler
// cannot check, so odd spellings such as "fectch" or "RecommenDialog" have to stay as they are for
// a call to find its target.
constexpr const char* kAB = "com.orbo.companysdk.abtest.OrboABTestManager";
constexpr const char* kBuy = "com.orbo.companysdk.buysdk.OrboBuySDKManager";
constexpr const char* kDialog = "com.orbo.company.recommenddialog.RecommenDialog";
constexpr const char* kDaemon = "com.orbo.company.orboprocessdaemon.MainService";
constexpr const char* kUtil = "com.orbo.util.Util";

// Starts one fetch and returns before it is answered. The answer goes to OnFetchFinish on the
// object named "ABTestManager", so a test makes a receiver of that name first and then runs the
// engine past the latency to see "1" for success or "0" for failure.
void Fetch() {
    JavaClass(kAB).CallStatic("fectch", std::string("ABTestManager"), std::string("OnFetchFinish"),
                              std::vector<int32_t>{1, 2}, 0, std::string("200"));
}

TEST(RemoteConfig, ServesTheServerFileAfterASuccessfulFetch) {
    jstest::TempDir data;
    eng::Engine e{Options(data.path())};
    eng::JavaSide::Install(e, {});
    auto* r = jstest::MakeReceiver(e, "ABTestManager");
    JavaClass ab(kAB);
    // Written after Install but before the fetch. The two checks below show that the file's
    // presence alone makes nothing readable: values appear once a fetch has succeeded.
    jstest::WriteAll(data.path() / "remote-config.json", R"({"a": "9", "n": 12, "s": "text", "f": 1.5})");
    EXPECT_FALSE(ab.CallStatic<bool>("canReadCfgValue"));
    EXPECT_FALSE(ab.CallStatic<bool>("containsKey", std::string("a")));
    Fetch();
    // 1.1 seconds is enough to outlast the default latency, which this test leaves unset.
    jstest::Run(e, 1.1);
    EXPECT_EQ(r->Args("OnFetchFinish"), std::vector<std::string>{"1"});
    EXPECT_TRUE(ab.CallStatic<bool>("canReadCfgValue"));
    EXPECT_TRUE(ab.CallStatic<bool>("containsKey", std::string("a")));
    EXPECT_EQ(ab.CallStatic<JavaString>("getStringCfgValue", std::string("a")), JavaString("9"));
    // A JSON number is readable both ways, as the text "12" and as the integer 12. Text that is no
    // number and the fraction 1.5 both read as 0 through the integer getter, so 1.5 is not cut
    // down to 1.
    EXPECT_EQ(ab.CallStatic<JavaString>("getStringCfgValue", std::string("n")), JavaString("12"));
    EXPECT_EQ(ab.CallStatic<int32_t>("getIntCfgValue", std::string("n")), 12);
    EXPECT_EQ(ab.CallStatic<int32_t>("getIntCfgValue", std::string("s")), 0);
    EXPECT_EQ(ab.CallStatic<int32_t>("getIntCfgValue", std::string("f")), 0);
    // An unknown key gives a null string, which a caller can tell from an empty one; a null key is
    // simply not contained.
    EXPECT_FALSE(ab.CallStatic<JavaString>("getStringCfgValue", std::string("missing")).has_value());
    EXPECT_FALSE(ab.CallStatic<bool>("containsKey", nullptr));

    // The server withdraws a; then its file breaks: that fetch fails and keeps what was fetched.
    jstest::WriteAll(data.path() / "remote-config.json", R"({"n": 13})");
    // A successful fetch replaces the whole set of values instead of merging into it, so a
    // disappears while n moves from 12 to 13.
    Fetch();
    jstest::Run(e, 1.1);
    EXPECT_FALSE(ab.CallStatic<bool>("containsKey", std::string("a")));
    EXPECT_EQ(ab.CallStatic<int32_t>("getIntCfgValue", std::string("n")), 13);
    jstest::WriteAll(data.path() / "remote-config.json", R"({"n": )");
    Fetch();
    jstest::Run(e, 1.1);
    // The receiver collects answers over the whole test: two successes, then "0" for the cut-off
    // JSON. After that failure n still reads 13, and the log names the file that could not be
    // read.
    EXPECT_EQ(r->Args("OnFetchFinish"), (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(ab.CallStatic<int32_t>("getIntCfgValue", std::string("n")), 13);
    EXPECT_TRUE(e.log().Contains("remote-config.json"));
}

TEST(RemoteConfig, ConfiguredValuesLatencyFailureAndSilence) {
    eng::Engine e{Options()};
    eng::JavaSideConfig config;
    config.remoteConfig.values = {{"k", "5"}};
    config.remoteConfig.latency = 3.0;
    auto& side = eng::JavaSide::Install(e, config);
    auto* r = jstest::MakeReceiver(e, "ABTestManager");
    Fetch();
    // The two runs bracket the 3.0 second latency: nothing has come by 2.9, and the answer is
    // there by 3.1.
    jstest::Run(e, 2.9);
    EXPECT_TRUE(r->got.empty());
    jstest::Run(e, 0.2);
    EXPECT_EQ(r->Args("OnFetchFinish"), std::vector<std::string>{"1"});
    EXPECT_EQ(JavaClass(kAB).CallStatic<int32_t>("getIntCfgValue", std::string("k")), 5);

    // config() gives access to the live settings, so the change counts for the next fetch without
    // installing the Java side again. The failed fetch leaves k at 5.
    side.abTest().config().fail = true;
    Fetch();
    jstest::Run(e, 3.1);
    EXPECT_EQ(r->Args("OnFetchFinish"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(JavaClass(kAB).CallStatic<int32_t>("getIntCfgValue", std::string("k")), 5);

    // fail is still set here, and silent wins over it: not even a "0" arrives in 30 seconds, so
    // the receiver stays at two messages. The unanswered fetch is still counted, which makes
    // three.
    side.abTest().config().silent = true;
    Fetch();
    jstest::Run(e, 30);
    EXPECT_EQ(r->got.size(), 2u);
    EXPECT_EQ(side.abTest().fetches(), 3);
}

TEST(RecommendDialog, TheEnteredFlagIsAnsweredOnce) {
    eng::Engine e{Options()};
    eng::JavaSideConfig config;
    config.enteredThroughRecommendDialog = true;
    auto& side = eng::JavaSide::Install(e, config);
    JavaClass dialog(kDialog);
    EXPECT_TRUE(dialog.CallStatic<bool>("GetEnterGameByRecommenDialogFlagAndConsumeIt"));
    EXPECT_FALSE(dialog.CallStatic<bool>("GetEnterGameByRecommenDialogFlagAndConsumeIt"));
    side.recommendDialog().SetEnteredThroughDialog(true);
    EXPECT_TRUE(dialog.CallStatic<bool>("GetEnterGameByRecommenDialogFlagAndConsumeIt"));

    dialog.CallStatic("Set103ProtocolFunID", std::string("2009"));
    dialog.CallStatic("SetRecommenDialogShowIntervalTime1", 1440);
    dialog.CallStatic("SetRecommenDialogShowIntervalTime2", 2880);
    dialog.CallStatic("HeartBeat");
    dialog.CallStatic("OnGameResume");
    dialog.CallStatic("EnableLog", false);
    EXPECT_EQ(side.recommendDialog().protocol103FunId(), "2009");
    EXPECT_EQ(side.recommendDialog().intervalMinutes1(), 1440);
    EXPECT_EQ(side.recommendDialog().intervalMinutes2(), 2880);
    EXPECT_EQ(side.recommendDialog().heartbeats(), 1);
    // OnGameResume and EnableLog leave no state that is checked here; for them the test only asks
    // that no error was logged.
    EXPECT_EQ(e.log().errorCount(), 0u);

    eng::Engine fresh{Options()};
    eng::JavaSide::Install(fresh, {});
    EXPECT_FALSE(JavaClass(kDialog).CallStatic<bool>("GetEnterGameByRecommenDialogFlagAndConsumeIt"));
}

TEST(ProcessServiceAndAttribution, KeepTheirSettings) {
    eng::Engine e{Options()};
    eng::JavaSideConfig config;
    config.channel = "77";
    config.userType = 3;
    auto& side = eng::JavaSide::Install(e, config);
    JavaClass(kDaemon).CallStatic("SetFunction", std::string("FunctionKeyRecommenDialog"), true);
    EXPECT_TRUE(side.processService().IsOn("FunctionKeyRecommenDialog"));
    EXPECT_FALSE(side.processService().IsOn("Other"));
    EXPECT_EQ(JavaClass(kBuy).CallStatic<std::string>("getChannel"), "77");
    EXPECT_EQ(JavaClass(kBuy).CallStatic<int32_t>("getUserType"), 3);
    // Only the number of events is checked, not their contents.
    JavaClass(kBuy).CallStatic("afStaitistic", std::string(""), std::string(""), std::string("zindle_next_day"));
    EXPECT_EQ(side.buySdk().events(), 1);

    // Both engines are alive at this point. The static calls reach the Java side installed last,
    // which is why the channel reads "200" and no longer "77".
    eng::Engine defaults{Options()};
    eng::JavaSide::Install(defaults, {});
    EXPECT_EQ(JavaClass(kBuy).CallStatic<std::string>("getChannel"), "200");
    EXPECT_EQ(JavaClass(kBuy).CallStatic<int32_t>("getUserType"), 0);
}

TEST(Util, EmailGoesToTheOutboxVibrationAndScreenSize) {
    // Declared before the engine, so the engine is destroyed first and the directory outlives it.
    jstest::TempDir data;
    eng::Engine e{Options(data.path())};
    auto& side = eng::JavaSide::Install(e, {});
    JavaClass util(kUtil);
    util.CallStatic("sendEmailWithCustomCommonInfo", std::string("support@example.com"), std::string("Feedback"),
                    std::string("x\ny\n"), std::string("Love it"), std::string("v1.0"));
    util.CallStatic("sendEmailWithCommonInfo", std::string("support@example.com"), std::string("Second"),
                    std::string(""));
    const std::string outbox = jstest::ReadAll(data.path() / "outbox-email.txt");
    // The mail is not laid out in argument order: the fourth argument comes first as the body,
    // then a blank line, then the third and the fifth. "x\ny\n" brings its own line end, which
    // puts v1.0 on a line of its own.
    EXPECT_NE(outbox.find("To: support@example.com\nSubject: Feedback\n\nLove it\n\nx\ny\nv1.0\n"), std::string::npos)
        << outbox;
    // Both mails are in the one file, so a later mail does not overwrite an earlier one, and the
    // counter covers both send methods.
    EXPECT_NE(outbox.find("Subject: Second"), std::string::npos);
    EXPECT_EQ(side.util().emails(), 2);

    // Below the info text (the game's marker line) the common info, one line each.
    const std::string marker = "Please don't delete the important info below!--";
    eng::JavaSideConfig typed;
    typed.userType = 3;
    auto& again = eng::JavaSide::Install(e, typed);
    // util was made before this second Install, yet the mail lands in the new side's lastEmail(),
    // so a JavaClass can be kept across a replacement of the Java side.
    util.CallStatic("sendEmailWithCustomCommonInfo", std::string("help@example.com"), std::string("Zindle"),
                    std::string(""), std::string("My problem / suggestion is: "), marker);
    const std::string mail = again.util().lastEmail();
    const size_t below = mail.find(marker + "\n");
    ASSERT_NE(below, std::string::npos) << mail;
    // Skips the marker and the line break after it, leaving just the common info.
    const std::string info = mail.substr(below + marker.size() + 1);
    // rfind with position 0 matches only at the very start, so the version has to be the first
    // line. The names checked below begin with a line break to pin each one to the start of its
    // own line.
    EXPECT_EQ(info.rfind(std::string("App version: ") + eng::BuildInfo::version() + "\n", 0), 0u) << info;
    for (const char* line : {"\nBuild: ", "\nDevice: ", "\nOS: ", "\nLanguage: ", "\nUser type: 3\n"})
        EXPECT_NE(info.find(line), std::string::npos) << line << " in\n" << info;
    // Six line ends for six lines: the version and the five looked for above. A field added to the
    // common info changes this count.
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 6) << info;

    struct Locale {
        const char* env;
        const char* language;
    };
    // The encoding after "." and the modifier after "@" are cut off, so "pt_BR@latin" becomes
    // "pt_BR". "C", "POSIX", an empty value and null name no language and fall back to "en".
    for (const Locale& l : {Locale{"de_DE.UTF-8", "de_DE"}, Locale{"pt_BR@latin", "pt_BR"}, Locale{"C", "en"},
                            Locale{"POSIX", "en"}, Locale{"", "en"}, Locale{nullptr, "en"}, Locale{"fr", "fr"}})
        EXPECT_EQ(eng::javaside::UtilStandIn::Language(l.env), l.language) << (l.env ? l.env : "null");
    // A space becomes %20, not "+", and "&" has to become %26, because a bare one would end the
    // body and begin another field of the URL.
    EXPECT_EQ(eng::javaside::UtilStandIn::MailtoUrl("a@b.c", "Hi there", "1&2\n"),
              "mailto:a%40b.c?subject=Hi%20there&body=1%262%0A");

    util.CallStatic("vibrator", 40);
    EXPECT_EQ(e.Get<eng::Vibration>().count(), 1u);
    EXPECT_EQ(e.Get<eng::Vibration>().lastDuration(), 40);

    // The size reported until one is set, in portrait shape.
    EXPECT_EQ(util.CallStatic<int32_t>("getScreenWidth"), 1080);
    EXPECT_EQ(util.CallStatic<int32_t>("getScreenHeight"), 1920);
    side.util().SetScreenSize(800, 600);
    EXPECT_EQ(util.CallStatic<int32_t>("getScreenWidth"), 800);
    EXPECT_EQ(util.CallStatic<int32_t>("getScreenHeight"), 600);
}

TEST(JavaSideConfigFile, OverridesAnySubsetAndRefusesWrongTypes) {
    eng::JavaSideConfig c;
    std::string error;
    // Fields the text does not name keep their defaults, inside nested objects too: channel stays
    // "200" and the currency symbol "$". The number 1 under values is stored as the text "1".
    ASSERT_TRUE(eng::JavaSideConfig::FromJsonText(
        R"({"userType": 2, "cash": {"latency": 0.05, "failureRate": 0.25, "country": "DE"},
            "remoteConfig": {"values": {"a": 1, "b": "x"}}})",
        c, &error))
        << error;
    EXPECT_EQ(c.userType, 2);
    EXPECT_EQ(c.channel, "200");
    EXPECT_DOUBLE_EQ(c.cash.latency, 0.05);
    EXPECT_DOUBLE_EQ(c.cash.failureRate, 0.25);
    EXPECT_EQ(c.cash.country, "DE");
    EXPECT_EQ(c.cash.currencySymbol, "$");
    EXPECT_EQ(c.remoteConfig.values, (std::map<std::string, std::string>{{"a", "1"}, {"b", "x"}}));

    // A copy to compare with, since a refused text must leave userType at 2. The error names the
    // offending field, and a root that is not an object is refused as well.
    eng::JavaSideConfig kept = c;
    EXPECT_FALSE(eng::JavaSideConfig::FromJsonText(R"({"userType": "two"})", c, &error));
    EXPECT_NE(error.find("userType"), std::string::npos);
    EXPECT_EQ(c.userType, kept.userType);
    EXPECT_FALSE(eng::JavaSideConfig::FromJsonText("[1]", c, &error));

    // The cash-out threshold: US dollars above zero, $10 unless set.
    EXPECT_DOUBLE_EQ(eng::JavaSideConfig{}.cash.cashOutThreshold, 10.0);
    ASSERT_TRUE(eng::JavaSideConfig::FromJsonText(R"({"cash": {"cashOutThreshold": 2.5}})", c, &error)) << error;
    EXPECT_DOUBLE_EQ(c.cash.cashOutThreshold, 2.5);
    // Zero, a negative number and text are each refused with the field's name in the error, and c
    // keeps the 2.5 from the last accepted text.
    for (const char* bad : {R"({"cash": {"cashOutThreshold": 0}})", R"({"cash": {"cashOutThreshold": -1}})",
                            R"({"cash": {"cashOutThreshold": "ten"}})"}) {
        EXPECT_FALSE(eng::JavaSideConfig::FromJsonText(bad, c, &error)) << bad;
        EXPECT_NE(error.find("cashOutThreshold"), std::string::npos) << error;
        EXPECT_DOUBLE_EQ(c.cash.cashOutThreshold, 2.5);
    }

    jstest::TempDir data;
    // The file has to exist before Install, which is called below without a config and so takes
    // its settings from the data directory. A readyDelay of 0 is accepted, unlike a threshold of
    // 0.
    jstest::WriteAll(data.path() / "javaside.json", R"({"channel": "9", "cash": {"readyDelay": 0}})");
    eng::Engine e{Options(data.path())};
    auto& side = eng::JavaSide::Install(e);
    EXPECT_EQ(side.config().channel, "9");
    EXPECT_DOUBLE_EQ(side.config().cash.readyDelay, 0.0);
}

}  // namespace
