// The bridge's contract: typed calls reach the registered method; anything JNI would
// refuse fails loudly (an error in the log, the default result, nothing received).
#include <gtest/gtest.h>

#include "support/JavaSideFixture.h"

namespace {

using eng::JavaClass;
using eng::JavaString;
using eng::JavaValue;
using jstest::Options;

// The calls below use this dotted name as it stands, while the descriptors next to it write class
// names with slashes, as JNI does.
constexpr const char* kProbe = "org.example.Probe";

// gtest builds a new fixture for each test, so the engine, its registrations, the log and the
// counters start fresh, and the tests can compare absolute counts such as one error or four
// received calls.
class BridgeTest : public ::testing::Test {
protected:
    eng::Engine engine{Options()};
    eng::InProcessJavaBackend& java() { return *engine.Get<eng::JavaBridge>().inProcess(); }
    // One entry per handler run, in call order, each holding that run's arguments. A refused call
    // must leave this list as it was.
    std::vector<std::vector<JavaValue>> received;

    void SetUp() override {
        // Makes a handler that notes its arguments and then answers with a fixed value. The result
        // is captured by copy because the handler outlives SetUp.
        auto record = [this](JavaValue result) {
            return [this, result](std::span<const JavaValue> a) {
                // The span is only a view of the caller's arguments, so they are copied to stay
                // readable after the call has returned.
                received.emplace_back(a.begin(), a.end());
                return result;
            };
        };
        java().Register(kProbe, "mix", "(IZLjava/lang/String;[I)V", record(JavaValue{}));
        java().Register(kProbe, "name", "()Ljava/lang/String;", record(JavaValue(JavaString("probe"))));
        // A default JavaString holds no value and stands for a Java null, which is not the same as
        // an empty text.
        java().Register(kProbe, "nothing", "()Ljava/lang/String;", record(JavaValue(JavaString())));
        // The two overloads answer 41 and 42, so the result alone tells which one ran.
        java().Register(kProbe, "count", "(I)I", record(JavaValue(int32_t{41})));
        java().Register(kProbe, "count", "(II)I", record(JavaValue(int32_t{42})));  // an overload
        java().Register(kProbe, "liar", "()Z", record(JavaValue(int32_t{1})));      // answers the wrong type
        java().Register(kProbe, "list", "()[I", record(JavaValue(eng::JavaIntArray{3, 4})));
    }
};

TEST_F(BridgeTest, TypedArgumentsAndResultsCrossUnchanged) {
    JavaClass probe(kProbe);
    // The descriptor comes from the C++ types: int gives I, bool Z, a literal String, a vector of
    // int32_t [I, and no result type V. Together they form (IZLjava/lang/String;[I)V, the
    // registered shape of mix.
    probe.CallStatic("mix", 7, true, "text", std::vector<int32_t>{1, 2});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(received[0][0]), 7);
    EXPECT_EQ(std::get<bool>(received[0][1]), true);
    EXPECT_EQ(std::get<JavaString>(received[0][2]), JavaString("text"));
    EXPECT_EQ(std::get<eng::JavaIntArray>(received[0][3]), (eng::JavaIntArray{1, 2}));

    // A null String stays null, whichever way it is written.
    probe.CallStatic("mix", 0, false, JavaString(), std::vector<int32_t>{});
    // A bare nullptr has to count as a String in the descriptor, or the lookup of mix would fail
    // and nothing would be received.
    probe.CallStatic("mix", 0, false, nullptr, std::vector<int32_t>{});
    probe.CallStatic("mix", 0, false, static_cast<const char*>(nullptr), std::vector<int32_t>{});
    ASSERT_EQ(received.size(), 4u);
    // Starts at 1 because entry 0 is the first call, which carried "text"; entries 1 to 3 are the
    // three ways of writing null.
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(std::get<JavaString>(received[i][2]).has_value()) << i;

    EXPECT_EQ(probe.CallStatic<JavaString>("name"), JavaString("probe"));
    EXPECT_FALSE(probe.CallStatic<JavaString>("nothing").has_value());
    // Read as std::string, a null result becomes empty text, so a caller that must tell null from
    // empty has to ask for JavaString.
    EXPECT_EQ(probe.CallStatic<std::string>("nothing"), "");
    EXPECT_EQ(probe.CallStatic<int32_t>("count", 1), 41);
    EXPECT_EQ(probe.CallStatic<int32_t>("count", 1, 2), 42);
    EXPECT_EQ(probe.CallStatic<eng::JavaIntArray>("list"), (eng::JavaIntArray{3, 4}));
    EXPECT_EQ(engine.log().errorCount(), 0u);
    EXPECT_EQ(engine.Get<eng::JavaBridge>().failedCalls(), 0u);
}

TEST_F(BridgeTest, WhatJniRefusesFailsLoudlyWithTheDefaultResult) {
    struct Case {
        const char* what;
        std::function<int32_t()> call;  // returns the result as int for comparison
        const char* logged;
    };
    JavaClass probe(kProbe);
    JavaClass missing("org.example.Missing");
    // Cases with a bool result map false to 0, so one comparison with 0 covers the default of both
    // types.
    const Case cases[] = {
        {"unknown class", [&] { return missing.CallStatic<int32_t>("count", 1); }, "NoClassDefFoundError"},
        {"unknown method", [&] { return probe.CallStatic<int32_t>("cuont", 1); }, "NoSuchMethodError"},
        {"argument of the wrong type", [&] { return probe.CallStatic<int32_t>("count", true); }, "(Z)I"},
        {"too many arguments", [&] { return probe.CallStatic<int32_t>("count", 1, 2, 3); }, "(III)I"},
        {"result of the wrong type", [&] { return probe.CallStatic<bool>("count", 1) ? 1 : 0; }, "(I)Z"},
        {"string result read as int", [&] { return probe.CallStatic<int32_t>("name"); }, "()I"},
        {"the Java side answers the wrong type", [&] { return probe.CallStatic<bool>("liar") ? 1 : 0; },
         "returned int"},
    };
    // The log is cumulative over the cases, so the expected count goes up by exactly one per case;
    // a call that logged twice would fail here too.
    size_t errors = engine.log().errorCount();
    for (const auto& c : cases) {
        const size_t before = received.size();
        // Zero can't come from a handler by accident: count answers 41 or 42, and liar's refused
        // answer is 1.
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(engine.log().errorCount(), ++errors) << c.what;
        EXPECT_TRUE(engine.log().Contains(c.logged)) << c.what;
        // liar is left out because its call shape ()Z is valid: the handler has to run before its
        // int answer can be found wrong.
        if (std::string(c.what) != "the Java side answers the wrong type") {
            EXPECT_EQ(received.size(), before) << c.what << ": the method must not run";
        }
    }
    EXPECT_EQ(engine.Get<eng::JavaBridge>().failedCalls(), std::size(cases));
}

TEST_F(BridgeTest, RawCallsAreCheckedAgainstTheDeclaredParameters) {
    // A backend caller that builds its own argument array (as a JNI layer would).
    std::vector<JavaValue> args{JavaValue(JavaString("7"))};
    auto r = engine.Get<eng::JavaBridge>().Call(kProbe, "count", "(I)I", args);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(engine.log().errorCount(), 1u);
}

TEST_F(BridgeTest, MalformedRegistrationsAreRefused) {
    // The first six are broken descriptors: empty, no parentheses, unclosed, unknown type Q, no
    // return type, and text after the return type. The last two are well-formed JNI, but Object
    // and long are not types this backend accepts.
    for (const char* sig : {"", "I", "(I", "(Q)V", "(I)", "(I)VV", "(Ljava/lang/Object;)V", "(J)V"}) {
        EXPECT_FALSE(java().Register(kProbe, "bad", sig, [](std::span<const JavaValue>) { return JavaValue{}; }))
            << sig;
        EXPECT_FALSE(java().HasMethod(kProbe, "bad", sig)) << sig;
    }
    EXPECT_TRUE(java().Register(kProbe, "good", "(Ljava/lang/String;[IZ)[I",
                                [](std::span<const JavaValue>) { return JavaValue(eng::JavaIntArray{}); }));
}

TEST(JavaSideBridge, EveryStandInRefusesAWrongCallShape) {
    eng::Engine engine{Options()};
    eng::JavaSide::Install(engine, {});
    // Each is a plausible mistake of a wrapper: swapped, missing or mistyped arguments.
    JavaClass stats("com.orbo.companysdk.statistic.OrboStatisticsManager");
    JavaClass kestro("com.orbo.companysdk.kestrosdk.OrboKestroSDK");
    JavaClass util("com.orbo.util.Util");
    JavaClass ab("com.orbo.companysdk.abtest.OrboABTestManager");
    // Arguments swapped: this asks for (Ljava/lang/String;Z)V, while the method takes the boolean
    // first, as in the passing call further down.
    stats.CallStatic("upload19Statistics", std::string("200"), true);
    stats.CallStatic("upload103Statistics", std::string("zindle_enter"), 2009, std::string(""), std::string(""),
                     std::string(""));
    kestro.CallStatic("launchEvent", std::string("KestroSDK"), 3, std::string("OnLaunchEventFinish"));
    kestro.CallStatic("getCash");  // the Java name starts with a capital letter
    // The name is right here, but GetCash doesn't return an int. The return type is part of the
    // lookup, so the call gets the default 0.
    EXPECT_EQ(kestro.CallStatic<int32_t>("GetCash"), 0);
    util.CallStatic("vibrator", true);
    // The int array that belongs in third place is missing.
    ab.CallStatic("fectch", std::string("ABTestManager"), std::string("OnFetchFinish"), 5);
    // One error for each of the seven calls above.
    EXPECT_EQ(engine.log().errorCount(), 7u);
    EXPECT_EQ(engine.Get<eng::JavaBridge>().failedCalls(), 7u);
    EXPECT_TRUE(jstest::LoggedLines(engine).empty()) << "a refused call is not received";
    // The right shapes pass.
    stats.CallStatic("upload19Statistics", true, std::string("200"));
    kestro.CallStatic("launchEvent", 3, std::string("KestroSDK"), std::string("OnLaunchEventFinish"));
    EXPECT_EQ(engine.log().errorCount(), 7u);
    EXPECT_EQ(jstest::LoggedLines(engine).size(), 2u);
}

}  // namespace
