// The cash books under faults, run on the real program: one reading of the reward table,
// the cash service's own database, and grants the service refused given back.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Run.h"
#include "support/FoldLog.h"

namespace {

namespace fs = std::filesystem;
using e2e::DataDir;

// A missing file reads as an empty string, so a search for a phrase in log.txt also fails when no
// log was written.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream lives only for this statement, so the file is closed and complete when the function
// returns. Existing contents are replaced.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The program's exit code and stderr, run with an assets directory of the caller's choice.
struct Outcome {
    int exitCode = -1;
    std::string err;
};

Outcome RunProgram(const std::vector<std::string>& args, const fs::path& assets = {}) {
    // Lives until the function returns, so stderr has to be copied into the outcome before that.
    testsupport::TempDir scratch("zindle-e2e-err");
    const fs::path errFile = scratch.path() / "stderr.txt";
    std::string cmd;
    // Without an assets directory no assignment is written, and the program inherits the
    // ZINDLE_ASSETS of the test, the shipped files.
    if (!assets.empty()) cmd += "ZINDLE_ASSETS='" + assets.string() + "' ";
    cmd += e2e::Binary();
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >/dev/null 2>'" + errFile.string() + "'";
    Outcome o;
    const int status = std::system(cmd.c_str());
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = ReadText(errFile);
    return o;
}

// The shipped assets with one file replaced: links to everything else.
class PatchedAssets : public testsupport::TempDir {
public:
    // The path is relative to the assets directory. CopyLinks has to run first: it makes the
    // folders on that path real directories and leaves the file itself out, so the text goes into
    // a new file and not through a link into the shipped one.
    PatchedAssets(const std::string& relative, const std::string& text) : TempDir("zindle-e2e-assets") {
        const fs::path shipped = fs::path(std::getenv("ZINDLE_ASSETS"));
        CopyLinks(shipped, path(), fs::path(relative));
        WriteText(path() / relative, text);
    }

private:
    // Mirrors `from` into `to` by symbolic links, descending only along `keep`'s folders.
    static void CopyLinks(const fs::path& from, const fs::path& to, const fs::path& keep) {
        // For "JsonFile/Reward.json" the first call links everything but JsonFile, which becomes a
        // real directory. The second call gets "Reward.json" and links its neighbours.
        const auto first = *keep.begin();
        for (const auto& entry : fs::directory_iterator(from)) {
            const auto name = entry.path().filename();
            if (name != first) {
                fs::create_directory_symlink(entry.path(), to / name);  // works for files as a link too
                continue;
            }
            // The file to be replaced also matches, but it is not a directory, so nothing is
            // created for it. A link here would let the later write reach the shipped file.
            if (entry.is_directory()) {
                fs::create_directories(to / name);
                // Drops the leading folder: "JsonFile/Reward.json" relative to "JsonFile" is
                // "Reward.json".
                CopyLinks(entry.path(), to / name, keep.lexically_relative(first));
            }
        }
    }
};

TEST(CashBooksTest, ARewardTableIdWithASignOrABlankStopsStartUp) {
    const fs::path shipped = fs::path(std::getenv("ZINDLE_ASSETS")) / "JsonFile" / "Reward.json";
    const std::string table = ReadText(shipped);
    const std::string first = "{\"id\": 1,";
    // Guards the replacement below, which would throw if the shipped table no longer spelled its
    // first entry exactly like this.
    ASSERT_NE(table.find(first), std::string::npos);
    // A lenient conversion such as strtol skips a leading blank and accepts a sign, so it would
    // read both strings as 1. The table has to be refused instead.
    for (const char* id : {"\"+1\"", "\" 1\""}) {
        SCOPED_TRACE(id);
        std::string patched = table;
        patched.replace(patched.find(first), first.size(), std::string("{\"id\": ") + id + ",");
        PatchedAssets assets("JsonFile/Reward.json", patched);
        DataDir dir;
        const auto r = RunProgram({"--headless", "--autoplay", "--seconds", "60", "--data-dir", dir.path().string(),
                                   "--clock", "2026-03-01T10:00:00"},
                                  assets.path());
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find("Reward.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("field \"id\""), std::string::npos) << r.err;
        // Passes when the call log is missing or when it holds no launchEvent, since the program
        // may stop before or after creating the file.
        EXPECT_FALSE(fs::exists(dir.path() / "java-calls.jsonl") &&
                     ReadText(dir.path() / "java-calls.jsonl").find("launchEvent") != std::string::npos)
            << "no grant may be requested from a refused table";
    }
}

// Grants in the cash service's books by reward id: its database, or the JSON state of old.
std::map<int, int> LedgerGrantsById(const fs::path& dir) {
    // Stays empty when neither form of the books can be read, so a caller sees no grants instead
    // of an error.
    std::map<int, int> byId;
    sqlite3* db = nullptr;
    if (fs::exists(dir / "kestro-cash.db") &&
        sqlite3_open_v2((dir / "kestro-cash.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT reward_id, COUNT(*) FROM ledger GROUP BY reward_id", -1, &st, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) byId[sqlite3_column_int(st, 0)] = sqlite3_column_int(st, 1);
        // The statement has to be finalized before the close, because sqlite3_close refuses a
        // connection that still has one. Finalizing the null left by a failed prepare does
        // nothing.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return byId;
    }
    // Reached with a null handle when there is no database, which is harmless, or after a failed
    // open, where SQLite still hands out a handle that must be closed.
    sqlite3_close(db);
    std::ifstream in(dir / "kestro-cash.json");
    auto state = nlohmann::json::parse(in, nullptr, false);
    if (state.is_discarded() || !state.contains("ledger")) return byId;
    // Counts one grant for each entry; an entry without a rewardId is counted under id 0.
    for (const auto& g : state["ledger"]) ++byId[g.value("rewardId", 0)];
    return byId;
}

std::map<int, int> LifeLimits() {
    std::map<int, int> limits;
    std::ifstream in(fs::path(std::getenv("ZINDLE_ASSETS")) / "JsonFile" / "Reward.json");
    for (const auto& r : nlohmann::json::parse(in)) limits[r["id"].get<int>()] = r["life_limit"].get<int>();
    return limits;
}

// The account row of the cash books: cash, coins, grants; empty when unreadable.
std::vector<double> Account(const fs::path& db) {
    // An empty row means unreadable, which differs from an account of zeros. Callers check for
    // three values before they index into it.
    std::vector<double> row;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT cash, coins, grants FROM account", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            row = {sqlite3_column_double(st, 0), sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)};
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return row;
}

// The seed is fixed, so sessions differ only in their directory, clock and length.
std::vector<std::string> Session(const fs::path& dir, const std::string& clock, const std::string& seconds = "600") {
    return {"--headless", "--autoplay", "--seed",     "3",       "--seconds",
            seconds,      "--data-dir", dir.string(), "--clock", clock};
}

TEST(CashBooksTest, ADamagedCashDatabaseIsSetAsideAndItsBalanceRecoveredAsTheReadmeSays) {
    DataDir dir;
    ASSERT_EQ(RunProgram(Session(dir.path(), "2026-03-01T10:00:00")).exitCode, 0);
    const fs::path db = dir.path() / "kestro-cash.db";
    const auto before = Account(db);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_GT(before[0], 0.0) << "the session earned cash";

    // Damage the ledger's page (the third: schema, account, ledger), not the account's,
    // once the log the books keep beside the file is folded into it.
    testsupport::FoldLogIntoFile(db);
    std::string bytes = ReadText(db);
    ASSERT_GE(bytes.size(), 3u * 4096);
    // Pages are 4096 bytes and numbered from 1, so the third starts at offset 8192. Its first
    // bytes are the page header, and 0xff is no valid page type, so the ledger becomes unreadable.
    // Eight bytes replace eight, which keeps every other page in its place.
    bytes.replace(2 * 4096, 8, std::string(8, '\xff'));
    WriteText(db, bytes);

    const auto r = RunProgram(Session(dir.path(), "2026-03-02T10:00:00", "60"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The stamp comes from the --clock of this second run: 2026-03-02T10:00:00 becomes
    // 20260302T100000Z.
    const fs::path aside = dir.path() / "kestro-cash.db.damaged-20260302T100000Z";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadText(aside), bytes) << "set aside exactly as found";
    EXPECT_NE(ReadText(dir.path() / "log.txt").find("kestro-cash.db.damaged-20260302T100000Z"), std::string::npos);
    const auto fresh = Account(db);
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_LT(fresh[2], before[2]) << "a fresh account started";

    // The recovery steps of the README, as a player would type them.
    const std::string d = dir.path().string();
    // The checkpoint empties the fresh database's log, so nothing from it can be applied to the
    // file that takes over the name. A dump of a damaged database ends in ROLLBACK, which would
    // discard every recovered row; sed turns it into COMMIT. A dump does not carry user_version,
    // so it is set by hand at the end.
    const std::string steps = "cd '" + d +
                              "' && sqlite3 kestro-cash.db 'PRAGMA wal_checkpoint(TRUNCATE)' >/dev/null && "
                              "mv kestro-cash.db kestro-cash.db.fresh && "
                              "sqlite3 kestro-cash.db.damaged-20260302T100000Z .dump | "
                              "sed 's/^ROLLBACK; -- due to errors$/COMMIT;/' | sqlite3 kestro-cash.db && "
                              "sqlite3 kestro-cash.db 'PRAGMA user_version = 1' >/dev/null 2>&1";
    ASSERT_EQ(std::system(steps.c_str()), 0);
    EXPECT_EQ(Account(db), before) << "the old balance is recovered";
    const auto again = RunProgram(Session(dir.path(), "2026-03-03T10:00:00", "60"));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(fs::exists(dir.path() / "kestro-cash.db.damaged-20260303T100000Z")) << "the recovered books are taken";
    const auto after = Account(db);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_GE(after[0], before[0]);
}

TEST(CashBooksTest, TheOldJsonStateIsTakenInOnceAndOutOfRangeValuesAreRefused) {
    const std::string good = R"({"cash": 2.5, "coins": 300, "country": "US", "currencySymbol": "$", "dollarRate": 1.0,
        "grants": 0, "ledger": [], "localCurrency": 1.0, "scale": 1.0})";
    {
        DataDir dir;
        WriteText(dir.path() / "kestro-cash.json", good);
        const auto r = RunProgram(Session(dir.path(), "2026-03-01T10:00:00", "60"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // With the old name gone, a later start finds no state to take in a second time.
        EXPECT_TRUE(fs::exists(dir.path() / "kestro-cash.json.imported"));
        EXPECT_FALSE(fs::exists(dir.path() / "kestro-cash.json"));
        const auto a = Account(dir.path() / "kestro-cash.db");
        ASSERT_EQ(a.size(), 3u);
        // At least, not exactly: the session itself may add to the balance.
        EXPECT_GE(a[0], 2.5) << "the old balance carried over";
        EXPECT_GE(a[1], 300.0);
    }
    {
        DataDir dir;
        std::string minted = good;
        // The 12 characters are the whole of "coins": 300 with its quotes. 1e20 is valid JSON but
        // larger than any 64-bit integer.
        minted.replace(minted.find("\"coins\": 300"), 12, "\"coins\": 1e20");
        WriteText(dir.path() / "kestro-cash.json", minted);
        const auto r = RunProgram(Session(dir.path(), "2026-03-01T10:00:00", "60"));
        // Refusing the old state does not stop the game. It starts with a fresh account and keeps
        // the refused file, byte for byte, under a name stamped with the clock.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(ReadText(dir.path() / "log.txt").find("is not taken in: coins"), std::string::npos);
        EXPECT_EQ(ReadText(dir.path() / "kestro-cash.json.refused-20260301T100000Z"), minted);
        const auto a = Account(dir.path() / "kestro-cash.db");
        ASSERT_EQ(a.size(), 3u);
        EXPECT_LT(a[1], 1e6) << "no coins minted";
        // The game keeps a coin count in its own store as well, so the refused amount must not
        // have reached that either.
        auto store = e2e::OpenStore(dir.path());
        ASSERT_TRUE(store);
        EXPECT_LT(store->GetInt("KestroSDK.LocalKestroCoin", 0), 1000000);
    }
}

TEST(CashBooksTest, GrantsTheFailingServiceRefusedAreGrantableAgainAndNoneIsPaidBeyondItsLimit) {
    DataDir dir;
    const fs::path javaside = dir.path() / "failing.json";
    WriteText(javaside, R"({"cash": {"failureRate": 0.5}})");
    const std::string d = dir.path().string();
    // Two sessions a reward day apart, so day limits come back and the lifetime ones bind.
    const auto first = RunProgram({"--headless", "--autoplay", "--seed", "4", "--levels", "60", "--seconds", "40000",
                                   "--data-dir", d, "--javaside", javaside.string(), "--clock", "2026-03-01T09:00:00"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto second =
        RunProgram({"--headless", "--autoplay", "--seed", "5", "--levels", "60", "--seconds", "40000", "--data-dir", d,
                    "--javaside", javaside.string(), "--clock", "2026-03-02T09:00:00"});
    ASSERT_EQ(second.exitCode, 0) << second.err;

    const auto calls = e2e::JavaCalls(dir.path());
    int requests = 0;
    // Id 24 is left out here and in the sum of paid grants below, so the difference compares the
    // same rewards on both sides.
    for (const auto& c : calls) requests += c["method"] == "launchEvent" && c["args"][0] != 24;
    const auto ledger = LedgerGrantsById(dir.path());
    int paid = 0;
    for (const auto& [id, n] : ledger) paid += id == 24 ? 0 : n;
    ASSERT_GT(requests - paid, 10) << "the service must have refused a good share for the case to mean something";

    auto store = e2e::OpenStore(dir.path());
    ASSERT_TRUE(store);
    const auto limits = LifeLimits();
    int excess = 0;
    for (const auto& [id, limit] : limits) {
        SCOPED_TRACE("reward id " + std::to_string(id));
        const int counted = store->GetInt("life_reward_pool_count_" + std::to_string(id), 0);
        // An id that was never paid has no entry in the ledger, and at() would throw for it.
        const int inLedger = ledger.count(id) ? ledger.at(id) : 0;
        EXPECT_LE(inLedger, limit) << "paid beyond its lifetime limit";
        EXPECT_GE(counted, inLedger) << "a paid grant must stay counted";
        // With a limit of 5, five requests and two refusals, the ledger holds 3. If refusals are
        // given back the counter is also 3 and adds nothing; if they were spent it would stand at
        // 5 and add 2.
        excess += counted - inLedger;
    }
    // Only a request still unanswered when a session ended may be counted without a grant.
    EXPECT_LE(excess, 2) << "refused grants were spent";
}

}  // namespace
