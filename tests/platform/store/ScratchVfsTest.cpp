#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/store/KeyValueStore.h"
#include "platform/store/ScratchVfs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

int Count(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*), SUM(length(v)) FROM t", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

}  // namespace

// Every commit is in the files when it returns, as the system layer would leave it: a copy
// taken at that moment (a killed process's files) holds every commit so far, read with the
// system layer alone.
TEST(ScratchVfs, EveryCommitIsInTheFilesWhenItReturns) {
    ASSERT_NE(eng::ScratchVfs::Name(), nullptr);
    testsupport::TempDir dir;
    const auto file = dir / "books.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, eng::ScratchVfs::Name()),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
                           "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 1; i <= 40; ++i) {
        // Rows of every size: frames of one page and of several, the log's own restart.
        const std::string sql =
            "INSERT INTO t (v) VALUES (printf('%.*c', " + std::to_string(i * 397 % 9000) + ", 'x'))";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        if (i == 20) {  // the next commit starts the log afresh
            const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
            ASSERT_EQ(rc, SQLITE_OK);
        }
        if (i % 7 != 0 && i != 40) continue;
        const auto copy = dir / ("copy" + std::to_string(i) + ".db");
        fs::copy_file(file, copy);
        fs::copy_file(file.string() + "-wal", copy.string() + "-wal");
        EXPECT_EQ(Count(copy), i) << "after commit " << i;
    }
    sqlite3_close(db);
    EXPECT_EQ(Count(file), 40);
}

// Scratch stores open through it and fold their log as they close, keeping the file whole
// with its header cleared: runs that write less than the one before (stale frames behind
// theirs), alternating with stores on the system layer, all read what the last one left.
TEST(ScratchVfs, ScratchAndDurableStoresShareTheirFileAcrossRuns) {
    testsupport::TempDir dir;
    const auto file = dir / "prefs.db";
    std::string err;
    const bool scratchRuns[] = {false, true, true, true, false, true, false};
    int keys = 0;
    for (int run = 0; run < 7; ++run) {
        SCOPED_TRACE(run);
        auto s = scratchRuns[run] ? eng::KeyValueStore::OpenScratch(file, &err) : eng::KeyValueStore::Open(file, &err);
        ASSERT_TRUE(s) << err;
        EXPECT_EQ(s->GetInt("runs"), run);
        for (int k = 0; k < keys; ++k) ASSERT_EQ(s->GetInt("k" + std::to_string(k), -1), k % 1000) << k;
        // Fewer commits each run: the log of a run ends before the last one's did.
        const int more = 60 - run * 8;
        for (int i = 0; i < more; ++i, ++keys) {
            s->SetString("pad" + std::to_string(keys), std::string(300 + keys * 7 % 900, 'v'));
            s->SetInt("k" + std::to_string(keys), keys % 1000);
        }
        s->SetInt("runs", run + 1);
        EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
    }
    auto last = eng::KeyValueStore::Open(file, &err);
    ASSERT_TRUE(last) << err;
    EXPECT_EQ(last->GetInt("runs"), 7);
    for (int k = 0; k < keys; ++k) EXPECT_EQ(last->GetInt("k" + std::to_string(k), -1), k % 1000) << k;
}
