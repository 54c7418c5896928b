#include <signal.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "Run.h"
#include "cashsdk/KestroSDK.h"

namespace {

using e2e::DataDir;
using e2e::RunZindle;

// Grants in the cash service's books by reward id.
std::map<int, int> LedgerGrantsById(const std::filesystem::path& dir) {
    std::map<int, int> byId;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "kestro-cash.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT reward_id, COUNT(*) FROM ledger GROUP BY reward_id", -1, &st, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) byId[sqlite3_column_int(st, 0)] = sqlite3_column_int(st, 1);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return byId;
}

TEST(PlayTest, BotWinsThirtyLevelsWithConsistentRecords) {
    DataDir dir;
    auto r = RunZindle({"--headless", "--autoplay", "--levels", "30", "--seconds", "20000", "--seed", "7", "--data-dir",
                        dir.path().string(), "--clock", "2026-03-01T09:00:00"});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.summary.is_object());
    EXPECT_EQ(r.summary["levels_won"], 30);

    const auto calls = e2e::JavaCalls(dir.path());
    const auto wins = e2e::Stats103(calls, "zindle_game_win");
    ASSERT_EQ(wins.size(), 30u);
    for (size_t i = 0; i < wins.size(); ++i) EXPECT_EQ(wins[i][2], std::to_string(i + 1)) << i;

    auto store = e2e::OpenStore(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("lastLevel", -1), 30);  // the next level to play, as an index
    EXPECT_EQ(store->GetInt("playerScore", -1), r.summary["score"].get<int>());
    EXPECT_GE(store->GetInt("playerBestScore", 0), 0);

    // Every grant the game recorded reached the cash service, and no id beyond its limits.
    const auto ledger = LedgerGrantsById(dir.path());
    std::ifstream reward(std::string(std::getenv("ZINDLE_ASSETS") ? std::getenv("ZINDLE_ASSETS") : "assets") +
                         "/JsonFile/Reward.json");
    auto table = nlohmann::json::parse(reward, nullptr, false);
    ASSERT_FALSE(table.is_discarded());
    int recorded = 0;
    for (int id = 1; id <= 23; ++id) {
        const int life = store->GetInt("life_reward_pool_count_" + std::to_string(id), 0);
        recorded += life;
        const int granted = ledger.count(id) ? ledger.at(id) : 0;
        EXPECT_LE(granted, life) << "id " << id;
        for (const auto& e : table) {
            const auto text = [&](const char* f) {
                const auto& v = e[f];
                return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
            };
            if (e.contains("id") && text("id") == id) {
                EXPECT_LE(life, text("life_limit")) << "id " << id;
            }
        }
    }
    EXPECT_GT(recorded, 0);
}

// The bot answers the screens around play: it takes the first-launch gift, claims the task
// it finished (5 levels), and revives through the video as often as --revive-rate says.
TEST(PlayTest, BotTakesTheGiftClaimsATaskAndRevivesByItsRate) {
    for (const std::string rate : {"1", "0"}) {
        SCOPED_TRACE("revive rate " + rate);
        DataDir dir;
        auto r = RunZindle({"--headless", "--autoplay", "--levels", "6", "--seconds", "3000", "--skill", "0.4",
                            "--revive-rate", rate, "--seed", "3", "--data-dir", dir.path().string(), "--clock",
                            "2026-03-01T09:00:00"});
        ASSERT_EQ(r.exitCode, 0);
        ASSERT_TRUE(r.summary.is_object());
        EXPECT_EQ(r.summary["levels_won"], 6);
        ASSERT_GT(r.summary["deaths"].get<int>(), 0);  // a careless bot dies: a revive is offered

        auto store = e2e::OpenStore(dir.path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("first_reward", 0), 1);
        EXPECT_EQ(LedgerGrantsById(dir.path())[24], 1);  // the gift, granted once
        const auto calls = e2e::JavaCalls(dir.path());
        int taskOne = 0;
        for (const auto& d : e2e::Stats103(calls, "zindle_daily_get")) taskOne += d[2] == "1";
        EXPECT_EQ(taskOne, 1);
        EXPECT_NE(store->GetString("s_DailyRewardList").find("1;"), std::string::npos);

        int videos = 0;
        for (const auto& line : e2e::ReadJsonLines(dir.path() / "ads-calls.jsonl"))
            videos += line.value("call", "") == "showRewardedAd";
        const int revives = r.summary["revives"];
        EXPECT_EQ(static_cast<int>(e2e::Stats103(calls, "zindle_game_relive").size()), revives);
        EXPECT_EQ(r.summary["ads_shown"]["rewarded"], videos);
        if (rate == "1") {
            EXPECT_GT(revives, 0);
            EXPECT_EQ(videos, revives);  // each video watched revived the ball
        } else {
            EXPECT_EQ(revives, 0);
            EXPECT_EQ(videos, 0);
        }
    }
}

TEST(PlayTest, TwentyFiveHoursFromElevenAtNightRollTheDays) {
    // A long run: the sanitizer pass of CI (several times slower) leaves it to the plain pass.
    if (std::getenv("ZINDLE_SKIP_LONG_RUNS")) GTEST_SKIP() << "ZINDLE_SKIP_LONG_RUNS is set";
    DataDir dir;
    auto r = RunZindle({"--headless", "--autoplay", "--seconds", "90000", "--data-dir", dir.path().string(), "--clock",
                        "2026-03-01T23:00:00"});
    ASSERT_EQ(r.exitCode, 0);
    auto store = e2e::OpenStore(dir.path());
    ASSERT_TRUE(store);
    // Wins carry the login day in their last field: day 1 before the first midnight, day 2
    // after it. The run ends at the second midnight (00:00 on 3 March), whose check makes day 3.
    const auto wins = e2e::Stats103(e2e::JavaCalls(dir.path()), "zindle_game_win");
    ASSERT_FALSE(wins.empty());
    EXPECT_EQ(wins.front()[3], "1");
    bool sawDayTwo = false;
    for (const auto& w : wins) sawDayTwo = sawDayTwo || w[3] == "2";
    EXPECT_TRUE(sawDayTwo);
    EXPECT_EQ(store->GetInt("login_days"), 3);
    EXPECT_EQ(r.summary["login_days"], 3);
    const std::string pools = store->GetString("s_ActiveRewardPool");
    EXPECT_NE(pools.find("3;"), std::string::npos) << pools;  // activated with the renewed reward day
    // The reward day renewed at 21:00 on 2 March: the last reward time is that day, not launch.
    const std::string rewardTicks = store->GetString("last_reward_Time");
    ASSERT_FALSE(rewardTicks.empty());
    const long long ticks = std::stoll(rewardTicks);
    const long long march2at2100 = 639080064000000000LL + 21LL * 3600 * 10000000LL;
    EXPECT_GE(ticks, march2at2100 - 60LL * 10000000LL);
    EXPECT_LE(ticks, march2at2100 + 120LL * 10000000LL);
    // The day's counters started over then: fewer levels today than in the whole run.
    EXPECT_LT(store->GetInt("s_TodayFinishLevel"), r.summary["levels_won"].get<int>());
}

TEST(PlayTest, InterstitialsAreAtLeastFiftySecondsApart) {
    DataDir dir;
    auto r = RunZindle({"--headless", "--autoplay", "--seconds", "3000", "--data-dir", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0);
    double last = -1e9;
    int shown = 0;
    for (const auto& line : e2e::ReadJsonLines(dir.path() / "ads-calls.jsonl")) {
        if (!line.contains("call") || line["call"] != "showInterstitial") continue;
        const double t = line["t"];
        EXPECT_GE(t - last, 50.0);
        last = t;
        ++shown;
    }
    EXPECT_GT(shown, 0);
}

// The number of levels of the game's level database.
int LevelCount() {
    const char* root = std::getenv("ZINDLE_ASSETS");
    std::ifstream in(std::string(root ? root : "assets") + "/levels/levels.json");
    const auto db = nlohmann::json::parse(in, nullptr, false);
    return db.is_object() && db.contains("levels") ? static_cast<int>(db["levels"].size()) : 0;
}

// The grants a stored in-flight record holds, by reward id ("g=<id>,<type>,<amount>,<tag>;").
std::map<int, int> GrantsInFlightById(const std::string& record) {
    std::map<int, int> out;
    for (size_t at = record.find("g="); at != std::string::npos; at = record.find("g=", at + 2))
        ++out[std::atoi(record.c_str() + at + 2)];
    return out;
}

// A launch killed at random moments, again and again, never loses a won level or a grant.
// After its last level the game starts over at the first one ("lastLevel" back to 0 at the
// next start): a lower "lastLevel" is only right when the last level was won since the
// previous round, or the previous round ended on that win (the store then holds the level
// count, and the launch after it starts over).
TEST(PlayTest, KillsAtRandomMomentsLoseNothingRecorded) {
    DataDir dir;
    const std::string d = dir.path().string();
    std::mt19937 rng(12345);
    const std::string lastLevelNumber = std::to_string(LevelCount());
    ASSERT_NE(lastLevelNumber, "0");
    int lastLevel = 0;
    size_t wrapsSeen = 0;  // wins of the last level so far
    std::map<int, int> life;
    std::map<int, int> inFlight;  // entries of the grants in flight when the last round was killed
    for (int round = 0; round < 15; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            const std::string bin = e2e::Binary();
            const std::string seed = std::to_string(round + 1);
            execl(bin.c_str(), bin.c_str(), "--headless", "--autoplay", "--seconds", "100000", "--data-dir", d.c_str(),
                  "--seed", seed.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(50000 + rng() % 400000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        auto store = e2e::OpenStore(dir.path());
        ASSERT_TRUE(store) << "round " << round;
        const int level = store->GetInt("lastLevel", 0);
        size_t lastLevelWins = 0;
        for (const auto& w : e2e::Stats103(e2e::JavaCalls(dir.path()), "zindle_game_win"))
            lastLevelWins += w[2] == lastLevelNumber;
        if (lastLevelWins == wrapsSeen && std::to_string(lastLevel) != lastLevelNumber) {
            EXPECT_GE(level, lastLevel) << "round " << round;
        }
        wrapsSeen = lastLevelWins;
        lastLevel = level;
        // A grant whose request was in flight at the kill is settled at the next start: one
        // the service never paid has its count given back. Only those may be missing.
        for (int id = 1; id <= 23; ++id) {
            const int n = store->GetInt("life_reward_pool_count_" + std::to_string(id), 0);
            EXPECT_GE(n, life[id] - inFlight[id]) << "round " << round << " id " << id;
            life[id] = n;
        }
        inFlight = GrantsInFlightById(store->GetString(KestroSDK::KeyGrantsInFlight));
    }
    EXPECT_TRUE(lastLevel > 0 || wrapsSeen > 0);
}

}  // namespace
