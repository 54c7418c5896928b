// Grants across kills: the game played by the bot in a child process, killed (SIGKILL) at
// a chosen frame while grants are in flight (the cash service answers after 0.3 to 30 s), and
// launched again, over several reward days. After every kill the store's grant counts are
// compared with the cash service's books: no id is ever counted short of what was paid or
// paid past its day or lifetime limit, no won level is lost after its reward was paid, and
// once a last launch has settled what was in flight the counts equal the books exactly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cashsdk/GrantsInFlight.h"
#include "cashsdk/KestroSDK.h"
#include "economy/PropCtrl.h"
#include "harness/TowerBot.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/core/SceneManager.h"
#include "platform/java/standins/JavaSide.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// How long the cash service takes to answer, chosen per launch: from at once (a grant is
// paid long before the store's batched commit) to half a minute (many grants in flight).
constexpr double kLatencies[] = {0.3, 2.0, 8.0, 30.0};
constexpr double kLongestLatency = 30.0;
constexpr double kReady = 0.5;

struct Limits {
    int day = 0, life = 0;
};

// The shipped reward table's limits by id.
std::map<int, Limits> RewardLimits() {
    std::ifstream in(fs::path(std::getenv("ZINDLE_ASSETS")) / "JsonFile/Reward.json");
    const auto rows = nlohmann::json::parse(in);
    std::map<int, Limits> out;
    for (const auto& r : rows) out[r["id"].get<int>()] = {r["day_limit"].get<int>(), r["life_limit"].get<int>()};
    return out;
}

// One launch in a child process: `frames` frames of 1/60 s from `clock`, then SIGKILL, or a
// clean exit when `kill` is false. `bot` false leaves the game in its menu.
void Launch(const fs::path& dir, const eng::DateTime& clock, uint64_t seed, double latency, int frames, bool kill,
            bool bot) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        {
            eng::EngineOptions o;
            o.headless = true;
            o.dataDir = dir;
            o.seed = seed;
            o.clockStart = clock;
            eng::Engine engine(o);
            if (!engine.startupError().empty()) _exit(3);
            eng::JavaSideConfig config;
            config.cash.latency = latency;
            config.cash.readyDelay = kReady;
            eng::JavaSide::Install(engine, config);
            eng::SimulatedAdOptions ads;
            ads.seed = seed;
            const auto network = eng::SimulatedAdNetwork::Install(engine, ads);
            RegisterStartScene(engine);
            RegisterGameScene(engine);
            if (bot) {
                TowerBotOptions b;
                b.seed = seed;
                b.skill = 0.95f;
                TowerBot::Install(engine, b);
            }
            engine.scenes().LoadSceneNow(kStartSceneName);
            // The kill comes at the chosen frame, or the first one after it with a grant in
            // flight (within two minutes more).
            for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60);
            for (int i = 0; kill && bot && i < 120 * 60 && KestroSDK::Instance()->launchesOpen().empty(); ++i)
                engine.Frame(1.0f / 60);
            if (kill) raise(SIGKILL);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (kill) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    } else {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

std::map<std::string, std::string> StoreRows(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

struct Paid {
    int id = 0;
    int64_t requestTicks = 0;  // when it was asked for: the service pays its latency later
};

// A launch's start on the clock and the cash service's latency in it: a grant paid at
// time t in that launch was asked for a latency earlier.
struct LaunchTime {
    int64_t startTicks = 0;
    double latency = 0;
};

std::vector<Paid> Books(const fs::path& file, const std::vector<LaunchTime>& launches) {
    std::vector<Paid> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT reward_id, utc FROM ledger ORDER BY number", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto utc = eng::DateTime::Parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                const int64_t ticks = utc ? utc->Ticks() : 0;
                double latency = 0;
                for (const auto& l : launches)
                    if (l.startTicks <= ticks) latency = l.latency;
                out.push_back({sqlite3_column_int(st, 0),
                               ticks - static_cast<int64_t>(latency * eng::DateTime::kTicksPerSecond)});
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

int IntOf(const std::map<std::string, std::string>& rows, const std::string& key) {
    const auto it = rows.find(key);
    return it == rows.end() ? 0 : std::atoi(it->second.c_str());
}

// The levels at which the fixed level rewards 1, 2 and 3 can be won, in order: the n-th
// payment of one of them proves that level was won.
const std::map<int, std::vector<int>> kFixedRewardLevels = {{1, {1}}, {2, {3, 5, 8, 10, 15, 20}}, {3, {13, 18}}};

// The highest level number in the call log's win statistics.
int HighestLevelWon(const fs::path& callLog) {
    std::ifstream in(callLog);
    std::string line;
    int highest = 0;
    const std::string mark = "\"zindle_game_win\",\"";
    while (std::getline(in, line))
        if (const size_t at = line.find(mark); at != std::string::npos)
            highest = std::max(highest, std::atoi(line.c_str() + at + mark.size()));
    return highest;
}

void KillAndRelaunch(int launches, int minInFlight, double gapSeconds, uint64_t seed) {
    testsupport::TempDir dir("zindle-grant-kill");
    const auto limits = RewardLimits();
    std::mt19937_64 random(seed);
    eng::DateTime clock{2026, 3, 1, 9, 0, 0, 0};
    std::set<int64_t> dayStarts;
    int killedInFlight = 0;
    bool wrapped = false;
    std::vector<LaunchTime> times;
    for (int launch = 0; launch <= launches; ++launch) {
        const bool last = launch == launches;
        // The last launch only settles: the menu stays up past the service's answer time.
        const int frames = last ? static_cast<int>((kLongestLatency + 10) * 60)
                                : static_cast<int>(std::uniform_int_distribution<int>(30, 120 * 60)(random));
        const double latency = last ? kLongestLatency : kLatencies[std::uniform_int_distribution<size_t>(0, 3)(random)];
        times.push_back({clock.Ticks(), latency});
        Launch(dir.path(), clock, seed + static_cast<uint64_t>(launch), latency, frames, !last, !last);
        if (::testing::Test::HasFatalFailure()) return;
        clock = eng::DateTime::FromTicks(clock.Ticks() + static_cast<int64_t>(frames / 60.0 + gapSeconds) *
                                                             eng::DateTime::kTicksPerSecond);

        const auto rows = StoreRows(dir / "prefs.db");
        const auto books = Books(dir / "kestro-cash.db", times);
        GrantsInFlight inFlight;
        const auto record = rows.find(KestroSDK::KeyGrantsInFlight);
        const std::string recordText = record == rows.end() ? "" : record->second;
        ASSERT_TRUE(inFlight.Decode(recordText)) << recordText;
        dayStarts.insert(
            PropCtrl::DecodeTicks(rows.count("last_reward_Time") ? rows.at("last_reward_Time") : "0").value_or(0));
        killedInFlight += !inFlight.empty();
        std::map<int, int> paid, open;
        for (const auto& p : books) ++paid[p.id];
        for (const auto& e : inFlight.entries()) ++open[e.rewardId];
        for (int id = 1; id <= PropCtrl::REWARD_ID_COUNT; ++id) {
            SCOPED_TRACE("launch " + std::to_string(launch) + ", reward " + std::to_string(id));
            const int life = IntOf(rows, std::string(PropCtrl::KeyLifeRewardPoolCount) + std::to_string(id));
            EXPECT_GE(life, paid[id]) << "paid but not counted: the next launch may pay it again";
            EXPECT_LE(life, paid[id] + open[id]) << "counted, neither paid nor in flight";
            EXPECT_LE(paid[id], limits.at(id).life) << "paid past its lifetime limit";
            if (last) {
                EXPECT_EQ(life, paid[id]) << "settled at the last launch";
                // Today's count is what the current reward day paid.
                int today = 0;
                for (const auto& p : books) today += p.id == id && p.requestTicks >= *dayStarts.rbegin();
                EXPECT_EQ(IntOf(rows, std::string(PropCtrl::KeyTodayRewardPoolCount) + std::to_string(id)), today);
            }
        }
        // A won level is never lost once its reward was paid (checked until the game nears
        // its last level, after which it starts again at the first).
        const int lastLevel = IntOf(rows, "lastLevel");
        wrapped = wrapped || HighestLevelWon(dir / "java-calls.jsonl") >= 100;
        EXPECT_LE(paid[24], 1) << "the first gift, once";
        for (const auto& [id, levels] : kFixedRewardLevels) {
            if (wrapped) break;
            if (paid[id] == 0) continue;
            const size_t nth = static_cast<size_t>(std::min<int>(paid[id], static_cast<int>(levels.size())));
            EXPECT_GE(lastLevel, levels[nth - 1])
                << "launch " << launch << ": reward " << id << " paid " << paid[id] << " times";
        }
        if (last) {
            EXPECT_TRUE(inFlight.empty()) << recordText;
        }
        if (::testing::Test::HasFailure()) {
            // $ZINDLE_KEEP_KILL_DIR keeps a copy of the data directory that failed, to look into.
            if (const char* keep = std::getenv("ZINDLE_KEEP_KILL_DIR"))
                fs::copy(dir.path(), keep, fs::copy_options::recursive);
            return;
        }
    }
    // Day limits, counted by the reward day each grant was asked for in.
    const auto books = Books(dir / "kestro-cash.db", times);
    const std::vector<int64_t> starts(dayStarts.begin(), dayStarts.end());
    for (size_t d = 0; d < starts.size(); ++d) {
        std::map<int, int> inDay;
        for (const auto& p : books)
            if (p.requestTicks >= starts[d] && (d + 1 == starts.size() || p.requestTicks < starts[d + 1]))
                ++inDay[p.id];
        for (const auto& [id, n] : inDay)
            EXPECT_LE(n, limits.count(id) ? limits.at(id).day : 1) << "reward " << id << " in day " << d;
    }
    EXPECT_GE(starts.size(), 3u) << "several reward days";
    EXPECT_GE(killedInFlight, minInFlight) << "kills with grants in flight";
    EXPECT_GE(books.size(), static_cast<size_t>(launches / 4)) << "grants paid across the kills";
    std::cout << launches << " kills, " << killedInFlight << " with grants in flight, " << books.size()
              << " grants paid, over " << starts.size() << " reward days\n";
}

}  // namespace

TEST(GrantKillTest, KillsWithGrantsInFlightNeverPayTwiceNorLoseAGrant) { KillAndRelaunch(24, 20, 4 * 3600.0, 7); }

TEST(GrantKillTest, OneHundredAndFiftyKillsWithGrantsInFlightOverSeveralRewardDays) {
    if (std::getenv("ZINDLE_SKIP_LONG_RUNS")) GTEST_SKIP() << "ZINDLE_SKIP_LONG_RUNS is set";
    KillAndRelaunch(180, 150, 1800.0, 11);
}
