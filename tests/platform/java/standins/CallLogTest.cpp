// java-calls.jsonl: one line per received call and per answer, JSON types as the Java
// types, secrets masked, written at frame ends and on shutdown.
#include <gtest/gtest.h>

#include "platform/base/SecretMask.h"

#include "support/JavaSideFixture.h"

namespace {

using eng::JavaClass;
using eng::JavaString;
using jstest::Options;
using nlohmann::json;

constexpr const char* kStats = "com.orbo.companysdk.statistic.OrboStatisticsManager";
constexpr const char* kBuy = "com.orbo.companysdk.buysdk.OrboBuySDKManager";
constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
constexpr const char* kAB = "com.orbo.companysdk.abtest.OrboABTestManager";

TEST(CallLog, ArgumentsKeepTheirJavaTypes) {
    eng::Engine e{Options()};
    eng::JavaSide::Install(e, {});
    // Moves the engine's clock off zero, so the time stamp checked below can't pass by being left
    // at its default.
    jstest::Run(e, 1.5);
    // The quote and the line break in the fourth argument would break a one-line JSON record if
    // they weren't escaped.
    JavaClass(kStats).CallStatic("upload101Statistics", 12, std::string("op"), JavaString(), std::string("in\"\n"),
                                 std::string("tab"), false);
    JavaClass(kAB).CallStatic("fectch", std::string("ABTestManager"), std::string("OnFetchFinish"),
                              std::vector<int32_t>{3, -4}, 2, nullptr);
    auto lines = jstest::LoggedLines(e);
    ASSERT_EQ(lines.size(), 2u);
    const json& a = lines[0];
    EXPECT_EQ(a["class"], kStats);
    EXPECT_EQ(a["method"], "upload101Statistics");
    EXPECT_NEAR(a["t"].get<double>(), 1.5, 0.02);
    const json& args = a["args"];
    ASSERT_EQ(args.size(), 6u);
    // The type is checked apart from the value because nlohmann compares numbers across types:
    // 12.0 would also equal 12.
    EXPECT_TRUE(args[0].is_number_integer());
    EXPECT_EQ(args[0], 12);
    EXPECT_EQ(args[1], "op");
    // A null String is logged as JSON null, so the log keeps it apart from an empty text.
    EXPECT_TRUE(args[2].is_null());
    EXPECT_EQ(args[3], "in\"\n");
    EXPECT_TRUE(args[5].is_boolean());
    EXPECT_EQ(args[5], false);
    const json& f = lines[1]["args"];
    EXPECT_EQ(f[2], json::array({3, -4}));
    EXPECT_EQ(f[3], 2);
    EXPECT_TRUE(f[4].is_null());
}

TEST(CallLog, AnswersAreLogged) {
    eng::Engine e{Options()};
    auto& side = eng::JavaSide::Install(e, {});
    jstest::MakeReceiver(e, "KestroSDK");
    // Sends an answer with no Java call before it, so the log holds this one line.
    side.cash().SendNow("KestroSDK", "OnUpdateUserInfoFinish", "1");
    auto lines = jstest::LoggedLines(e);
    ASSERT_EQ(lines.size(), 1u);
    // An answer is kept under "send", with the receiving object, its method and the argument,
    // where a call has "class", "method" and "args".
    EXPECT_EQ(lines[0]["send"], (json{{"object", "KestroSDK"}, {"method", "OnUpdateUserInfoFinish"}, {"arg", "1"}}));
    EXPECT_TRUE(lines[0]["t"].is_number());
}

TEST(CallLog, MaskShowsNoCharacterOfTheSecretButTellsKeysApart) {
    const std::string a = "ABCDEFGHIJKLMNOPQRSTUVWXY", b = "ABCDEFGHIJKLMNOPQRSTUVWXZ";
    const std::string ma = eng::SecretMask::Mask(a), mb = eng::SecretMask::Mask(b);
    EXPECT_TRUE(ma.starts_with("***(25 #")) << ma;
    EXPECT_EQ(ma.size(), std::string("***(25 #123456)").size()) << ma;
    EXPECT_NE(ma, mb);                        // two keys one letter apart differ
    EXPECT_EQ(ma, eng::SecretMask::Mask(a));  // and one key always masks the same
    // No run of two characters of the key survives, so no prefix or suffix is shown.
    for (size_t i = 0; i + 1 < a.size(); ++i) EXPECT_EQ(ma.find(a.substr(i, 2)), std::string::npos) << ma;
    EXPECT_EQ(eng::SecretMask::Mask("ABCDEFGH"), "***(8)");  // short ones: the length only
    EXPECT_EQ(eng::SecretMask::Mask(""), "***(0)");
}

TEST(CallLog, SecretsNeverReachTheFile) {
    jstest::TempDir dir;
    const std::string productKey = "PRODUCTKEYPRODUCTKEY0001";
    const std::string accessKey = "ACCESSKEYACCESSKEYACCESSKEY00001";
    const std::string apiKey = "APIKEYAPIKEYAPIKEYAPIKEY1";
    const std::string apiSecret = "APISECRETAPISECRETAPISECRET00001";
    const std::string uploadKey = "UPLOADKEYUPLOADKEY";
    {
        eng::Engine e{Options(dir.path())};
        eng::JavaSide::Install(e, {});
        JavaClass(kBuy).CallStatic("init", 2007, std::string("399"), productKey, accessKey, false);
        JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, apiKey, apiSecret, false,
                                      false, uploadKey, std::string(""));
        auto buy = jstest::CallsTo(e, "init");
        ASSERT_EQ(buy.size(), 2u);
        const auto M = [](const std::string& k) { return eng::SecretMask::Mask(k); };
        EXPECT_EQ(buy[0]["args"], json::array({2007, "399", M(productKey), M(accessKey), false}));
        EXPECT_EQ(buy[1]["args"],
                  json::array({"399", "391", 489, 0, M(apiKey), M(apiSecret), false, false, M(uploadKey), "***(0)"}));
        e.Frame(1.0f / 60);
    }
    const std::string text = jstest::ReadAll(dir.path() / "java-calls.jsonl");
    EXPECT_NE(text.find("\"399\""), std::string::npos);
    // Not the key, nor its first four characters as the old mask showed them.
    for (const auto& s : {productKey, accessKey, apiKey, apiSecret, uploadKey}) {
        EXPECT_EQ(text.find(s), std::string::npos) << s;
        EXPECT_EQ(text.find(s.substr(0, 4)), std::string::npos) << s;
    }
}

TEST(CallLog, WrittenAtFrameEndAndOnShutdownNeverWhenEmpty) {
    jstest::TempDir dir;
    const auto file = dir.path() / "java-calls.jsonl";
    {
        eng::Engine e{Options(dir.path())};
        eng::JavaSide::Install(e, {});
        jstest::Run(e, 0.5);
        EXPECT_FALSE(std::filesystem::exists(file)) << "no calls, no file";
        // The call is made between frames, so its line waits in memory until the next Frame.
        JavaClass(kStats).CallStatic("upload19Statistics", true, std::string("200"));
        EXPECT_FALSE(std::filesystem::exists(file)) << "buffered until the frame ends";
        e.Frame(1.0f / 60);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(jstest::ReadAll(file).find("upload19Statistics") != std::string::npos, true);
        // No frame follows this call before the engine is destroyed, so its line can reach the
        // file only through shutdown.
        JavaClass(kStats).CallStatic("enableLog", true);
        EXPECT_EQ(jstest::ReadAll(file).find("enableLog"), std::string::npos);
    }  // shutdown writes the rest
    const std::string text = jstest::ReadAll(file);
    EXPECT_NE(text.find("enableLog"), std::string::npos);
    // Every line is one JSON object.
    size_t lines = 0;
    std::istringstream in(text);
    // json::accept checks the syntax without throwing, so a bad line is reported and the loop goes
    // on to the next.
    for (std::string l; std::getline(in, l); ++lines) EXPECT_TRUE(json::accept(l)) << l;
    // Two calls, two lines: shutdown adds the enableLog line and doesn't write the first one
    // again.
    EXPECT_EQ(lines, 2u);
}

TEST(CallLog, TextThatIsNotUtf8StillMakesValidLines) {
    eng::Engine e{Options()};
    eng::JavaSide::Install(e, {});
    // \xff can never occur in UTF-8, and \xc3 opens a two-byte sequence that "(" doesn't complete.
    // \x01 is a valid control character, and the last three bytes are a whole euro sign.
    JavaClass(kStats).CallStatic("upload19Statistics", true, std::string("a\xff\xc3(b\x01\xe2\x82\xac"));
    ASSERT_EQ(jstest::CallLog(e).recent().size(), 1u);
    const std::string& line = jstest::CallLog(e).recent().back();
    ASSERT_TRUE(json::accept(line)) << line;
    // Each bad byte becomes one U+FFFD, and the "(" after \xc3 is kept, not swallowed with it. The
    // control character and the euro sign come back unchanged after parsing.
    EXPECT_EQ(json::parse(line)["args"][1], "a\xEF\xBF\xBD\xEF\xBF\xBD(b\x01\xe2\x82\xac");
}

TEST(CallLog, StringsAreWrittenWithTheShortestEscapes) {
    struct Case {
        const char* arg;
        const char* written;  // as the line holds it, quotes included
    };
    const Case cases[] = {
        {"plain text, digits 0123 and ~!@#$%^&*()", "\"plain text, digits 0123 and ~!@#$%^&*()\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"bell\x07 esc\x1b del\x7f", "\"bell\\u0007 esc\\u001b del\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        eng::Engine e{Options()};
        eng::JavaSide::Install(e, {});
        JavaClass(kStats).CallStatic("upload19Statistics", true, std::string(c.arg));
        const std::string& line = jstest::CallLog(e).recent().back();
        EXPECT_NE(line.find(std::string(",") + c.written + "]"), std::string::npos) << line;
        ASSERT_TRUE(json::accept(line)) << line;
        EXPECT_EQ(json::parse(line)["args"][1], c.arg);
    }
}

}  // namespace
