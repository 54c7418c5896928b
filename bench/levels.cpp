// Reading the shipped level list at start-up: the one-pass reader against the JSON tree
// parse it stands in for (the text read once, outside the timing).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gameplay/LevelDataLoader.h"
#include "gameplay/LevelStreamReader.h"
#include "platform/store/Resources.h"

namespace {

// The function-local static loads the file on the first call only, so both benchmarks parse the
// same string; a load that yields no value becomes an empty text.
const std::string& LevelText() {
    static const std::string text =
        eng::Resources(eng::Resources::DefaultRoot()).LoadText(LevelDataLoader::kLevelsPath).value_or("");
    return text;
}

void BM_LevelListOnePass(benchmark::State& state) {
    // Fetched before the loop, so even the first call's file read stays out of the timing.
    const std::string& text = LevelText();
    for (auto _ : state) {
        // A new vector each pass makes every iteration pay for growing and freeing the list; a
        // reused one would keep its capacity.
        std::vector<Level> levels;
        if (!LevelStreamReader::Read(text, levels)) state.SkipWithError("the shipped list was not read in one pass");
        benchmark::DoNotOptimize(levels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LevelListOnePass)->Unit(benchmark::kMicrosecond);

void BM_LevelListTree(benchmark::State& state) {
    const std::string& text = LevelText();
    for (auto _ : state) {
        std::vector<Level> levels;
        std::string error;
        if (!LevelDataLoader::ParseLevelsTree(text, levels, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(levels.data());
    }
    // Iterations times input size, as in the one-pass benchmark, so the two bytes-per-second rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LevelListTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
