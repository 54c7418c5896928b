// The Java bridge's JNI backend over a real JVM: the JVM's start and the first call (one
// shot each, in the first benchmark), then the cost of one call per argument shape — into
// plain JDK methods (JNI alone) and into the game's Java classes, which forward back to the
// stand-ins (JNI both ways, the call-log line included) — and of answers sent from the Java
// side's answer thread. The in-process figures are in bench_javabridge; whole runs on each
// backend are timed by bench/java_backends.sh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/jni/JniJavaBackend.h"
#include "platform/java/standins/JavaSide.h"

namespace {

eng::EngineOptions Options() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

eng::JavaVirtualMachine::Options Vm() {
    eng::JavaVirtualMachine::Options o;
    o.classPath.push_back(ZINDLE_BENCH_JAR);
    return o;
}

// An engine on the JNI backend with the stand-ins installed.
struct JniEngine {
    eng::Engine engine{Options()};
    eng::JniJavaBackend* backend = nullptr;
    explicit JniEngine(benchmark::State& state) {
        std::string error;
        backend = eng::JniJavaBackend::Install(engine, Vm(), &error);
        if (!backend) state.SkipWithError(error.c_str());
        eng::JavaSide::Install(engine, {});
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Must run first: the process's JVM starts here.
void BM_JvmStartAndFirstCall(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        JniEngine j(state);
        if (!j.backend) return;
        const double install = Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(eng::JavaClass("com.orbo.util.Util").CallStatic<int32_t>("getScreenWidth"));
        const double first = Seconds(t1);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(eng::JavaClass("com.orbo.util.Util").CallStatic<int32_t>("getScreenHeight"));
        state.counters["jvm_start_ms"] = j.backend->machine().startSeconds() * 1e3;
        state.counters["install_ms"] = install * 1e3;
        state.counters["first_call_ms"] = first * 1e3;
        state.counters["second_method_us"] = Seconds(t2) * 1e6;
    }
}
BENCHMARK(BM_JvmStartAndFirstCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// JNI alone: static JDK methods of each argument and result shape.
void BM_JdkCall(benchmark::State& state, int shape) {
    JniEngine j(state);
    if (!j.backend) return;
    const eng::JavaClass integer("java.lang.Integer"), boolean("java.lang.Boolean"), string("java.lang.String"),
        arrays("java.util.Arrays");
    const std::string text = "12345";
    const eng::JavaIntArray array{1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        switch (shape) {
            case 0:
                benchmark::DoNotOptimize(integer.CallStatic<int32_t>("sum", 3, 4));
                break;  // (II)I
            case 1:
                benchmark::DoNotOptimize(boolean.CallStatic<bool>("logicalXor", true, false));
                break;  // (ZZ)Z
            case 2:
                benchmark::DoNotOptimize(integer.CallStatic<int32_t>("parseInt", text));
                break;  // (String)I
            case 3:
                benchmark::DoNotOptimize(string.CallStatic<std::string>("valueOf", 12345));
                break;  // (I)String
            default:
                benchmark::DoNotOptimize(arrays.CallStatic<int32_t>("hashCode", array));
                break;  // ([I)I
        }
    }
    state.counters["failed"] = static_cast<double>(j.engine.Get<eng::JavaBridge>().failedCalls());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_JdkCall, int_int_to_int, 0);
BENCHMARK_CAPTURE(BM_JdkCall, bool_bool_to_bool, 1);
BENCHMARK_CAPTURE(BM_JdkCall, string_to_int, 2);
BENCHMARK_CAPTURE(BM_JdkCall, int_to_string, 3);
BENCHMARK_CAPTURE(BM_JdkCall, int_array_to_int, 4);

// Into the game's Java classes and back to the stand-ins, as the game calls them.
void BM_GameCall(benchmark::State& state, int shape) {
    JniEngine j(state);
    if (!j.backend) return;
    const eng::JavaClass util("com.orbo.util.Util"), stats("com.orbo.companysdk.statistic.OrboStatisticsManager"),
        cash("com.orbo.companysdk.kestrosdk.OrboKestroSDK"), dialog("com.orbo.company.recommenddialog.RecommenDialog");
    const std::string op = "zindle_game_win", level = "12", days = "3", empty;
    for (auto _ : state) {
        switch (shape) {
            case 0:
                dialog.CallStatic("HeartBeat");
                break;  // ()V
            case 1:
                benchmark::DoNotOptimize(util.CallStatic<int32_t>("getScreenWidth"));
                break;  // ()I
            case 2:
                benchmark::DoNotOptimize(cash.CallStatic<std::string>("GetCash"));
                break;  // ()String
            case 3:
                dialog.CallStatic("EnableLog", false);
                break;  // (Z)V
            default:
                stats.CallStatic("upload103Statistics", 2009, op, level, days, empty);
                break;  // (ISSSS)V
        }
    }
    state.counters["failed"] = static_cast<double>(j.engine.Get<eng::JavaBridge>().failedCalls());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_GameCall, void_to_void, 0);
BENCHMARK_CAPTURE(BM_GameCall, void_to_int, 1);
BENCHMARK_CAPTURE(BM_GameCall, void_to_string, 2);
BENCHMARK_CAPTURE(BM_GameCall, bool_to_void, 3);
BENCHMARK_CAPTURE(BM_GameCall, int_4strings_to_void, 4);

class Sink : public eng::Component {
public:
    int64_t got = 0;
    bool ReceiveMessage(std::string_view, const eng::MessageArg&) override {
        ++got;
        return true;
    }
};

// Stand-in answers handed to the Java answer thread, sent back through SendMessage and
// delivered at the frame's message phase (the frame's own cost included once per batch).
void BM_AnswerThroughJavaThread(benchmark::State& state) {
    JniEngine j(state);
    if (!j.backend) return;
    auto& side = j.engine.Get<eng::JavaSide>();
    auto* sink = j.engine.CreateGameObject("KestroSDK")->AddComponent<Sink>();
    for (int i = 0; i < 10; ++i) j.engine.Frame(1.0f / 60);
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) side.cash().SendNow("KestroSDK", "OnLaunchEventFinish", "7,4,1.50");
        j.engine.Frame(1.0f / 60);
    }
    if (sink->got != state.iterations() * batch) state.SkipWithError("answers lost");
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_AnswerThroughJavaThread)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
