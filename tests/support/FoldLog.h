#pragma once
// The stores keep their SQLite write-ahead log when they close. A test that damages a
// database file's own bytes folds the log into the file first, so what it damages is
// what a reader sees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace testsupport {

inline void FoldLogIntoFile(const std::filesystem::path& db) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << db;
    ASSERT_EQ(sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);  // the last connection: the emptied log is removed
    ASSERT_FALSE(std::filesystem::exists(db.string() + "-wal")) << db;
}

}  // namespace testsupport
