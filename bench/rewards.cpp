// Cost of the progress store's day check on the SQLite store (a check inside the current
// reward day, and one that starts a new reward day and writes about 30 keys), of a level
// reward id that falls back through all four pools, and what batching the writes of a
// check into one transaction would save (measured on raw SQLite with the store's settings,
// since the store commits every set on its own).
//
// Each benchmark reports the median and 90th percentile of single operations (wall time)
// as counters, besides Google Benchmark's mean.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "platform/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path TempDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("zindle-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

class Samples {
public:
    void Add(Clock::duration d) { us_.push_back(std::chrono::duration<double, std::micro>(d).count()); }
    void Report(benchmark::State& state) {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        state.counters["median_us"] = us_[us_.size() / 2];
        state.counters["p90_us"] = us_[us_.size() * 9 / 10];
    }

private:
    std::vector<double> us_;
};

// An engine on a store file (dataDir set), or on the in-memory store.
std::unique_ptr<eng::Engine> MakeEngine(bool onDisk, const std::string& name) {
    eng::EngineOptions o;
    o.headless = true;
    if (onDisk) o.dataDir = TempDir(name);
    return std::make_unique<eng::Engine>(o);
}

void BM_DayCheck_SameRewardDay(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    auto e = MakeEngine(onDisk, "same-day");
    PropCtrl::ResetForTests();
    e->trustedClock().SetNow(eng::DateTime{2026, 3, 10, 9, 0, 0, 0});
    PropCtrl::InitData();
    PropCtrl::OnFinishDailyTask(2);
    PropCtrl::AddLevelCount();
    Samples samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PropCtrl::CheckRefreshDay();
        samples.Add(Clock::now() - t0);
    }
    samples.Report(state);
    state.SetLabel(onDisk ? "sqlite file" : "in memory");
    PropCtrl::ResetForTests();
    const auto dir = e->dataDir();
    e.reset();
    if (!dir.empty()) fs::remove_all(dir);
}
BENCHMARK(BM_DayCheck_SameRewardDay)->Arg(1)->Arg(0)->UseRealTime();

void BM_DayCheck_NewRewardDay(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    auto e = MakeEngine(onDisk, "new-day");
    PropCtrl::ResetForTests();
    eng::DateTime now{2026, 3, 10, 9, 0, 0, 0};
    e->trustedClock().SetNow(now);
    PropCtrl::InitData();
    Samples samples;
    for (auto _ : state) {
        // Exactly 22 hours on: every check starts a reward day (most also a login day).
        now = now.AddSeconds(PropCtrl::REWARD_DAY_SECONDS);
        e->trustedClock().SetNow(now);
        const auto t0 = Clock::now();
        PropCtrl::CheckRefreshDay();
        samples.Add(Clock::now() - t0);
    }
    samples.Report(state);
    state.SetLabel(onDisk ? "sqlite file" : "in memory");
    PropCtrl::ResetForTests();
    const auto dir = e->dataDir();
    e.reset();
    if (!dir.empty()) fs::remove_all(dir);
}
BENCHMARK(BM_DayCheck_NewRewardDay)->Arg(1)->Arg(0)->UseRealTime();

// The two parts of a new-reward-day check on the file store: its ~30 single commits, and
// the flush at its end.
void BM_Store_30Sets(benchmark::State& state) {
    auto e = MakeEngine(true, "sets");
    auto& store = e->store();
    int v = 0;
    Samples samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int id = 1; id <= 30; ++id) store.SetInt("today_reward_pool_count_" + std::to_string(id), ++v);
        samples.Add(Clock::now() - t0);
    }
    samples.Report(state);
    const auto dir = e->dataDir();
    e.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_Store_30Sets)->UseRealTime();

void BM_Store_FlushAfter30Sets(benchmark::State& state) {
    auto e = MakeEngine(true, "flush");
    auto& store = e->store();
    int v = 0;
    Samples samples;
    for (auto _ : state) {
        state.PauseTiming();
        for (int id = 1; id <= 30; ++id) store.SetInt("today_reward_pool_count_" + std::to_string(id), ++v);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        store.Flush();
        samples.Add(Clock::now() - t0);
    }
    samples.Report(state);
    const auto dir = e->dataDir();
    e.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_Store_FlushAfter30Sets)->UseRealTime();

// Raw SQLite with the store's settings (WAL, synchronous=NORMAL, the same table and upsert):
// 30 upserts each in its own commit, against the same 30 inside one transaction.
void BM_Sqlite_30Upserts(benchmark::State& state) {
    const bool oneTransaction = state.range(0) != 0;
    const fs::path dir = TempDir("raw");
    sqlite3* db = nullptr;
    sqlite3_open((dir / "raw.db").string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO kv (key, type, value) VALUES (?1, 0, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &set, nullptr);
    std::vector<std::string> keys;
    for (int id = 1; id <= 30; ++id) keys.push_back("today_reward_pool_count_" + std::to_string(id));
    int v = 0;
    Samples samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (oneTransaction) sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& k : keys) {
            sqlite3_bind_text(set, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int(set, 2, ++v);
            sqlite3_step(set);
            sqlite3_reset(set);
        }
        if (oneTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        samples.Add(Clock::now() - t0);
    }
    samples.Report(state);
    state.SetLabel(oneTransaction ? "one transaction" : "30 commits");
    sqlite3_finalize(set);
    sqlite3_close(db);
    fs::remove_all(dir);
}
BENCHMARK(BM_Sqlite_30Upserts)->Arg(0)->Arg(1)->UseRealTime();

// A level whose number is a multiple of 5 with pools 2, 3 and 4 spent: the rule tries the
// fixed id, then draws from pools 2, 3, 4 (empty) and 7 (a random pick among its entries).
void BM_LevelRewardThroughAllFourPools(benchmark::State& state) {
    auto e = MakeEngine(false, "");
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
    std::string error;
    if (!DataMgr::Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    e->trustedClock().SetNow(eng::DateTime{2026, 3, 10, 9, 0, 0, 0});
    PropCtrl::InitData();
    PropCtrl::s_ActiveRewardPool = {1, 2, 5, 7, 3, 4, 6};
    for (const auto& entry : DataMgr::s_RewardPoolList) {
        if (entry.m_PoolID >= 2 && entry.m_PoolID <= 4)
            while (entry.IsCanUse()) PropCtrl::GetRewardID(entry.m_ID);
        if (entry.m_PoolID == 7 && PropCtrl::s_LifeRewardPoolCount[entry.m_ID - 1] == 0)
            PropCtrl::GetRewardID(entry.m_ID);  // granted once: the draw is random
    }
    int32_t sum = 0;
    for (auto _ : state) {
        const int32_t id = KestroHelper::GetRewardID(25);
        benchmark::DoNotOptimize(sum += id);
    }
    if (sum == 0) state.SkipWithError("no reward id drawn from pool 7");
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
}
BENCHMARK(BM_LevelRewardThroughAllFourPools);

void BM_LevelRewardFixedId(benchmark::State& state) {
    auto e = MakeEngine(false, "");
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
    std::string error;
    if (!DataMgr::Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    e->trustedClock().SetNow(eng::DateTime{2026, 3, 10, 9, 0, 0, 0});
    PropCtrl::InitData();
    for (auto _ : state) benchmark::DoNotOptimize(KestroHelper::GetRewardID(5));
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
}
BENCHMARK(BM_LevelRewardFixedId);

}  // namespace

BENCHMARK_MAIN();
