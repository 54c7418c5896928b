// Grants and the end of the process: a grant's count, the won level and the request's
// record are on disk before the request leaves; a request the process did not live to see
// answered is settled at the next start by the refreshed balance: paid ones stay counted,
// the others are given back. The "kill" is a SIGKILL of a child process at a chosen point.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cashsdk/KestroSDK.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "economy/PropCtrl.h"
#include "platform/java/JavaBridge.h"
#include "platform/store/KeyValueStore.h"
#include "support/JavaSideFixture.h"

namespace {

namespace fs = std::filesystem;
using eng::JavaClass;
using Cash = eng::javaside::OrboKestroSDKStandIn;
constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
constexpr double kLatency = 30.0;

std::string LifeKey(int id) { return std::string(PropCtrl::KeyLifeRewardPoolCount) + std::to_string(id); }

// A key as the file holds it, read by a connection of its own: only what was committed.
std::optional<std::string> OnDisk(const fs::path& dir, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2((dir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// The game's part of a launch without its scenes: the store, the day check, the reward
// table, the cash SDK started as the bootstrap starts it (a balance refresh 0.1 s later).
class Launch {
public:
    explicit Launch(const fs::path& dir) {
        auto o = jstest::Options(dir);
        o.clockStart = eng::DateTime{2026, 3, 10, 12, 0, 0, 0};
        engine = std::make_unique<eng::Engine>(o);
        eng::JavaSideConfig config;
        config.cash.latency = kLatency;
        eng::JavaSide::Install(*engine, config);
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
        PropCtrl::InitData();
        std::string error;
        EXPECT_TRUE(DataMgr::Init(&error)) << error;
        JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, std::string("k"),
                                      std::string("s"), false, false, std::string(""), std::string(""));
        KestroSDK::Instance()->SetEarlierGrantSettledAction(&PropCtrl::EarlierRewardSettled);
        KestroSDK::Instance()->Init();
    }
    ~Launch() {
        PropCtrl::ResetForTests();
        DataMgr::ResetForTests();
    }
    Cash& cash() { return engine->Get<eng::JavaSide>().cash(); }
    std::unique_ptr<eng::Engine> engine;
};

TEST(GrantRestartTest, TheCountTheWonLevelAndTheRecordAreOnDiskBeforeTheRequestLeaves) {
    testsupport::TempDir dir("zindle-grant");
    Launch game(dir.path());
    eng::Engine& e = *game.engine;
    jstest::Run(e, 1.0);
    ASSERT_FALSE(OnDisk(dir.path(), LifeKey(1)));
    // The win: its level is stored, then its reward asked for, in the middle of a frame.
    std::map<std::string, std::optional<std::string>> atRequest;
    bool done = false;
    e.AddHook(eng::EnginePhase::AfterUpdate, [&] {
        if (std::exchange(done, true)) return;
        e.store().SetInt("lastLevel", 1);
        KestroHelper::RequestReward(1, nullptr);
        for (const std::string& key : {LifeKey(1), std::string("lastLevel"), std::string(KestroSDK::KeyGrantsInFlight)})
            atRequest[key] = OnDisk(dir.path(), key);
    });
    e.Frame(1.0f / 60);
    ASSERT_TRUE(done);
    EXPECT_EQ(atRequest[LifeKey(1)], std::optional<std::string>("1"));
    EXPECT_EQ(atRequest["lastLevel"], std::optional<std::string>("1"));
    EXPECT_TRUE(atRequest[KestroSDK::KeyGrantsInFlight]) << "the request's record";
}

// Each case: grants asked for at given times, the process killed at a chosen point, then
// a new launch that lives past the refresh; the counts must equal the books.
TEST(GrantRestartTest, GrantsInFlightAtAKillAreSettledAtTheNextStart) {
    struct Request {
        int id;
        double at;  // seconds into the first launch
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
        size_t killWhenPaid;  // kill once the books hold this many grants (before the answer is read)
        double killAt;        // else kill at this time
    };
    const Case cases[] = {
        {"never reached the service", {{1, 1.0}}, 0, 5.0},
        {"paid, its answer lost", {{1, 1.0}}, 1, 0},
        {"one paid, one not yet", {{1, 1.0}, {3, 20.0}}, 1, 0},
        {"two of one amount, the older paid", {{2, 1.0}, {4, 10.0}}, 1, 0},
        {"cash and coins, both paid", {{1, 1.0}, {11, 2.0}}, 2, 0},
        {"all three never sent on", {{1, 1.0}, {11, 2.0}, {3, 3.0}}, 0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir("zindle-grant");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Launch game(dir.path());
            eng::Engine& e = *game.engine;
            // Between the service's payment and the game reading its answer.
            e.AddHook(eng::EnginePhase::BeforeMessages, [&] {
                if (c.killWhenPaid > 0 && game.cash().account().ledger.size() >= c.killWhenPaid) raise(SIGKILL);
            });
            double now = 0;
            for (const Request& r : c.requests) {
                jstest::Run(e, r.at - now);
                now = r.at;
                KestroHelper::RequestReward(r.id, nullptr);
            }
            jstest::Run(e, c.killWhenPaid > 0 ? 2 * kLatency : c.killAt - now);
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (const Request& r : c.requests)
            EXPECT_TRUE(OnDisk(dir.path(), LifeKey(r.id))) << "counted ahead of the request " << r.id;

        Launch next(dir.path());
        jstest::Run(*next.engine, kLatency + 2.0);
        for (const Request& r : c.requests) {
            SCOPED_TRACE("reward " + std::to_string(r.id));
            EXPECT_EQ(PropCtrl::s_LifeRewardPoolCount[static_cast<size_t>(r.id) - 1], next.cash().LifeGrants(r.id));
            EXPECT_EQ(PropCtrl::s_TodayRewardPoolCount[static_cast<size_t>(r.id) - 1], next.cash().LifeGrants(r.id));
        }
        EXPECT_EQ(next.cash().account().ledger.size(), c.killWhenPaid);
        EXPECT_FALSE(next.engine->store().HasKey(KestroSDK::KeyGrantsInFlight)) << "nothing left to settle";
    }
}

}  // namespace
