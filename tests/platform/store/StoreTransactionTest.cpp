/*
 * Checks that writes grouped by a Transaction reach the database file together or not at all. One
 * test watches an open group through a second store on the same file; the other kills a child
 * process in mid-group and reopens the file. Both rely on the commit waiting until the outermost
 * Transaction leaves its scope.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/TempDir.h"
#include "platform/store/KeyValueStore.h"

namespace {

TEST(StoreTransactionTest, AGroupIsSeenWholeOrNotAtAll) {
    testsupport::TempDir dir;
    const auto file = dir / "prefs.db";
    std::string err;
    auto store = eng::KeyValueStore::Open(file, &err);
    ASSERT_TRUE(store) << err;
    store->SetInt("day", 1);
    auto other = eng::KeyValueStore::Open(file, &err);
    ASSERT_TRUE(other) << err;
    {
        const eng::KeyValueStore::Transaction outer(*store);
        store->SetInt("day", 2);
        {
            const eng::KeyValueStore::Transaction inner(*store);  // nested: no commit of its own
            store->SetString("pools", "1;2;");
        }
        store->Flush();                      // deferred to the end of the group
        EXPECT_EQ(store->GetInt("day"), 2);  // the writer reads its own writes
        // The inner scope has ended and Flush has run, yet the second store still reads 1: neither
        // commits while the outer group is open.
        EXPECT_EQ(other->GetInt("day"), 1);
        EXPECT_FALSE(other->HasKey("pools"));
    }
    EXPECT_EQ(other->GetInt("day"), 2);
    EXPECT_EQ(other->GetString("pools"), "1;2;");
    EXPECT_EQ(store->errorCount(), 0u);
}

TEST(StoreTransactionTest, AKillInsideAGroupKeepsTheOldState) {
    testsupport::TempDir dir;
    const auto file = dir / "prefs.db";
    std::string err;
    {
        // This store leaves scope before the fork, so the child opens its own.
        auto store = eng::KeyValueStore::Open(file, &err);
        ASSERT_TRUE(store) << err;
        store->SetInt("a", 1);
        store->SetInt("b", 1);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string e;
        auto store = eng::KeyValueStore::Open(file, &e);
        const eng::KeyValueStore::Transaction group(*store);
        store->SetInt("a", 2);
        store->SetInt("b", 2);
        // SIGKILL can't be caught, so no destructor runs to end the group, and the child never
        // reaches the parent's checks below.
        raise(SIGKILL);  // before the group commits
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto store = eng::KeyValueStore::Open(file, &err);
    ASSERT_TRUE(store) << err;
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetInt("b"), 1);
}

}  // namespace
