// The JNI backend over a real JVM: argument shapes, lookups that fail, Java exceptions,
// the stand-ins' Java classes, answers from Java threads, and a long run of calls.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "JniFixture.h"
#include "support/AddressSanitizer.h"

namespace {

using eng::JavaClass;
using eng::JavaIntArray;
using eng::JavaString;
using jnitest::JniEngine;

const JavaClass kProbe("com.zindle.probe.Probe");

TEST(JniBackendTest, EveryArgumentAndResultShapeCrossesTheJvm) {
    JniEngine j;
    EXPECT_EQ(kProbe.CallStatic<int32_t>("add", 40, 2), 42);
    EXPECT_EQ(kProbe.CallStatic<int32_t>("add", INT32_MIN, -1), INT32_MAX);  // Java int arithmetic
    EXPECT_TRUE(kProbe.CallStatic<bool>("not", false));
    EXPECT_FALSE(kProbe.CallStatic<bool>("not", true));
    // Text: ASCII, empty, a NUL inside, accents, a character outside the BMP; and null.
    for (const std::string& s : {std::string("plain"), std::string(), std::string("a\0b", 3), std::string("Zürich €"),
                                 std::string("\xF0\x9F\x92\xB0 cash")})
        EXPECT_EQ(kProbe.CallStatic<JavaString>("echo", s), JavaString(s));
    EXPECT_EQ(kProbe.CallStatic<int32_t>("length", std::string("\xF0\x9F\x92\xB0")), 2);  // a surrogate pair
    EXPECT_EQ(kProbe.CallStatic<JavaString>("echo", nullptr), std::nullopt);
    EXPECT_EQ(kProbe.CallStatic<int32_t>("length", nullptr), -1);
    // Bytes that are not UTF-8 cannot be a Java String: they arrive as U+FFFD.
    EXPECT_EQ(kProbe.CallStatic<std::string>("echo", std::string("a\xFF"
                                                                 "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(kProbe.CallStatic<int32_t>("sum", JavaIntArray{1, 2, 3, -10}), -4);
    EXPECT_EQ(kProbe.CallStatic<int32_t>("sum", JavaIntArray{}), 0);
    EXPECT_EQ(kProbe.CallStatic<JavaIntArray>("reversed", JavaIntArray{1, 2, 3}), (JavaIntArray{3, 2, 1}));
    EXPECT_EQ(kProbe.CallStatic<std::string>("mixed", 7, true, std::string("x"), JavaIntArray{1, 2}), "7,true,x,2");
    kProbe.CallStatic("nothing");
    EXPECT_EQ(kProbe.CallStatic<JavaString>("nothingAtAll"), std::nullopt);
    EXPECT_EQ(kProbe.CallStatic<JavaIntArray>("noArray"), JavaIntArray{});
    EXPECT_TRUE(kProbe.Exists());
    EXPECT_FALSE(JavaClass("com.zindle.probe.Missing").Exists());
    EXPECT_EQ(j.bridge().failedCalls(), 0u);
    EXPECT_EQ(j.backend->machine().TakeOutput().find("WARNING"), std::string::npos);
}

// Each failure is the call's error, logged, with the fallback value; the next call works.
TEST(JniBackendTest, LookupFailuresAndJavaExceptionsAreTheCallsErrorWithTheFallback) {
    JniEngine j;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        std::vector<std::string> errorParts;
    };
    const std::vector<Case> cases = {
        {"a signature the class does not have",
         [] { return kProbe.CallStatic<int32_t>("add", std::string("1")); },
         {"java.lang.NoSuchMethodError", "add(Ljava/lang/String;)I"}},
        {"a method name the class does not have",
         [] { return kProbe.CallStatic<int32_t>("subtract", 1, 2); },
         {"java.lang.NoSuchMethodError", "subtract"}},
        {"a class the JVM cannot find",
         [] { return JavaClass("com.zindle.probe.Missing").CallStatic<int32_t>("x"); },
         {"java.lang.NoClassDefFoundError", "com/zindle/probe/Missing"}},
        {"a Java method that throws",
         [] { return kProbe.CallStatic<int32_t>("fails", std::string("out of cash")); },
         {"java.lang.IllegalStateException: out of cash"}},
        {"a class whose initialiser throws",
         [] { return JavaClass("com.zindle.probe.Probe$Broken").CallStatic<int32_t>("value"); },
         {"java.lang.ExceptionInInitializerError"}},
        {"a void method that throws",
         [] {
             kProbe.CallStatic("failsDeep");
             return 0;
         },
         {"java.lang.UnsupportedOperationException: not here"}},
    };
    size_t failures = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 0);
        ++failures;
        ASSERT_EQ(j.bridge().failedCalls(), failures);
        const auto lines = jnitest::FailedCallLines(j.engine);
        ASSERT_FALSE(lines.empty());
        for (const auto& part : c.errorParts) EXPECT_NE(lines.back().find(part), std::string::npos) << lines.back();
        // No exception is left pending: the next call goes through.
        EXPECT_EQ(kProbe.CallStatic<int32_t>("add", 1, 1), 2);
    }
    EXPECT_EQ(j.bridge().failedCalls(), cases.size());
    const std::string vm = j.backend->machine().TakeOutput();
    EXPECT_EQ(vm.find("WARNING"), std::string::npos) << vm;
}

// The JVM's own text of a missing method, as the JVM words it, not the bridge.
TEST(JniBackendTest, AWrongSignatureOnAStandInClassGivesTheJvmsNoSuchMethodError) {
    JniEngine j;
    const JavaClass util("com.orbo.util.Util");
    EXPECT_EQ(util.CallStatic<int32_t>("getScreenWidth", 3), 0);  // the class has only ()I
    const auto lines = jnitest::FailedCallLines(j.engine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("java.lang.NoSuchMethodError: static Lcom/orbo/util/Util;.getScreenWidth(I)I"),
              std::string::npos)
        << lines[0];
    EXPECT_GT(util.CallStatic<int32_t>("getScreenWidth"), 0);
}

// Every method of every stand-in has a Java method of the same class, name and signature.
TEST(JniBackendTest, TheJavaClassesDeclareEveryStandInMethod) {
    JniEngine j;
    eng::InProcessJavaBackend& side = *j.bridge().inProcess();
    JNIEnv* env = j.backend->machine().Env();
    ASSERT_NE(env, nullptr);
    const auto classes = side.ClassNames();
    EXPECT_EQ(classes.size(), 7u);
    size_t methods = 0;
    for (const auto& cls : classes) {
        std::string slashed = cls;
        for (char& c : slashed)
            if (c == '.') c = '/';
        jclass c = env->FindClass(slashed.c_str());
        ASSERT_NE(c, nullptr) << cls;
        const auto declared = side.Methods(cls);
        EXPECT_FALSE(declared.empty()) << cls;
        for (const auto& [name, sig] : declared) {
            EXPECT_NE(env->GetStaticMethodID(c, name.c_str(), sig.c_str()), nullptr) << cls << "." << name << sig;
            env->ExceptionClear();
            ++methods;
        }
        env->DeleteLocalRef(c);
    }
    EXPECT_GE(methods, classes.size());
}

// The same calls on both backends: the same call-log lines and the same answers, in the
// same frames. The cash SDK's answers come from the Java side's answer thread.
TEST(JniBackendTest, StandInsAnswerTheSameThroughTheJvmAsInProcess) {
    auto script = [](eng::Engine& e) {
        auto* rx = jstest::MakeReceiver(e, "Rx");
        const JavaClass cash("com.orbo.companysdk.kestrosdk.OrboKestroSDK");
        const JavaClass stats("com.orbo.companysdk.statistic.OrboStatisticsManager");
        stats.CallStatic("init");
        stats.CallStatic("upload103Statistics", 2009, std::string("zindle_enter"), std::string("1"), std::string("ü"),
                         std::string(""));
        cash.CallStatic("UpdateUserInfo", std::string("Rx"), std::string("OnEarly"));  // before init: "0"
        cash.CallStatic("init", std::string("cid"), std::string("dc"), 105, 1, std::string("key-0123456789"),
                        std::string("secret-0123456789"), false, true, std::string("k2"), std::string("s2"));
        e.RunHeadless(5);
        cash.CallStatic("UpdateUserInfo", std::string("Rx"), std::string("OnUser"));
        cash.CallStatic("launchEvent", 3, std::string("Rx"), std::string("OnLaunch"));
        const std::string cashText = cash.CallStatic<std::string>("GetCash");
        const int32_t coins = cash.CallStatic<int32_t>("GetCoin");
        e.RunHeadless(5);
        std::vector<std::string> out;
        for (const auto& l : jstest::CallLog(e).recent()) out.push_back(l);
        for (const auto& g : rx->got) out.push_back(g.method + "(" + g.arg + ")@" + std::to_string(g.frame));
        out.push_back(cashText + "/" + std::to_string(coins));
        return out;
    };
    std::vector<std::string> inProcess, jvm;
    {
        jstest::TempDir dir;
        eng::Engine e(jstest::Options(dir.path()));
        eng::JavaSide::Install(e);
        inProcess = script(e);
    }
    {
        jstest::TempDir dir;
        JniEngine j(dir.path());
        jvm = script(j.engine);
        EXPECT_GT(j.backend->answersHandedOver(), 0u);
        EXPECT_EQ(j.bridge().failedCalls(), 0u);
    }
    EXPECT_EQ(jvm, inProcess);
    size_t answers = 0;
    for (const auto& l : inProcess) answers += l.find("@") != std::string::npos;
    EXPECT_GE(answers, 3u);
}

// Answers from several Java threads at once: each delivered once, on the main thread, in
// the order its thread sent them, at the first message phase after it was sent.
TEST(JniBackendTest, AnswersFromManyJavaThreadsArriveOnceInOrderOnTheMainThread) {
    JniEngine j;
    auto* rx = j.engine.CreateGameObject("Threads")->AddComponent<jnitest::ThreadReceiver>();
    constexpr int kThreads = 8, kEach = 150;
    const JavaClass senders("com.zindle.probe.Senders");
    senders.CallStatic("start", std::string("Threads"), std::string("OnAnswer"), kThreads, kEach);
    senders.CallStatic("join");
    EXPECT_TRUE(rx->args.empty());  // nothing is delivered outside the message phase
    j.engine.Frame(1.0f / 60);
    ASSERT_EQ(rx->args.size(), static_cast<size_t>(kThreads * kEach));
    std::map<int, int> next;
    std::set<std::string> seen;
    for (size_t i = 0; i < rx->args.size(); ++i) {
        const std::string& a = rx->args[i];
        EXPECT_EQ(rx->threads[i], std::this_thread::get_id());
        EXPECT_TRUE(seen.insert(a).second) << "twice: " << a;
        const int t = std::stoi(a.substr(0, a.find(':')));
        const int n = std::stoi(a.substr(a.find(':') + 1));
        EXPECT_EQ(n, next[t]) << "thread " << t << " out of order";
        next[t] = n + 1;
    }
    EXPECT_EQ(next.size(), static_cast<size_t>(kThreads));
    j.engine.Frame(1.0f / 60);
    EXPECT_EQ(rx->args.size(), static_cast<size_t>(kThreads * kEach));  // none delivered again
    EXPECT_EQ(j.bridge().failedCalls(), 0u);
}

// Counts the answers it receives, keeping nothing.
class Counter : public eng::Component {
public:
    int count = 0;
    bool ReceiveMessage(std::string_view, const eng::MessageArg&) override {
        ++count;
        return true;
    }
};

long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// 18 000 calls (after 90 000 of warm-up) of every shape, through the stand-ins too, on the main thread's top-level
// frame (capacity 32): the JVM's checked mode reports no local references beyond it, and
// resident memory stays put. The last part shows that the check sees a leak.
TEST(JniBackendTest, ASoakOfTensOfThousandsOfCallsLeaksNoLocalReferencesOrMemory) {
    JniEngine j;
    eng::JavaVirtualMachine& vm = j.backend->machine();
    JNIEnv* env = vm.Env();
    ASSERT_NE(env, nullptr);
    vm.TakeOutput();
    auto* rx = j.engine.CreateGameObject("Soak")->AddComponent<Counter>();
    const JavaClass util("com.orbo.util.Util");
    const JavaClass stats("com.orbo.companysdk.statistic.OrboStatisticsManager");
    const JavaClass cash("com.orbo.companysdk.kestrosdk.OrboKestroSDK");
    auto round = [&](int i) {
        kProbe.CallStatic<int32_t>("add", i, 1);
        kProbe.CallStatic<std::string>("echo", std::string("text ") + std::to_string(i));
        kProbe.CallStatic<JavaIntArray>("reversed", JavaIntArray{i, 2, 3});
        kProbe.CallStatic<std::string>("mixed", i, true, std::string("x"), JavaIntArray{1});
        kProbe.CallStatic<int32_t>("add", std::string("wrong"));  // a failure each round too
        kProbe.CallStatic<int32_t>("fails", std::string("thrown"));
        util.CallStatic<int32_t>("getScreenWidth");
        stats.CallStatic("upload103Statistics", 2009, std::string("zindle_soak"), std::to_string(i), std::string("1"),
                         std::string(""));
        cash.CallStatic("UpdateUserInfo", std::string("Soak"), std::string("OnUser"));  // an answer each round
        if (i % 100 == 0) j.engine.Frame(1.0f / 60);
    };
    // Warm-up: the JIT compiles the hot paths (a few MiB, once), caches and the call log's
    // ring fill.
    for (int i = 0; i < 10000; ++i) round(i);
    j.engine.RunHeadless(5);  // the warm-up's answers arrive
    rx->count = 0;
    constexpr int kRounds = 2000;  // 18 000 calls
    const long before = ResidentKiB();
    for (int i = 0; i < kRounds; ++i) round(i);
    j.engine.RunHeadless(5);
    const long after = ResidentKiB();
    const std::string out = vm.TakeOutput();
    EXPECT_EQ(out.find("JNI local refs"), std::string::npos) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    EXPECT_EQ(j.bridge().failedCalls(), 2u * (10000 + kRounds));
    EXPECT_EQ(rx->count, kRounds);
    ASSERT_GT(before, 0);
    RecordProperty("resident_growth_kib", std::to_string(after - before));
#if !ZINDLE_TEST_ASAN
    EXPECT_LT(after - before, 1024) << before << " KiB -> " << after << " KiB";
#else
    // The address sanitizer keeps freed memory in quarantine: resident memory grows by design.
    std::printf("resident memory not checked under the address sanitizer (%ld KiB growth)\n", after - before);
#endif

    // A deliberate leak of 40 references on the same frame is seen.
    std::vector<jobject> leaked;
    for (int i = 0; i < 40; ++i) leaked.push_back(env->NewStringUTF("leak"));
    for (jobject o : leaked) env->DeleteLocalRef(o);
    const std::string control = vm.TakeOutput();
    EXPECT_NE(control.find("JNI local refs"), std::string::npos) << "the checked mode did not see a leak: " << control;
}

}  // namespace
