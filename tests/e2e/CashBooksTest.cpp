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

namespace {

namespace fs = std::filesystem;
using e2e::DataDir;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The program's exit code and stderr, run with an assets directory of the caller's choice.
struct Outcome {
    int exitCode = -1;
    std::string err;
};

Outcome RunProgram(const std::vector<std::string>& args, const fs::path& assets = {}) {
    testsupport::TempDir scratch("zindle-e2e-err");
    const fs::path errFile = scratch.path() / "stderr.txt";
    std::string cmd;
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
    PatchedAssets(const std::string& relative, const std::string& text) : TempDir("zindle-e2e-assets") {
        const fs::path shipped = fs::path(std::getenv("ZINDLE_ASSETS"));
        CopyLinks(shipped, path(), fs::path(relative));
        WriteText(path() / relative, text);
    }

private:
    // Mirrors `from` into `to` by symbolic links, descending only along `keep`'s folders.
    static void CopyLinks(const fs::path& from, const fs::path& to, const fs::path& keep) {
        const auto first = *keep.begin();
        for (const auto& entry : fs::directory_iterator(from)) {
            const auto name = entry.path().filename();
            if (name != first) {
                fs::create_directory_symlink(entry.path(), to / name);  // works for files as a link too
                continue;
            }
            if (entry.is_directory()) {
                fs::create_directories(to / name);
                CopyLinks(entry.path(), to / name, keep.lexically_relative(first));
            }
        }
    }
};

TEST(CashBooksTest, ARewardTableIdWithASignOrABlankStopsStartUp) {
    const fs::path shipped = fs::path(std::getenv("ZINDLE_ASSETS")) / "JsonFile" / "Reward.json";
    const std::string table = ReadText(shipped);
    const std::string first = "{\"id\": 1,";
    ASSERT_NE(table.find(first), std::string::npos);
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
        EXPECT_FALSE(fs::exists(dir.path() / "java-calls.jsonl") && ReadText(dir.path() / "java-calls.jsonl").find("launchEvent") != std::string::npos)
            << "no grant may be requested from a refused table";
    }
}

// Grants in the cash service's books by reward id: its database, or the JSON state of old.
std::map<int, int> LedgerGrantsById(const fs::path& dir) {
    std::map<int, int> byId;
    sqlite3* db = nullptr;
    if (fs::exists(dir / "kestro-cash.db") &&
        sqlite3_open_v2((dir / "kestro-cash.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT reward_id, COUNT(*) FROM ledger GROUP BY reward_id", -1, &st, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) byId[sqlite3_column_int(st, 0)] = sqlite3_column_int(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return byId;
    }
    sqlite3_close(db);
    std::ifstream in(dir / "kestro-cash.json");
    auto state = nlohmann::json::parse(in, nullptr, false);
    if (state.is_discarded() || !state.contains("ledger")) return byId;
    for (const auto& g : state["ledger"]) ++byId[g.value("rewardId", 0)];
    return byId;
}

std::map<int, int> LifeLimits() {
    std::map<int, int> limits;
    std::ifstream in(fs::path(std::getenv("ZINDLE_ASSETS")) / "JsonFile" / "Reward.json");
    for (const auto& r : nlohmann::json::parse(in)) limits[r["id"].get<int>()] = r["life_limit"].get<int>();
    return limits;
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
    const auto second = RunProgram({"--headless", "--autoplay", "--seed", "5", "--levels", "60", "--seconds", "40000",
                                    "--data-dir", d, "--javaside", javaside.string(), "--clock", "2026-03-02T09:00:00"});
    ASSERT_EQ(second.exitCode, 0) << second.err;

    const auto calls = e2e::JavaCalls(dir.path());
    int requests = 0;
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
        const int inLedger = ledger.count(id) ? ledger.at(id) : 0;
        EXPECT_LE(inLedger, limit) << "paid beyond its lifetime limit";
        EXPECT_GE(counted, inLedger) << "a paid grant must stay counted";
        excess += counted - inLedger;
    }
    // Only a request still unanswered when a session ended may be counted without a grant.
    EXPECT_LE(excess, 2) << "refused grants were spent";
}

}  // namespace
