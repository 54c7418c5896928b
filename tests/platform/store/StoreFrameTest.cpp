// Deferred commits: the sets of a store's frames wait, read back at once, and go to the
// file in one commit at a commit point; a kill loses only what waits; a failed commit is
// reported once and retried.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/store/KeyValueStore.h"
#include "support/TempDir.h"

using eng::KeyValueStore;
using testsupport::TempDir;

namespace {

// Another connection, outside the store's view: it sees only what is committed.
class Peek {
public:
    explicit Peek(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~Peek() { sqlite3_close(db_); }
    Peek(const Peek&) = delete;
    Peek& operator=(const Peek&) = delete;
    int Rows() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM kv", -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db_ = nullptr;
};

std::unique_ptr<KeyValueStore> OpenOrFail(const std::filesystem::path& file) {
    std::string err;
    auto s = KeyValueStore::Open(file, &err);
    EXPECT_TRUE(s) << err;
    return s;
}

// One frame that sets three keys; its checkpoint is the previous one's (no scene loaded).
void FrameOfSets(KeyValueStore& s, int value) {
    s.BeginFrame();
    s.SetInt("a", value);
    s.SetString("b", std::to_string(value));
    s.SetInt("c", value);
    s.DeleteKey("c");
    s.EndFrame(0);
}

}  // namespace

TEST(StoreFrameTest, TheFramesSetsWaitAndGoInOneCommitAtEachCommitPoint) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&, const std::filesystem::path&)> point;
    };
    const std::vector<Case> cases = {
        {"a frame with another checkpoint (a scene loaded)",
         [](KeyValueStore& s, const auto&) {
             s.BeginFrame();
             s.EndFrame(1);
         }},
        {"Flush", [](KeyValueStore& s, const auto&) { s.Flush(); }},
        {"Retry", [](KeyValueStore& s, const auto&) { EXPECT_TRUE(s.Retry()); }},
        {"a set outside a frame", [](KeyValueStore& s, const auto&) { s.SetInt("d", 4); }},
        {"the end of a Transaction",
         [](KeyValueStore& s, const auto&) {
             s.BeginFrame();
             { KeyValueStore::Transaction group(s); }
             s.EndFrame(0);
         }},
        {"another store of the file reading",
         [](KeyValueStore&, const std::filesystem::path& file) {
             auto other = OpenOrFail(file);
             ASSERT_TRUE(other);
             EXPECT_EQ(other->GetInt("a"), 2);  // what this process set, it reads
         }},
        {"the frames waiting long enough",
         [](KeyValueStore& s, const auto&) {
             // The two frames of sets were the first two of the 600.
             for (int frame = 3; frame < KeyValueStore::kMaxDeferredFrames; ++frame) {
                 s.BeginFrame();
                 s.EndFrame(0);
             }
             ASSERT_EQ(s.uncommitted(), 3u) << "committed before the 600th frame";
             s.BeginFrame();
             s.EndFrame(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "prefs.db";
        auto s = OpenOrFail(file);
        ASSERT_TRUE(s);
        s->BeginFrame();
        s->EndFrame(0);
        const uint64_t commits = s->commitCount();
        Peek peek(file);
        FrameOfSets(*s, 1);
        FrameOfSets(*s, 2);
        // Read back as set, not on disk, and not a failure.
        EXPECT_EQ(s->GetInt("a"), 2);
        EXPECT_EQ(s->GetString("b"), "2");
        EXPECT_FALSE(s->HasKey("c"));
        EXPECT_EQ(s->All().size(), 2u);
        EXPECT_EQ(peek.Rows(), 0);
        EXPECT_EQ(s->uncommitted(), 3u);
        EXPECT_FALSE(s->failing());
        EXPECT_EQ(s->commitCount(), commits);

        c.point(*s, file);
        EXPECT_EQ(s->commitCount(), commits + 1) << "every set of both frames in one commit";
        EXPECT_GE(peek.Rows(), 2);
        EXPECT_EQ(s->uncommitted(), 0u);
        EXPECT_EQ(s->errorCount(), 0u) << s->lastError();
    }
}

TEST(StoreFrameTest, AKillLosesOnlyWhatWaitsAndNeverPartOfIt) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    OpenOrFail(file);  // the schema exists before the child
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = KeyValueStore::Open(file, nullptr);
        if (!s) _exit(3);
        s->BeginFrame();
        s->SetInt("level", 7);
        s->SetInt("score", 70);
        s->EndFrame(1);  // a scene was loaded: committed
        s->BeginFrame();
        s->SetInt("level", 8);
        s->SetInt("score", 80);
        s->EndFrame(1);  // waits
        _exit(0);        // gone without a destructor, as a kill
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto s = OpenOrFail(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetInt("level"), 7);
    EXPECT_EQ(s->GetInt("score"), 70);

    // Destroyed in order, the store commits what waits.
    {
        s->BeginFrame();
        s->SetInt("level", 9);
        s->EndFrame(0);
        s.reset();
    }
    EXPECT_EQ(OpenOrFail(file)->GetInt("level"), 9);
}

TEST(StoreFrameTest, AFailedFrameCommitIsCountedOnceNamedAfterTheLastSetAndTriedEachFrame) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    auto s = OpenOrFail(file);
    ASSERT_TRUE(s);
    Peek other(file);
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE; INSERT INTO kv VALUES ('x', 0, 1);"));
    s->BeginFrame();
    s->SetInt("a", 1);
    s->SetString("b", "two");
    EXPECT_EQ(s->errorCount(), 0u) << "nothing tried yet";
    s->EndFrame(1);  // waits briefly for the other writer, then gives up
    EXPECT_EQ(s->errorCount(), 1u);
    EXPECT_NE(s->lastError().find("SetString \"b\" failed"), std::string::npos) << s->lastError();
    EXPECT_TRUE(s->failing());
    EXPECT_EQ(s->uncommitted(), 2u);
    EXPECT_EQ(s->GetString("b"), "two");
    s->BeginFrame();
    s->EndFrame(1);  // the same checkpoint: tried again because it failed
    EXPECT_EQ(s->errorCount(), 1u) << "a retry that fails again is the same failure";
    const uint64_t tries = s->commitCount();
    ASSERT_TRUE(other.Exec("ROLLBACK"));
    s->BeginFrame();
    s->EndFrame(1);
    EXPECT_EQ(s->commitCount(), tries + 1);
    EXPECT_FALSE(s->failing());
    EXPECT_EQ(s->uncommitted(), 0u);
    EXPECT_EQ(other.Rows(), 2);
}
