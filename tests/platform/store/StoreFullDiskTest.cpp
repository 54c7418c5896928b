#include <gtest/gtest.h>

#include <string>

#include "platform/store/KeyValueStore.h"
#include "support/SmallDisk.h"

using eng::KeyValueStore;

namespace {

// Writes until one fails for want of space; returns how many went through.
int WriteUntilFull(KeyValueStore& s, const std::string& payload) {
    int n = 0;
    while (n < 100000) {
        s.SetString("k" + std::to_string(n), payload);
        ++n;
        if (s.uncommitted() > 0) return n;
    }
    return n;
}

}  // namespace

TEST(StoreFullDisk, WhatCouldNotBeCommittedIsKeptAndSavedOnceThereIsRoom) {
    testsupport::SmallDisk disk(1u << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const auto path = disk / "prefs.db";
    std::string err;
    auto s = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(s) << err;
    s->SetInt("wins", 1);
    disk.LeaveFree(64u << 10);
    const std::string payload(3000, 'p');
    const int written = WriteUntilFull(*s, payload);
    ASSERT_GT(s->uncommitted(), 0u) << "the disk never filled";
    EXPECT_TRUE(s->diskFull()) << s->lastError();
    EXPECT_GE(s->errorCount(), 1u);
    // A group made while full is kept whole with the rest; everything reads as set.
    {
        const KeyValueStore::Transaction group(*s);
        s->SetInt("wins", 2);
        s->SetInt("day", 7);
    }
    s->DeleteKey("k0");
    EXPECT_EQ(s->GetInt("wins"), 2);
    EXPECT_EQ(s->GetInt("day"), 7);
    EXPECT_FALSE(s->HasKey("k0"));
    EXPECT_FALSE(s->Retry());
    const size_t errors = s->errorCount();
    EXPECT_FALSE(s->Retry());
    EXPECT_EQ(s->errorCount(), errors);  // a retry failing again is no new error
    {
        // Not on disk: another reader of the file sees the state before the failure.
        auto reader = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(reader) << err;
        EXPECT_EQ(reader->GetInt("wins"), 1);
        EXPECT_FALSE(reader->HasKey("day"));
    }
    // The store itself tells the same apart from what it holds for later.
    EXPECT_EQ(s->CommittedInt("wins"), 1);
    EXPECT_EQ(s->CommittedInt("day", -1), -1);
    EXPECT_EQ(s->CommittedString("k0"), payload);

    disk.Free();
    EXPECT_TRUE(s->Retry()) << s->lastError();
    EXPECT_EQ(s->uncommitted(), 0u);
    EXPECT_FALSE(s->diskFull());
    s.reset();
    auto fresh = KeyValueStore::Open(path, &err);
    ASSERT_TRUE(fresh) << err;
    EXPECT_EQ(fresh->GetInt("wins"), 2);
    EXPECT_EQ(fresh->GetInt("day"), 7);
    EXPECT_FALSE(fresh->HasKey("k0"));
    for (int i = 1; i < written; ++i) EXPECT_EQ(fresh->GetString("k" + std::to_string(i)), payload) << i;
}

TEST(StoreFullDisk, AFullDiskAtOpenIsRefusedWithASentence) {
    testsupport::SmallDisk disk(256u << 10);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    disk.Fill();
    std::string err;
    auto s = KeyValueStore::Open(disk / "prefs.db", &err);
    EXPECT_FALSE(s);
    EXPECT_NE(err.find("prefs.db"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot be"), std::string::npos) << err;
}
