// A writer killed at random moments must leave a consistent store that holds the last
// value it reported as set.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "support/TempDir.h"
#include "platform/store/KeyValueStore.h"
#include "platform/base/Random.h"

using eng::KeyValueStore;

namespace {

// The blob of step i: its length and bytes follow from i, up to several pages long.
std::string Payload(int32_t i) {
    const size_t len = static_cast<size_t>((i * 2654435761u) % 9000u);
    std::string s(len, '\0');
    for (size_t k = 0; k < len; ++k) s[k] = static_cast<char>('a' + (i + static_cast<int32_t>(k)) % 26);
    return s;
}

// The child: continue the count from the store and report each completed step.
[[noreturn]] void Writer(const std::filesystem::path& path, int reportFd) {
    std::string err;
    auto s = KeyValueStore::Open(path, &err);
    if (!s) _exit(3);
    for (int32_t i = s->GetInt("counter", 0) + 1;; ++i) {
        s->SetString("blob", Payload(i));
        s->SetInt("counter", i);
        if (i % 41 == 0) s->Flush();
        if (s->errorCount() != 0) _exit(4);
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
    }
}

std::string IntegrityCheck(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_stmt* st = nullptr;
    std::string result = "no answer";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST(StoreCrash, HundredKillsLoseNoReportedValue) {
    testsupport::TempDir dir;
    const auto path = dir / "prefs.db";
    {
        // The schema exists before the first child that may be killed.
        std::string err;
        ASSERT_TRUE(KeyValueStore::Open(path, &err)) << err;
    }
    eng::Random rng(20260101);
    int32_t lastReported = 0;
    int killedMidWrite = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int reportsBeforeKill = rng.Range(0, 120);  // 0: killed while opening or recovering
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            Writer(path, fds[1]);
        }
        close(fds[1]);
        int32_t v = 0;
        for (int n = 0; n < reportsBeforeKill; ++n) {
            ssize_t got;
            do got = read(fds[0], &v, sizeof v);
            while (got < 0 && errno == EINTR);
            if (got != static_cast<ssize_t>(sizeof v)) break;  // the child died by itself
            lastReported = v;
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, exit code " << WEXITSTATUS(status);
        // Reports written between our last read and the kill count too.
        while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) lastReported = v;
        close(fds[0]);

        ASSERT_EQ(IntegrityCheck(path), "ok");
        std::string err;
        auto s = KeyValueStore::Open(path, &err);
        ASSERT_TRUE(s) << err;
        const int32_t counter = s->GetInt("counter", -1);
        // The step after the last report may have committed before the kill, not more.
        ASSERT_TRUE(counter == lastReported || counter == lastReported + 1)
            << "counter " << counter << ", last reported " << lastReported;
        if (counter == lastReported + 1) ++killedMidWrite;
        // The blob is set before the counter, so it may be one step ahead of it.
        const std::string blob = s->GetString("blob", "missing");
        ASSERT_TRUE(blob == Payload(counter) || blob == Payload(counter + 1) || (counter == 0 && blob == "missing"));
    }
    EXPECT_GT(lastReported, 1000);
    // How many kills fell after a commit and before its report (informational).
    RecordProperty("killed_between_commit_and_report", killedMidWrite);
}
