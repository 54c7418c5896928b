// The cash service's books: an SQLite database of its own, the old JSON state taken in
// once, values out of range refused, a damaged database set aside and never overwritten.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FoldLog.h"
#include "support/JavaSideFixture.h"

namespace {

namespace fs = std::filesystem;
using eng::JavaClass;
using Cash = eng::javaside::OrboKestroSDKStandIn;

constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
// The two rewards cover both kinds of payment: reward_type 1 is paid as cash and answers with type
// 4 ("1,4,0.50"), reward_type 2 as coins with type 5 ("2,5,40"). Reward 1's life_limit of 1 lets a
// test see whether earlier grants still count, since a second launch must answer "0".
constexpr const char* kTable = R"([
  {"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 0.50},
  {"id": 2, "pool_id": 7, "day_limit": 9, "life_limit": 99, "reward_type": 2, "value": 40}
])";
// What the JSON state file of earlier versions held after grants 1 (0.50) and 2 (40 coins).
constexpr const char* kLegacyState = R"({
 "cash": 0.5, "coins": 40, "country": "US", "currencySymbol": "$", "dollarRate": 1.0, "grants": 2,
 "localCurrency": 1.0, "scale": 1.0,
 "ledger": [
  {"cash": 0.5, "cashAfter": 0.5, "coins": 0, "coinsAfter": 0, "number": 1, "rewardId": 1, "t": 1.2, "type": 4,
   "usd": 0.5, "utc": "2026-03-01T10:00:01"},
  {"cash": 0.0, "cashAfter": 0.5, "coins": 40, "coinsAfter": 40, "number": 2, "rewardId": 2, "t": 1.5, "type": 5,
   "usd": 0.0, "utc": "2026-03-01T10:00:01"}
 ]
})";

// One installation that can be started again and again: the directories live as long as the rig,
// while Start replaces the engine working in them. The directories are declared first so that the
// engine is destroyed before them.
struct Rig {
    jstest::TempDir assets, data;
    std::unique_ptr<eng::Engine> engine;
    jstest::Receiver* receiver = nullptr;

    Rig() {
        fs::create_directories(assets.path() / "JsonFile");
        jstest::WriteAll(assets.path() / "JsonFile" / "Reward.json", kTable);
    }
    // Starts the service, or restarts it on the same data directory. References taken from the
    // previous engine, its log or its account are dead after this call, and receiver points to a
    // new object with no answers in it.
    eng::Engine& Start(const eng::JavaSideConfig& config = {}, bool syncStore = true) {
        auto o = jstest::Options(data.path());
        o.assetsDir = assets.path();
        o.syncStore = syncStore;
        // File names carry this clock: 2026-03-01 10:00:00 becomes the suffix 20260301T100000Z.
        // Each Start goes back to the same second, which is how a test gets two files that want
        // the same name.
        o.clockStart = eng::DateTime{2026, 3, 1, 10, 0, 0, 0};
        // The old engine has to go first. A plain assignment would build the new engine while the
        // old one was still alive on the same data directory.
        engine.reset();
        engine = std::make_unique<eng::Engine>(o);
        eng::JavaSide::Install(*engine, config);
        receiver = jstest::MakeReceiver(*engine, "KestroSDK");
        return *engine;
    }
    Cash& cash() { return engine->Get<eng::JavaSide>().cash(); }
    // Needs a Start before it. The SDK becomes ready only as engine time passes after init, so a
    // second is run here before anything is launched.
    void Ready() {
        JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, std::string("k"),
                                      std::string("s"), false, false, std::string(""), std::string(""));
        engine->RunHeadless(1.0);
    }
    // Launches all ids before any time runs, then returns every answer since the last Start, not
    // just those of this call. A refused launch followed by a good one therefore reads {"0",
    // "1,4,0.50"}.
    std::vector<std::string> Grant(std::initializer_list<int> ids) {
        for (int id : ids)
            JavaClass(kKestro).CallStatic("launchEvent", id, std::string("KestroSDK"),
                                          std::string("OnLaunchEventFinish"));
        engine->RunHeadless(1.0);
        return receiver->Args("OnLaunchEventFinish");
    }
    fs::path db() const { return data.path() / "kestro-cash.db"; }
    fs::path json() const { return data.path() / "kestro-cash.json"; }
    // The cash service's files in the data directory (without SQLite's -wal and -shm).
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data.path())) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("kestro-cash") && !n.ends_with("-wal") && !n.ends_with("-shm")) names.push_back(n);
        }
        // A directory iterator promises no order, and the tests compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs SQL on a database file from outside, as a tool or another program would.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // In a helper a failed ASSERT returns from the helper only; the calling test goes on, already
    // marked as failed.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // After a successful exec the message is still null, which sqlite3_free accepts.
    sqlite3_free(err);
    sqlite3_close(db);
}

TEST(CashBooks, EachGrantIsARowCommittedBeforeItsAnswer) {
    Rig rig;
    rig.Start();
    rig.Ready();
    EXPECT_EQ(rig.Grant({1, 2}), (std::vector<std::string>{"1,4,0.50", "2,5,40"}));
    // Read by another connection while the service still runs: both grants are there.
    sqlite3* db = nullptr;
    // Opened read-only, so the check can neither create a missing database nor change the one the
    // service is using.
    ASSERT_EQ(sqlite3_open_v2(rig.db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The ledger count is a scalar subquery beside the account's columns, so one step brings all
    // four values. With no account row that step would not return SQLITE_ROW.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM ledger), cash, coins, grants FROM account", -1, &s,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 1), 0.5);
    EXPECT_EQ(sqlite3_column_int(s, 2), 40);
    EXPECT_EQ(sqlite3_column_int(s, 3), 2);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST(CashBooks, AGrantTheBooksCannotKeepIsRefused) {
    Rig rig;
    rig.Start();
    rig.Ready();
    // Another writer holds the database: the grant cannot be committed, so it is not made.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(rig.db().c_str(), &other), SQLITE_OK);
    // SQLite lets one connection write at a time, so the service's own write fails for as long as
    // this transaction is open.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(rig.Grant({1}), std::vector<std::string>{"0"});
    // The account in memory must be unchanged too; otherwise it would show money that the next
    // start could not find in the database.
    EXPECT_TRUE(rig.cash().account().ledger.empty());
    EXPECT_EQ(rig.cash().account().cash, 0.0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The leading "0" is the refused answer from before. That reward 1 is paid now, with a life
    // limit of 1, shows that the refused attempt was not counted against the limit.
    EXPECT_EQ(rig.Grant({1}), (std::vector<std::string>{"0", "1,4,0.50"}));
    EXPECT_EQ(rig.cash().account().grants, 1);
}

TEST(CashBooks, TheJsonStateOfEarlierVersionsIsTakenInOnce) {
    Rig rig;
    jstest::WriteAll(rig.json(), kLegacyState);
    rig.Start();
    // Checked before Ready on purpose: the old state is taken in while the service starts, without
    // waiting for init.
    EXPECT_EQ(rig.cash().account().ledger.size(), 2u);
    EXPECT_EQ(rig.cash().account().coins, 40);
    EXPECT_EQ(rig.Files(), (std::vector<std::string>{"kestro-cash.db", "kestro-cash.json.imported"}));
    EXPECT_EQ(jstest::ReadAll(rig.data.path() / "kestro-cash.json.imported"), kLegacyState);
    rig.Ready();
    EXPECT_EQ(rig.Grant({1, 2}), (std::vector<std::string>{"0", "2,5,40"})) << "id 1's lifetime limit came along";

    // A state file appearing again is not taken in a second time: the database is the books.
    jstest::WriteAll(rig.json(), R"({"cash": 99, "coins": 9999})");
    rig.Start();
    // 40 coins taken in and 40 granted make 80, and 2 + 1 grants make 3. Reading the new file
    // would have brought its 9999 coins instead.
    EXPECT_EQ(rig.cash().account().coins, 80);
    EXPECT_EQ(rig.cash().account().grants, 3);
}

TEST(CashBooks, OutOfRangeValuesInTheOldStateAreRefusedWithAWarning) {
    // The remaining fields, all with valid values, so that each case below has a single fault and
    // the warning can name it.
    const std::string base = R"("country": "US", "currencySymbol": "$", "localCurrency": 1.0, "scale": 1.0)";
    struct Case {
        std::string state;
        const char* fault;
    };
    // Coins must be whole and fit the range: 2.5 has a fraction, and 3000000000 is above the
    // 32-bit maximum of 2147483647. The dollar rate must be above zero, so 0 is refused as well as
    // -1. The last text breaks off after 22 characters, hence the fault at column 23.
    const Case cases[] = {
        {R"({"cash": 1.0, "coins": 1e20, "dollarRate": 1.0, "grants": 0, "ledger": [], )" + base + "}", "coins"},
        {R"({"cash": 1.0, "coins": 2.5, "dollarRate": 1.0, "grants": 0, "ledger": [], )" + base + "}", "coins"},
        {R"({"cash": 1.0, "coins": 3000000000, "dollarRate": 1.0, "grants": 0, "ledger": [], )" + base + "}", "coins"},
        {R"({"cash": -4.0, "coins": 1, "dollarRate": 1.0, "grants": 0, "ledger": [], )" + base + "}", "cash"},
        {R"({"cash": 1.0, "coins": 1, "dollarRate": -1, "grants": 0, "ledger": [], )" + base + "}", "dollarRate"},
        {R"({"cash": 1.0, "coins": 1, "dollarRate": 0, "grants": 0, "ledger": [], )" + base + "}", "dollarRate"},
        {R"({"cash": 1.0, "coins": 1, "dollarRate": 1, "grants": 1e10, "ledger": [], )" + base + "}", "grants"},
        {R"({"cash": 1.0, "coins": 1, "dollarRate": 1, "grants": 1, "ledger": [{"number": 1, "t": 0, "utc": "",
            "rewardId": 1, "type": 5, "usd": 0, "cash": 0, "coins": -7, "cashAfter": 1, "coinsAfter": 1}], )" +
             base + "}",
         "ledger entry 1: coins"},
        {R"({"cash": 12, "coins": )", "line 1, column 23: not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // A new rig for each case: a database left by the case before would be used as the books,
        // and the JSON file would not be read.
        Rig rig;
        jstest::WriteAll(rig.json(), c.state);
        auto& e = rig.Start();
        EXPECT_EQ(e.log().warningCount(), 1u);
        EXPECT_TRUE(e.log().Contains(std::string("is not taken in: ") + c.fault)) << "the warning names the field";
        EXPECT_EQ(rig.cash().account().cash, 0.0) << "a fresh account";
        EXPECT_EQ(rig.cash().account().coins, 0);
        // Kept whole for whoever wants to look at it, under a name nothing reuses.
        EXPECT_EQ(rig.Files(),
                  (std::vector<std::string>{"kestro-cash.db", "kestro-cash.json.refused-20260301T100000Z"}));
        EXPECT_EQ(jstest::ReadAll(rig.data.path() / "kestro-cash.json.refused-20260301T100000Z"), c.state);
    }
}

TEST(CashBooks, ADamagedDatabaseIsSetAsideUnderATimestampedNameAndNeverOverwritten) {
    Rig rig;
    rig.Start();
    rig.Ready();
    rig.Grant({1, 2});
    rig.engine.reset();
    ASSERT_TRUE(fs::exists(rig.db()));
    // These books keep their log when they close. Folding it in first puts the grants into the
    // main file, so that the bytes spoilt below are the whole database and no log is left to
    // repair them.
    testsupport::FoldLogIntoFile(rig.db());

    // Torn by some other writer: the first bytes are no longer a database header.
    std::string bytes = jstest::ReadAll(rig.db());
    // An SQLite file begins with a 16-byte signature. The replacement is 16 characters as well, so
    // only the signature changes and the rest stays in place.
    bytes.replace(0, 16, "not a database!!");
    jstest::WriteAll(rig.db(), bytes);
    auto& e = rig.Start();
    EXPECT_EQ(e.log().errorCount(), 1u);
    EXPECT_TRUE(e.log().Contains("kestro-cash.db.damaged-20260301T100000Z"));
    EXPECT_TRUE(rig.cash().account().ledger.empty());
    EXPECT_EQ(jstest::ReadAll(rig.data.path() / "kestro-cash.db.damaged-20260301T100000Z"), bytes);
    rig.Ready();
    // Reward 1 was already given in the damaged books. It is paid again because its limit is
    // counted in the fresh ones.
    EXPECT_EQ(rig.Grant({1}), std::vector<std::string>{"1,4,0.50"}) << "the fresh account serves";
    rig.engine.reset();
    testsupport::FoldLogIntoFile(rig.db());

    // A second incident at the same clock second keeps the first one's file as it was.
    const std::string second = "SQLite format 3";  // a header and nothing else
    jstest::WriteAll(rig.db(), second);
    rig.Start();
    // The name is already taken, so the second file gets "-2" after the timestamp and the first
    // keeps its contents byte for byte.
    EXPECT_EQ(jstest::ReadAll(rig.data.path() / "kestro-cash.db.damaged-20260301T100000Z"), bytes);
    EXPECT_EQ(jstest::ReadAll(rig.data.path() / "kestro-cash.db.damaged-20260301T100000Z-2"), second);
}

TEST(CashBooks, OutOfRangeValuesInTheDatabaseSetItAside) {
    // Each edit breaks one rule the service checks when it loads its books: range, type, a grant
    // count that covers the ledger, or the presence of a row or table. 9e999 is too large for a
    // double and becomes infinity, which is not a valid balance.
    const char* edits[] = {
        "UPDATE account SET cash = -5",
        "UPDATE account SET coins = 5000000000",
        "UPDATE account SET dollar_rate = 0",
        "UPDATE account SET scale = -1",
        "UPDATE account SET cash = 9e999",
        "UPDATE account SET coins = 'many'",
        "UPDATE ledger SET coins = -3",
        "UPDATE account SET grants = 0",  // fewer than the ledger holds
        "DELETE FROM account",
        "DROP TABLE ledger",
    };
    for (const char* edit : edits) {
        SCOPED_TRACE(edit);
        Rig rig;
        rig.Start();
        rig.Ready();
        rig.Grant({1, 2});
        rig.engine.reset();
        Sql(rig.db(), std::string("PRAGMA ignore_check_constraints = ON; ") + edit);
        auto& e = rig.Start();
        EXPECT_EQ(e.log().errorCount(), 1u);
        EXPECT_TRUE(rig.cash().account().ledger.empty());
        EXPECT_EQ(rig.cash().account().coins, 0);
        EXPECT_TRUE(fs::exists(rig.data.path() / "kestro-cash.db.damaged-20260301T100000Z"));
    }
}

TEST(CashBooks, ScratchBooksFoldTheirLogIntoTheFileWhenTheyCloseAndHoldTheSame) {
    // A simulated player's data directory: no syncs, and no log left for the next run to
    // read back. Durable books keep their log; both hold the same account.
    for (const bool syncs : {true, false}) {
        Rig rig;
        rig.Start({}, syncs);
        rig.Ready();
        EXPECT_EQ(rig.Grant({1, 2}), (std::vector<std::string>{"1,4,0.50", "2,5,40"}));
        rig.engine.reset();
        // Looked at only after the engine is gone, since closing is the moment at which scratch
        // books fold their log and durable ones leave it.
        EXPECT_EQ(testsupport::LogHoldsFrames(rig.db()), syncs) << (syncs ? "durable" : "scratch");
        // This start uses durable books in both rounds, so the second round also shows that a file
        // written by scratch books can be carried on by durable ones.
        rig.Start();
        EXPECT_EQ(rig.cash().account().grants, 2);
        EXPECT_EQ(rig.cash().account().ledger.size(), 2u);
        EXPECT_DOUBLE_EQ(rig.cash().account().cash, 0.5);
        EXPECT_EQ(rig.cash().account().coins, 40);
    }
}

TEST(CashBooks, TheSameGrantsGiveTheSameFile) {
    auto run = [] {
        Rig rig;
        rig.Start();
        rig.Ready();
        // Covers cash, coins, a repeated reward and id 24, the gift that is not in the table. Each
        // run has its own directory, so nothing but the grants and the fixed clock is shared.
        rig.Grant({1, 2, 2, 24});
        rig.engine.reset();
        return jstest::ReadAll(rig.db());
    };
    const std::string a = run();
    // Two empty files would be equal too, so the comparison below needs this check.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run());
}

}  // namespace
