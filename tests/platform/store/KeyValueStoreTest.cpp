/*
 * Checks a SQLite-backed key-value store, and the cached settings layer built on it, through their
 * public calls. Raw sqlite3 connections and direct file reads and writes prepare foreign, locked
 * or damaged files and show what is left on disk. A second store opened on the same path tells
 * what is committed from what the first store merely remembers. Where files are involved, the
 * TempDir is declared before the stores, so the stores are destroyed first. Checks on a log that
 * changes at close come after the store is reset or has left its scope.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/FoldLog.h"
#include "support/TempDir.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/store/KeyValueStore.h"

using eng::KeyValueStore;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// One sequence of writes and what the three kinds of read must answer afterwards. Both typed reads
// are recorded because a key holding one type must give the caller's default through the other. No
// case writes -77 or "dflt", so seeing either means the default was returned.
struct StoreCase {
    const char* name;
    // Runs twice per case, on the file store and then on the memory store, so it must not carry
    // state from one call to the next.
    std::function<void(KeyValueStore&)> write;
    const char* key;
    bool has;
    int32_t intResult;         // GetInt(key, -77)
    std::string stringResult;  // GetString(key, "dflt")
};

// The s suffix on "x\0y" matters: it makes a three-character string, while the plain literal would
// be cut at the NUL and test only "x".
std::vector<StoreCase> StoreCases() {
    using namespace std::string_literals;
    // The quote and bracket would end a text literal if this were pasted into SQL. It serves as
    // both key and value, and reading it back whole shows it was handled as data. The lambda
    // captures a copy because this local is gone by the time the case runs.
    const std::string injection = "k'); DROP TABLE kv; --";
    return {
        {"missing key reads the defaults", [](KeyValueStore&) {}, "nothing", false, -77, "dflt"},
        {"int", [](KeyValueStore& s) { s.SetInt("a", 7); }, "a", true, 7, "dflt"},
        {"int minimum", [](KeyValueStore& s) { s.SetInt("a", std::numeric_limits<int32_t>::min()); }, "a", true,
         std::numeric_limits<int32_t>::min(), "dflt"},
        {"int maximum", [](KeyValueStore& s) { s.SetInt("a", std::numeric_limits<int32_t>::max()); }, "a", true,
         std::numeric_limits<int32_t>::max(), "dflt"},
        {"int overwritten",
         [](KeyValueStore& s) {
             s.SetInt("a", 1);
             s.SetInt("a", 2);
         },
         "a", true, 2, "dflt"},
        {"string", [](KeyValueStore& s) { s.SetString("a", "hello"); }, "a", true, -77, "hello"},
        {"empty string is a value, not a missing key", [](KeyValueStore& s) { s.SetString("a", ""); }, "a", true, -77,
         ""},
        {"digits stored as string are not an int", [](KeyValueStore& s) { s.SetString("a", "12"); }, "a", true, -77,
         "12"},
        {"int then string: the newer type wins",
         [](KeyValueStore& s) {
             // A key has one value with one type, so the string replaces the int: GetInt must then
             // give -77, not the earlier 5.
             s.SetInt("a", 5);
             s.SetString("a", "x");
         },
         "a", true, -77, "x"},
        {"string then int: the newer type wins",
         [](KeyValueStore& s) {
             s.SetString("a", "x");
             s.SetInt("a", 5);
         },
         "a", true, 5, "dflt"},
        {"utf-8 text", [](KeyValueStore& s) { s.SetString("a", "h\xc3\xa9llo \xe2\x9c\x93"); }, "a", true, -77,
         "h\xc3\xa9llo \xe2\x9c\x93"},
        {"embedded NUL kept", [](KeyValueStore& s) { s.SetString("a", "x\0y"s); }, "a", true, -77, "x\0y"s},
        {"empty key", [](KeyValueStore& s) { s.SetInt("", 3); }, "", true, 3, "dflt"},
        {"quotes in key and value are data", [injection](KeyValueStore& s) { s.SetString(injection, injection); },
         "k'); DROP TABLE kv; --", true, -77, injection},
        {"deleted key",
         [](KeyValueStore& s) {
             s.SetInt("a", 1);
             s.DeleteKey("a");
         },
         "a", false, -77, "dflt"},
        {"deleting a missing key is harmless",
         [](KeyValueStore& s) {
             // A delete that finds no row must not count as a failure either; the running test
             // expects an error count of 0 after each case.
             s.DeleteKey("a");
             s.SetInt("b", 4);
         },
         "b", true, 4, "dflt"},
        {"delete all",
         [](KeyValueStore& s) {
             // One value of each type is stored so that the wipe has both to remove.
             s.SetInt("a", 1);
             s.SetString("b", "x");
             s.DeleteAll();
         },
         "a", false, -77, "dflt"},
        {"keys are case-sensitive", [](KeyValueStore& s) { s.SetInt("Key", 1); }, "key", false, -77, "dflt"},
    };
}

}  // namespace

// Runs the whole case table on a file store and on a memory store and expects the same answers
// from both.
TEST(KeyValueStore, SemanticsInMemoryAndOnFile) {
    TempDir dir;
    int n = 0;
    for (const auto& c : StoreCases()) {
        SCOPED_TRACE(c.name);
        std::string err;
        // Each case gets a new file (case0.db, case1.db and so on), so rows of an earlier case
        // cannot answer for a later one.
        auto file = KeyValueStore::Open(dir / ("case" + std::to_string(n++) + ".db"), &err);
        ASSERT_TRUE(file) << err;
        auto memory = KeyValueStore::OpenInMemory();
        for (KeyValueStore* s : {file.get(), memory.get()}) {
            c.write(*s);
            EXPECT_EQ(s->HasKey(c.key), c.has);
            EXPECT_EQ(s->GetInt(c.key, -77), c.intResult);
            EXPECT_EQ(s->GetString(c.key, "dflt"), c.stringResult);
            EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
        }
    }
}

TEST(KeyValueStore, DefaultArgumentsAndAllListsInKeyOrder) {
    auto s = KeyValueStore::OpenInMemory();
    EXPECT_EQ(s->GetInt("x"), 0);
    EXPECT_EQ(s->GetString("x"), "");
    // Written in the order b, a, c, so a listing in order of insertion would fail: All must give
    // a, b, c.
    s->SetString("b", "two");
    s->SetInt("a", 1);
    s->SetInt("c", -3);
    const auto all = s->All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].first, "a");
    // std::get by type throws when the other type is held, so this checks the stored type as well
    // as the number.
    EXPECT_EQ(std::get<int32_t>(all[0].second), 1);
    EXPECT_EQ(all[1].first, "b");
    EXPECT_EQ(std::get<std::string>(all[1].second), "two");
    EXPECT_EQ(std::get<int32_t>(all[2].second), -3);
    s->DeleteAll();
    EXPECT_TRUE(s->All().empty());
}

// Keeps two stores open on one file to show that a write outside a frame is committed before the
// call returns, then reads the same values after both have closed.
TEST(KeyValueStore, EverySetIsVisibleToAnotherConnectionAtOnceAndSurvivesReopen) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    auto writer = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(writer) << err;
    auto reader = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(reader) << err;
    writer->SetInt("level", 12);
    writer->SetString("name", "zed");
    // No Flush, no close: the second connection sees the commit.
    EXPECT_EQ(reader->GetInt("level"), 12);
    EXPECT_EQ(reader->GetString("name"), "zed");
    writer->DeleteKey("name");
    EXPECT_FALSE(reader->HasKey("name"));
    writer->SetString("name", "again");
    // Both stores close before the reopening, so the values below can come only from the files.
    writer.reset();
    reader.reset();

    auto reopened = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(reopened) << err;
    EXPECT_EQ(reopened->GetInt("level"), 12);
    EXPECT_EQ(reopened->GetString("name"), "again");
    EXPECT_EQ(reopened->path(), path);
    // A flush with nothing new to write must not count as an error.
    reopened->Flush();
    EXPECT_EQ(reopened->errorCount(), 0u) << reopened->lastError();
}

// Shows that Flush on a durable store leaves the log at its size, and that a second store still
// reads all 50 values.
TEST(KeyValueStore, FlushSyncsTheLogAndKeepsEveryValueReadable) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    auto s = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(s) << err;
    for (int i = 0; i < 50; ++i) s->SetInt("k" + std::to_string(i), i);
    // Measured while the store is open and before Flush, as the baseline for the equality check.
    // SQLite names the log by adding "-wal" to the database path.
    const auto walSize = std::filesystem::file_size(path.string() + "-wal");
    EXPECT_GT(walSize, 0u);
    s->Flush();
    EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
    // Synced where it is, not copied: the log keeps its frames.
    EXPECT_EQ(std::filesystem::file_size(path.string() + "-wal"), walSize);
    // Opened while the first store is still open, so it has to find the values in the files and
    // not in the first store's memory. The default -1 tells a lost key from the stored 0 of "k0".
    auto fresh = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(fresh) << err;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(fresh->GetInt("k" + std::to_string(i), -1), i);
}

TEST(KeyValueStore, AScratchStoreFlushCommitsWithoutSyncing) {
    // The same writes and flushes on a store that syncs and on a scratch one: the same
    // bytes reach the file, only the syncs differ.
    TempDir dir;
    std::string err;
    for (const bool syncs : {true, false}) {
        const auto path = dir / (syncs ? "synced.db" : "scratch.db");
        auto s = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(s) << err;
        s->SetSyncs(syncs);
        // Writes made from here to EndFrame wait to be committed together. The Flush inside the
        // frame commits them early, and the later SetInt, outside any frame, commits by itself, so
        // nothing is left waiting at the end.
        s->BeginFrame();
        s->SetInt("level", 7);
        s->SetString("cash", "1.25");
        s->Flush();  // inside a frame: what waits is committed all the same
        s->EndFrame(0);
        s->SetInt("level", 8);
        s->Flush();
        EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
        EXPECT_EQ(s->uncommitted(), 0u);
        if (syncs)
            EXPECT_GE(s->syncCount(), 2u) << "each Flush syncs the log";
        else
            EXPECT_EQ(s->syncCount(), 0u);
        // The log is folded at close, so the store has to be gone before the log is examined.
        s.reset();
        // A scratch store's log is folded into the file at close; a durable one keeps it.
        std::error_code ec;
        const auto wal = std::filesystem::path(path.string() + "-wal");
        // The left side is true only for a log that exists and has bytes, which is expected of the
        // syncing store alone. False could mean missing or empty, so the scratch branch below also
        // requires the file to exist.
        EXPECT_EQ(std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0, syncs) << path;
        // Emptied, not removed: the next run makes no new file.
        if (!syncs) {
            EXPECT_TRUE(std::filesystem::exists(wal, ec));
            EXPECT_TRUE(std::filesystem::exists(path.string() + "-shm", ec));
        }
        auto other = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(other) << err;
        EXPECT_EQ(other->GetInt("level"), 8) << path;
        EXPECT_EQ(other->GetString("cash"), "1.25") << path;
    }
}

// Follows one file through a durable run, a scratch run that holds it exclusively, and another
// ordinary open, with the values carried across each change.
TEST(KeyValueStore, AScratchStoreOpenedAsOneHoldsItsFileAloneWithTheSameValues) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    const std::string shm = path.string() + "-shm";
    std::string err;
    {
        // A durable run leaves its last commits in the log.
        auto durable = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(durable) << err;
        durable->SetInt("level", 3);
        durable->SetString("cash", "0.50");
    }
    // Makes sure the log really has something in it, so the scratch store must read 3 and "0.50"
    // with the log taken into account.
    EXPECT_TRUE(testsupport::LogHoldsFrames(path));
    std::error_code ec;
    // Removing it here also gives the later check its meaning: an index found then would have been
    // made by the scratch store.
    std::filesystem::remove(shm, ec);  // only an index of the log, rebuilt by whoever opens it
    auto s = KeyValueStore::OpenScratch(path, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->GetInt("level"), 3);
    EXPECT_EQ(s->GetString("cash"), "0.50");
    // Writes deferred in a frame read back at once; reading what the file holds commits
    // them first, as another store's read of the file would.
    s->BeginFrame();
    s->SetInt("level", 4);
    s->SetString("cash", "0.75");
    EXPECT_EQ(s->GetInt("level"), 4);
    EXPECT_EQ(s->uncommitted(), 2u);
    // Baseline for counting commits. Two writes are waiting, and the first Committed read must
    // bring them to 0 with a single commit; the reads after it and the frame's end must add none.
    const uint64_t commits = s->commitCount();
    EXPECT_EQ(s->CommittedInt("level"), 4);
    EXPECT_EQ(s->uncommitted(), 0u);
    EXPECT_EQ(s->commitCount(), commits + 1);
    EXPECT_EQ(s->CommittedString("cash"), "0.75");
    EXPECT_EQ(s->CommittedInt("cash", -1), -1) << "a string is not an int";
    EXPECT_EQ(s->CommittedString("missing", "none"), "none");
    s->EndFrame(1);
    EXPECT_EQ(s->commitCount(), commits + 1) << "nothing left for the frame's end";
    s->Flush();
    EXPECT_EQ(s->syncCount(), 0u) << "a scratch store never syncs";
    EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
    // Held alone: no shared index beside the log, and another store cannot open the file.
    EXPECT_FALSE(std::filesystem::exists(shm, ec));
    // The scratch store is still open here, which is the cause of the refusal; the same call
    // succeeds once it has been reset.
    EXPECT_EQ(KeyValueStore::Open(path, &err), nullptr);
    EXPECT_NE(err.find("locked by another process"), std::string::npos) << err;
    s.reset();

    // Closed: folded into the file (the log kept whole for the next run, but empty), and
    // free for anyone.
    EXPECT_TRUE(std::filesystem::exists(path.string() + "-wal", ec));
    EXPECT_FALSE(testsupport::LogHoldsFrames(path));
    auto after = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(after) << err;
    EXPECT_EQ(after->GetInt("level"), 4);
    EXPECT_EQ(after->GetString("cash"), "0.75");
}

TEST(KeyValueStore, ForeignRowsReadAsDefaults) {
    // A file edited by hand: a value too large for int32, and a type code we never write.
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    // The store is a temporary that closes at the end of this statement, leaving a file with the
    // kv table for the raw connection to fill.
    ASSERT_TRUE(KeyValueStore::Open(path, &err)) << err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The columns are key, type and value, with type 0 for an int. 5000000000 is above the int32
    // maximum of 2147483647, 'txt' claims to be an int but holds text, and 'odd' has an unknown
    // type.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO kv VALUES ('big', 0, 5000000000), ('odd', 9, 'x'), ('txt', 0, 'notanint')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->GetInt("big", -1), -1);
    EXPECT_EQ(s->GetInt("txt", -1), -1);
    EXPECT_EQ(s->GetInt("odd", -1), -1);
    EXPECT_EQ(s->GetString("odd", "d"), "d");
    // HasKey asks only whether the row exists, so it is true even where both typed reads fall back
    // to their defaults.
    EXPECT_TRUE(s->HasKey("odd"));
    const auto all = s->All();
    ASSERT_EQ(all.size(), 3u);
    // In key order the rows are big, odd, txt. The number that does not fit an int32 is listed as
    // its text, not cut down to 32 bits.
    EXPECT_EQ(std::get<std::string>(all[0].second), "5000000000");
}

// The store knows its own database: a new file and a store of an earlier version (its
// table only, no mark) are taken and marked; another program's database is refused,
// byte for byte untouched.
TEST(KeyValueStore, OnlyItsOwnDatabaseIsTakenAndMarkedAsSuch) {
    struct Case {
        const char* name;
        const char* sql;  // run on the file first (null: no file)
        bool taken;
    };
    const Case cases[] = {
        {"a new file", nullptr, true},
        {"an empty database", "PRAGMA user_version = 0", true},
        {"an earlier store without the mark",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;"
         "INSERT INTO kv VALUES ('lastLevel', 0, 12)",
         true},
        {"another program's tables", "CREATE TABLE notes (n TEXT); INSERT INTO notes VALUES ('mine')", false},
        {"the store's table beside others",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;"
         "CREATE TABLE ledger (n INTEGER)",
         false},
        {"a table named kv of another layout", "CREATE TABLE kv (a INTEGER)", false},
        {"another program's mark", "PRAGMA application_id = 42", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "prefs.db";
        if (c.sql) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Read after the raw connection has closed and before the store tries the file, so any
        // later difference comes from the refused open.
        const std::string before = c.sql ? ReadAll(path) : std::string();
        std::string err;
        auto s = KeyValueStore::Open(path, &err);
        EXPECT_EQ(static_cast<bool>(s), c.taken) << err;
        if (!c.taken) {
            EXPECT_NE(err.find("is not this game's store"), std::string::npos) << err;
            EXPECT_EQ(ReadAll(path), before) << "left as it was";
            // The refusal has to come before the file is switched to a write-ahead log, which
            // would leave a companion file beside it.
            EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db-wal"));
            continue;
        }
        // Only this case starts with a row of its own; marking the file must not lose the 12
        // stored in it.
        if (std::string(c.name) == "an earlier store without the mark") {
            EXPECT_EQ(s->GetInt("lastLevel"), 12);
        }
        // Writes and closes, so that the mark is then read from disk by a plain connection.
        s->SetInt("k", 1);
        s.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The same mark is expected for the new file, the empty database and the unmarked earlier
        // store.
        EXPECT_EQ(sqlite3_column_int64(st, 0), 0x5A4E444C) << "marked as the store's own";
        // Has to come before the close: sqlite3_close refuses with SQLITE_BUSY while a statement
        // is still open, and the connection would stay alive.
        sqlite3_finalize(st);
        sqlite3_close(db);
        EXPECT_TRUE(KeyValueStore::Open(path, &err)) << err;
    }
}

TEST(KeyValueStore, RepeatedReadsAndReadsAfterWritesAgreeWithAFreshStore) {
    // Every read kind, twice, over each kind of row, then after overwrites of another
    // type, deletes and a DeleteAll: the answers are those of a store opened afresh.
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    ASSERT_TRUE(KeyValueStore::Open(path, &err)) << err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db, "INSERT INTO kv VALUES ('i', 0, 7), ('s', 1, 'seven'), ('big', 0, 5000000000), ('odd', 9, 'x')",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(s) << err;
    const char* keys[] = {"i", "s", "big", "odd", "none"};
    // Compares the long-lived store with one newly opened on the same path. Each key is read
    // twice, so an answer the store remembers from the first round must match as well. A failed
    // ASSERT in here leaves only this lambda, not the test.
    auto agree = [&](const char* when) {
        auto fresh = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(fresh) << err;
        for (const char* k : keys)
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(std::string(when) + " key " + k);
                EXPECT_EQ(s->GetInt(k, -1), fresh->GetInt(k, -1));
                EXPECT_EQ(s->GetString(k, "d"), fresh->GetString(k, "d"));
                EXPECT_EQ(s->HasKey(k), fresh->HasKey(k));
            }
    };
    // Besides comparing, this reads each key before the writes, the missing "none" included, so
    // the writes below must replace answers already given.
    agree("as stored");
    EXPECT_EQ(s->GetInt("i"), 7);
    // The changes cover each direction: "i" goes from int to text, "s" from text to int, "none"
    // from missing to present and "odd" from present to gone, while "big" stays as it was.
    s->SetString("i", "now text");
    s->SetInt("s", 8);
    s->SetInt("none", 1);
    s->DeleteKey("odd");
    agree("after writes");
    EXPECT_EQ(s->GetInt("i", -1), -1);
    EXPECT_EQ(s->GetString("i"), "now text");
    EXPECT_FALSE(s->HasKey("odd"));
    s->DeleteAll();
    agree("after DeleteAll");
    EXPECT_FALSE(s->HasKey("s"));
    EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
}

TEST(KeyValueStore, GarbageFileIsRefusedUntouchedAndCanBeSetAside) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string garbage;
    // Gives a fixed, repeatable byte pattern: 13 for i = 0, then 7932 % 251 = 151 for i = 1. It
    // therefore lacks the text that a SQLite file starts with.
    for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251);
    WriteAll(path, garbage);

    std::string err;
    EXPECT_EQ(KeyValueStore::Open(path, &err), nullptr);
    EXPECT_NE(err.find(path.string()), std::string::npos) << err;
    EXPECT_NE(err.find("not a database"), std::string::npos) << err;
    EXPECT_EQ(err.back(), '.');
    EXPECT_EQ(ReadAll(path), garbage);

    // Companions go along, so that no old log is replayed into the next, fresh store.
    WriteAll(path.string() + "-wal", "old log");
    WriteAll(path.string() + "-shm", "old index");
    std::string moved;
    ASSERT_TRUE(KeyValueStore::MoveAside(path, &moved, &err)) << err;
    EXPECT_NE(moved.find("prefs.db.corrupt-"), std::string::npos) << moved;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
    EXPECT_EQ(ReadAll(moved), garbage);
    // The companions take the moved file's new name plus their usual suffix, so the set still
    // belongs together.
    EXPECT_EQ(ReadAll(moved + "-wal"), "old log");
    EXPECT_EQ(ReadAll(moved + "-shm"), "old index");
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-shm"));

    // The next open starts a fresh store; a second set-aside in the same second gets its own name.
    auto fresh = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(fresh) << err;
    EXPECT_TRUE(fresh->All().empty());
    fresh.reset();
    std::string moved2;
    ASSERT_TRUE(KeyValueStore::MoveAside(path, &moved2, &err)) << err;
    // The first set-aside file must not be overwritten by the second, which the comparison with
    // the garbage bytes confirms.
    EXPECT_NE(moved2, moved);
    EXPECT_EQ(ReadAll(moved), garbage);
    // The file has already been moved, so nothing is left at the path and the call must report
    // failure with a reason.
    EXPECT_FALSE(KeyValueStore::MoveAside(path, &moved2, &err));
    EXPECT_NE(err.find("does not exist"), std::string::npos) << err;
}

TEST(KeyValueStore, DamagedPagesAreRefused) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    {
        auto s = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(s) << err;
        // 400 values of 100 characters are about 40,000 bytes, well over the three pages that the
        // damage below needs.
        for (int i = 0; i < 400; ++i) s->SetString("key" + std::to_string(i), std::string(100, 'v'));
    }
    // The durable store leaves its commits in the log. They are folded in first so that the pages
    // are in the file itself, where the bytes can be overwritten, and no good copies in a log
    // stand in for them.
    testsupport::FoldLogIntoFile(path);
    std::string bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Covers bytes 4104 to 12287: the second and third 4096-byte pages, except the first 8 bytes
    // of the second. The first page stays intact, so the file still looks like a database and the
    // damage has to be found further in.
    for (size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);  // header kept
    WriteAll(path, bytes);
    EXPECT_EQ(KeyValueStore::Open(path, &err), nullptr);
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(KeyValueStore, UnusablePathsGiveOneSentence) {
    TempDir dir;
    WriteAll(dir / "plainfile", "x");
    std::filesystem::create_directories(dir / "adir");
    // Each path is paired with words its error must contain. The second one uses a plain file as a
    // parent folder, which no folder creation can get past.
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {dir / "adir", "folder"},
        {dir / "plainfile" / "prefs.db", "folder cannot be created"},
        {std::filesystem::path(), "no file name"},
    };
    for (const auto& [path, cause] : cases) {
        SCOPED_TRACE(path.string());
        std::string err;
        EXPECT_EQ(KeyValueStore::Open(path, &err), nullptr);
        EXPECT_NE(err.find(cause), std::string::npos) << err;
        // The path must appear in quotes, even the empty one, which shows as a bare pair of
        // quotes.
        EXPECT_NE(err.find("\"" + path.string() + "\""), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);
    }
    EXPECT_EQ(ReadAll(dir / "plainfile"), "x");
    // A missing folder is created.
    std::string err;
    EXPECT_TRUE(KeyValueStore::Open(dir / "new" / "deeper" / "prefs.db", &err)) << err;
}

TEST(KeyValueStore, FileLockedByAnotherWriterIsReported) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    {
        auto s = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(s) << err;
        s->SetInt("a", 1);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The log lets readers in even during BEGIN EXCLUSIVE, so the exclusive locking mode is what
    // keeps the store from opening at all.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET value = 2;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(KeyValueStore::Open(path, &err), nullptr);
    EXPECT_NE(err.find("locked by another process"), std::string::npos) << err;
    // Undoes the update, so the store must afterwards read 1 and not 2.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    auto s = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->GetInt("a"), 1);
}

TEST(KeyValueStore, WriteFailureIsCountedNotCrashed) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    std::string err;
    auto s = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(s) << err;
    s->SetInt("a", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Takes only the write lock and holds it, so the open store's next commit fails. The 5 is
    // rolled back later and must not show up in any read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE kv SET value = 5;", nullptr, nullptr, nullptr), SQLITE_OK);
    s->SetInt("a", 2);  // waits briefly for the other writer, then gives up
    EXPECT_EQ(s->errorCount(), 1u);
    EXPECT_NE(s->lastError().find("SetInt \"a\" failed"), std::string::npos) << s->lastError();
    // Kept, read back as set, and waiting: not a silent success, not a loss.
    EXPECT_EQ(s->GetInt("a"), 2);
    EXPECT_EQ(s->uncommitted(), 1u);
    // Retry reports false while the other connection still holds the lock; the value stays
    // waiting.
    EXPECT_FALSE(s->Retry());
    EXPECT_EQ(s->errorCount(), 1u);  // a retry that fails again is the same failure
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s->SetInt("b", 3);  // the next write takes the waiting one with it
    EXPECT_EQ(s->uncommitted(), 0u);
    // A separate store shows that both values reached the file, the 2 that failed at first and the
    // 3 that came after it.
    auto fresh = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(fresh) << err;
    EXPECT_EQ(fresh->GetInt("a"), 2);
    EXPECT_EQ(fresh->GetInt("b"), 3);
    EXPECT_EQ(s->errorCount(), 1u);
}

// Every setting is cached after its first read and written through by name: a second
// cached toggle beside "vibration" reads its own writes at once, and a write to one setting
// leaves the others as they were; a new launch on the same store reads the same.
TEST(GameSettingsStore, EachCachedSettingFollowsItsOwnWrites) {
    auto kv = KeyValueStore::OpenInMemory();
    eng::GameSettingsStore s(*kv);
    struct Values {
        bool vibration, taps;
        float music, voice;
    };
    // Reads all four settings with fixed defaults, so a taps or voice setting that is not stored
    // gives false or 0.25 in the checks.
    const auto read = [](const eng::GameSettingsStore& g) {
        return Values{g.vibration(), g.GetBool("taps", false), g.musicVolume(), g.GetFloat("voice_volume", 0.25f)};
    };
    // Checks the long-lived settings object and a new one on the same store against the same
    // values, so a cache out of step with the stored data fails. The finite volumes are exact
    // binary fractions, so comparing with == is sound.
    const auto expect = [&](const Values& want) {
        const eng::GameSettingsStore relaunch(*kv);
        for (const auto& [what, got] : {std::pair{"cached", read(s)}, std::pair{"new launch", read(relaunch)}}) {
            SCOPED_TRACE(what);
            EXPECT_EQ(got.vibration, want.vibration);
            EXPECT_EQ(got.taps, want.taps);
            EXPECT_EQ(got.music, want.music);
            EXPECT_EQ(got.voice, want.voice);
        }
    };
    expect({true, false, 1.0f, 0.25f});  // all read, so all cached, before any write
    struct Step {
        const char* what;
        std::function<void()> write;
        Values after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The steps build on each other and cannot be reordered freely: each expected state includes
    // the earlier writes. The music step, for example, still expects the 0.5 voice volume set just
    // before it.
    const Step steps[] = {
        {"second toggle on", [&] { s.SetBool("taps", true); }, {true, true, 1.0f, 0.25f}},
        {"vibration off", [&] { s.SetVibration(false); }, {false, true, 1.0f, 0.25f}},
        {"second toggle off", [&] { s.SetBool("taps", false); }, {false, false, 1.0f, 0.25f}},
        {"vibration on by name", [&] { s.SetBool("vibration", true); }, {true, false, 1.0f, 0.25f}},
        {"second volume", [&] { s.SetFloat("voice_volume", 0.5f); }, {true, false, 1.0f, 0.5f}},
        {"music", [&] { s.SetMusicVolume(0.75f); }, {true, false, 0.75f, 0.5f}},
        {"a volume that cannot be stored reads as its default",
         [&] { s.SetFloat("voice_volume", nan); },
         {true, false, 0.75f, 0.25f}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        expect(step.after);
    }
    // Nothing stored: each read gets its own default, whatever the first read asked for.
    EXPECT_TRUE(s.GetBool("unset", true));
    EXPECT_FALSE(s.GetBool("unset", false));
    EXPECT_EQ(s.GetFloat("unset", 3.0f), 3.0f);
    EXPECT_EQ(s.GetFloat("unset", 4.0f), 4.0f);
}

TEST(GameSettingsStore, DefaultsRoundTripAndBadStoredText) {
    auto kv = KeyValueStore::OpenInMemory();
    eng::GameSettingsStore s(*kv);
    EXPECT_TRUE(s.vibration());
    EXPECT_EQ(s.musicVolume(), 1.0f);
    EXPECT_EQ(s.soundVolume(), 1.0f);

    s.SetVibration(false);
    s.SetMusicVolume(0.5f);
    s.SetSoundVolume(0.0f);
    EXPECT_FALSE(s.vibration());
    EXPECT_EQ(s.musicVolume(), 0.5f);
    EXPECT_EQ(s.soundVolume(), 0.0f);
    // Settings are stored under a "settings." prefix, a bool as an int and a volume as text.
    EXPECT_EQ(kv->GetInt("settings.vibration", -1), 0);
    EXPECT_EQ(kv->GetString("settings.music_volume"), "0.5");
    s.SetFloat("x", 0.1f);
    EXPECT_EQ(s.GetFloat("x", 9), 0.1f);  // shortest text still reads back exactly

    // Text must be one finite number from start to end: a leading space or a trailing letter
    // rejects it, so "0.5x" gives the default 1.0 and not 0.5.
    for (const char* bad : {"", "abc", "0.5x", " 0.5", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        kv->SetString("settings.music_volume", bad);
        s.Rebind(*kv);  // values are cached after a read; a new launch reads the text afresh
        EXPECT_EQ(s.musicVolume(), 1.0f);
    }
    // Read as a number this would mean false, but a string is not an int to GetInt, so the default
    // true applies.
    kv->SetString("settings.vibration", "0");  // wrong type: the default
    s.Rebind(*kv);
    EXPECT_TRUE(s.vibration());

    auto other = KeyValueStore::OpenInMemory();
    // The empty store has no sound volume, so the 0.0 cached from the first store must be dropped
    // for the default 1.0.
    s.Rebind(*other);
    EXPECT_EQ(s.soundVolume(), 1.0f);
}

// The named accessors keep where their value is cached: a write by name, through either
// door, is what they read next, and a new launch's store is read afresh.
TEST(GameSettingsStore, NamedReadsFollowEveryWrite) {
    auto kv = KeyValueStore::OpenInMemory();
    eng::GameSettingsStore s(*kv);
    EXPECT_EQ(s.soundVolume(), 1.0f);  // cached (nothing stored)
    EXPECT_TRUE(s.vibration());
    EXPECT_EQ(s.musicVolume(), 1.0f);
    s.SetFloat("sound_volume", 0.25f);
    s.SetBool("vibration", false);
    s.SetMusicVolume(0.75f);
    EXPECT_EQ(s.soundVolume(), 0.25f);
    EXPECT_EQ(s.GetFloat("music_volume", 9.0f), 0.75f);
    EXPECT_FALSE(s.vibration());
    s.SetSoundVolume(std::numeric_limits<float>::infinity());  // reads back as the default
    EXPECT_EQ(s.soundVolume(), 1.0f);

    auto other = KeyValueStore::OpenInMemory();
    other->SetString("settings.sound_volume", "0.5");
    other->SetInt("settings.vibration", 1);
    // The new store differs from the first in sound and vibration and has no music value, so a
    // cached value carried over from the first store would be noticed in all three reads.
    s.Rebind(*other);
    EXPECT_EQ(s.soundVolume(), 0.5f);
    EXPECT_TRUE(s.vibration());
    EXPECT_EQ(s.musicVolume(), 1.0f);
    // Going back must bring up what the first store holds: the default sound volume after the
    // infinite write, vibration off and music at 0.75.
    s.Rebind(*kv);
    EXPECT_EQ(s.soundVolume(), 1.0f);
    EXPECT_FALSE(s.vibration());
    EXPECT_EQ(s.musicVolume(), 0.75f);
}
