// The cost of one SetInt and one GetInt through KeyValueStore, beside the same work done
// with raw prepared SQLite statements on a file with identical settings (the store should
// stay within 1.3x of raw), and a frame of six sets committed one by one or together. Compare the medians:
//   bench_store --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/KeyValueStore.h"

namespace {

// The benchmarks cycle through the keys with i % kKeys, so after the first 256 writes the sets are
// updates of existing rows: i = 300 writes key 44 again.
constexpr int kKeys = 256;

// Built once, on the first call. The benchmarks fetch the list before their loops, so building the
// strings is not timed, and the static lifetime lets RawDb bind the key bytes without a copy.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < kKeys; ++i) k.push_back("today_reward_pool_count_" + std::to_string(i));
        return k;
    }();
    return keys;
}

// mkdtemp writes the generated name over the X's in place, hence the mutable string. An empty path
// means it failed. A new directory per run keeps rows of an earlier run out of the next one.
std::filesystem::path FreshDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zindle-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

// The raw side: the same pragmas, schema and statements as the store.
struct RawDb {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    explicit RawDb(const std::filesystem::path& file) {
        // NOMUTEX drops the connection's own locking, so one connection must not be used by two
        // threads at once.
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db, 250);
        // The table must exist before the statements below are prepared, as preparing resolves its
        // name. With WAL and synchronous=NORMAL a commit is appended to the log without a disk
        // sync of its own; syncs come with checkpoints.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                     " value NOT NULL) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        // Prepared once and reused, so SQL parsing stays out of the timed loops. The PERSISTENT
        // flag tells SQLite the statement will be kept for long.
        sqlite3_prepare_v3(db,
                           "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO UPDATE SET "
                           "type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        sqlite3_prepare_v3(db, "SELECT type, value FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &select,
                           nullptr);
    }
    ~RawDb() {
        // Statements go first: sqlite3_close_v2 would otherwise keep the connection alive until
        // they are finalized.
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_close_v2(db);
    }
    // Runs outside a transaction, so each call commits by itself. SQLITE_STATIC means SQLite keeps
    // a pointer to the key, which must stay unchanged until the step is done.
    void Set(const std::string& key, int v) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // The type tag that Get checks for before it reads the value.
        sqlite3_bind_int(upsert, 2, 0);
        sqlite3_bind_int(upsert, 3, v);
        sqlite3_step(upsert);
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(upsert);
    }
    // Returns -1 for a missing key or a row with another type tag, so a stored -1 looks the same
    // as no value.
    int Get(const std::string& key) {
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int v = -1;
        if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_int(select, 0) == 0) v = sqlite3_column_int(select, 1);
        // The step stopped on a row, so the read is still open; the reset ends it and lets a later
        // checkpoint proceed past it.
        sqlite3_reset(select);
        return v;
    }
};

void BM_StoreSetInt(benchmark::State& state) {
    const auto dir = FreshDir();
    std::string err;
    auto store = eng::KeyValueStore::Open(dir / "prefs.db", &err);
    if (!store) {
        state.SkipWithError(err.c_str());
        return;
    }
    const auto& keys = Keys();
    int i = 0;
    for (auto _ : state) {
        // The value grows with i, so an update writes a number different from the one stored 256
        // iterations before.
        store->SetInt(keys[static_cast<size_t>(i % kKeys)], i);
        ++i;
    }
    // Closes the store before its directory is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
}

void BM_RawUpsert(benchmark::State& state) {
    const auto dir = FreshDir();
    // Held by pointer so that reset() can close the database before the files are removed.
    auto raw = std::make_unique<RawDb>(dir / "prefs.db");
    const auto& keys = Keys();
    int i = 0;
    for (auto _ : state) {
        raw->Set(keys[static_cast<size_t>(i % kKeys)], i);
        ++i;
    }
    raw.reset();
    std::filesystem::remove_all(dir);
}

void BM_StoreGetInt(benchmark::State& state) {
    const auto dir = FreshDir();
    std::string err;
    auto store = eng::KeyValueStore::Open(dir / "prefs.db", &err);
    if (!store) {
        state.SkipWithError(err.c_str());
        return;
    }
    const auto& keys = Keys();
    // Fills every key first, untimed, so the measured reads find a row.
    for (int k = 0; k < kKeys; ++k) store->SetInt(keys[static_cast<size_t>(k)], k);
    int i = 0;
    for (auto _ : state) {
        // Keeps the compiler from dropping a read whose result is unused.
        benchmark::DoNotOptimize(store->GetInt(keys[static_cast<size_t>(i % kKeys)]));
        ++i;
    }
    store.reset();
    std::filesystem::remove_all(dir);
}

void BM_RawSelect(benchmark::State& state) {
    const auto dir = FreshDir();
    auto raw = std::make_unique<RawDb>(dir / "prefs.db");
    const auto& keys = Keys();
    // The same fill as on the store side, so both read benchmarks look up 256 existing rows.
    for (int k = 0; k < kKeys; ++k) raw->Set(keys[static_cast<size_t>(k)], k);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw->Get(keys[static_cast<size_t>(i % kKeys)]));
        ++i;
    }
    raw.reset();
    std::filesystem::remove_all(dir);
}

// A level end as the game makes it: six sets in one frame, each committed at once (0) or
// the frame's sets deferred and committed together at its end (1, as the engine runs it).
void BM_StoreLevelEndFrame(benchmark::State& state) {
    const auto dir = FreshDir();
    std::string err;
    auto store = eng::KeyValueStore::Open(dir / "prefs.db", &err);
    if (!store) {
        state.SkipWithError(err.c_str());
        return;
    }
    // Selects whether the sets are wrapped in BeginFrame and EndFrame; without them they go
    // straight to the store.
    const bool deferred = state.range(0) != 0;
    const auto& keys = Keys();
    uint64_t frame = 0;
    for (auto _ : state) {
        if (deferred) store->BeginFrame();
        for (int k = 0; k < 6; ++k) store->SetInt(keys[static_cast<size_t>(k)], static_cast<int32_t>(frame) + k);
        if (deferred) store->EndFrame(++frame);  // a new checkpoint: a commit point
    }
    // Read before the store is closed. Dividing by the iterations shows how far deferring cuts the
    // commits for the six sets.
    state.counters["commits_per_frame"] =
        static_cast<double>(store->commitCount()) / static_cast<double>(state.iterations());
    store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

// Argument 0 runs the sets one by one, 1 runs them deferred.
BENCHMARK(BM_StoreLevelEndFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUpsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
