// Cost of one Java bridge call into a stand-in, its call-log line included (in memory,
// and with the log written to a file in the data directory), and of one answer delivered
// through the send-message queue.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/standins/JavaSide.h"

namespace {

constexpr const char* kStats = "com.orbo.companysdk.statistic.OrboStatisticsManager";

std::filesystem::path MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zindle-bench-java-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    return tmpl;
}

eng::EngineOptions Options(const std::filesystem::path& dataDir) {
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    return o;
}

// One protocol-103 record, as the game sends it at the end of a level.
void Upload(const eng::JavaClass& stats, const std::string& level, const std::string& days) {
    stats.CallStatic("upload103Statistics", 2009, std::string("zindle_game_win"), level, days, std::string(""));
}

void BM_StatisticsUpload(benchmark::State& state, bool toFile) {
    const auto dir = toFile ? MakeTempDir() : std::filesystem::path();
    {
        eng::Engine e{Options(dir)};
        eng::JavaSide::Install(e, {});
        const std::string level = "12", days = "3";
        int64_t n = 0;
        for (auto _ : state) {
            eng::JavaClass perCall(kStats);  // the wrappers open a handle per call
            Upload(perCall, level, days);
            // A frame ends every 64 uploads: the buffered lines are written as in a game.
            if (toFile && (++n & 63) == 0) {
                state.PauseTiming();
                e.Frame(1.0f / 60);
                state.ResumeTiming();
            }
        }
        state.counters["errors"] = static_cast<double>(e.log().errorCount());
        state.SetItemsProcessed(state.iterations());
    }
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
BENCHMARK_CAPTURE(BM_StatisticsUpload, in_memory, false);
BENCHMARK_CAPTURE(BM_StatisticsUpload, to_file, true);

// The bridge alone: a getter of the attribution manager with its log line.
void BM_GetterCall(benchmark::State& state) {
    eng::Engine e{Options({})};
    eng::JavaSide::Install(e, {});
    const eng::JavaClass buy("com.orbo.companysdk.buysdk.OrboBuySDKManager");
    for (auto _ : state) benchmark::DoNotOptimize(buy.CallStatic<int32_t>("getUserType"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetterCall);

class Sink : public eng::Component {
public:
    int64_t got = 0;
    bool ReceiveMessage(std::string_view, const eng::MessageArg&) override {
        ++got;
        return true;
    }
};

// Answers sent by a stand-in (logged) and delivered at the frame boundary; the cost of the
// frame itself is measured by BM_EmptyFrame and included here once per batch.
void BM_SendMessageDelivery(benchmark::State& state) {
    eng::Engine e{Options({})};
    auto& side = eng::JavaSide::Install(e, {});
    auto* sink = e.CreateGameObject("KestroSDK")->AddComponent<Sink>();
    for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) side.cash().SendNow("KestroSDK", "OnLaunchEventFinish", "7,4,1.50");
        e.Frame(1.0f / 60);
    }
    if (sink->got != state.iterations() * batch) state.SkipWithError("answers lost");
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SendMessageDelivery)->Arg(1)->Arg(100);

void BM_EmptyFrame(benchmark::State& state) {
    eng::Engine e{Options({})};
    eng::JavaSide::Install(e, {});
    e.CreateGameObject("KestroSDK")->AddComponent<Sink>();
    for (auto _ : state) e.Frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

BENCHMARK_MAIN();
