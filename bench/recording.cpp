// Cost of recording a session, per frame: the app as the headless command runs it (start
// scene, services, stand-in Java side, simulated ads, the bot playing) on a data directory,
// with and without a session recording attached as a windowed session would have it
// (the machine's clock read and held each frame, frames written and flushed in blocks of
// 16, a check byte after each frame, a checkpoint every 600 frames). Arg 1 = recorded.
// The difference of the two is what recording adds to a window frame, rendering aside.
// Counter bytes_per_frame: the recording's size over the frames measured.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "harness/ProcessState.h"
#include "harness/RecordingSession.h"
#include "harness/TowerBot.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/store/Resources.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"

namespace {

void Frame(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    std::string tmpl = (std::filesystem::temp_directory_path() / "zindle-bench-rec-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::filesystem::path dir = tmpl;
    {
        ResetProcessStateForTests();
        eng::EngineOptions opt;
        opt.seed = 3;
        opt.dataDir = dir / "data";
        std::unique_ptr<RecordingSession> rec;
        if (recorded) {
            RecordingStart start;
            start.headless = false;
            start.systemClock = true;
            start.assetsRoot = eng::Resources::DefaultRoot();
            std::string err;
            rec = RecordingSession::Begin(dir / "s.zrec", start, opt.dataDir, &err);
            if (!rec) {
                state.SkipWithError(err.c_str());
                return;
            }
        }
        eng::Engine engine(opt);
        if (rec) rec->Attach(engine);
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        eng::SimulatedAdOptions ads;
        ads.seed = 3;
        const auto network = eng::SimulatedAdNetwork::Install(engine, ads);
        if (rec) rec->SetAdNetwork(network);
        RegisterGameScene(engine);
        RegisterStartScene(engine);
        TowerBotOptions bo;
        bo.seed = 3;
        TowerBot::Install(engine, bo);
        engine.scenes().LoadSceneNow(kStartSceneName);
        for (int i = 0; i < 600; ++i) engine.Frame(1.0f / 60);  // into play
        const uint64_t before = rec ? rec->bytes() : 0;
        int64_t frames = 0;
        for (auto _ : state) {
            engine.Frame(1.0f / 60);
            ++frames;
        }
        if (rec)
            state.counters["bytes_per_frame"] =
                static_cast<double>(rec->bytes() - before) / static_cast<double>(frames);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(Frame)->Arg(0)->Arg(1)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
