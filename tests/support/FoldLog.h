#pragma once
// The stores keep their SQLite write-ahead log when they close. A test that damages a
// database file's own bytes folds the log into the file first, so what it damages is
// what a reader sees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace testsupport {

inline void FoldLogIntoFile(const std::filesystem::path& db) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << db;
    ASSERT_EQ(sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);  // the last connection: the emptied log is removed
    ASSERT_FALSE(std::filesystem::exists(db.string() + "-wal")) << db;
}

// Whether the database's write-ahead log holds frames a reader would take: a header that
// reads as one (its magic number) and room for a frame after it. An emptied log (cut to
// nothing, or its header cleared) holds none.
inline bool LogHoldsFrames(const std::filesystem::path& db) {
    std::ifstream in(db.string() + "-wal", std::ios::binary);
    unsigned char header[32] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    const uint32_t magic = uint32_t{header[0]} << 24 | uint32_t{header[1]} << 16 | uint32_t{header[2]} << 8 | header[3];
    std::error_code ec;
    return (magic & 0xFFFFFFFEu) == 0x377F0682u && std::filesystem::file_size(db.string() + "-wal", ec) > 32 + 24;
}

}  // namespace testsupport
