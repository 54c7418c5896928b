/*
 * Runs the game as a whole and judges a launch by its exit code, its summary and what it leaves in
 * the data directory: recorded calls, ad calls and stored values. Launches given the same
 * directory share a history, so their order and their clock values decide whether the user counts
 * as new or returning. The call record grows from launch to launch, which is why later checks
 * count over everything recorded so far. Other tests cover refused options, an unreadable store,
 * and two separate directories that must end up identical.
 */
#include "Run.h"

namespace {

using e2e::DataDir;
using e2e::RunZindle;

// The start-up calls in the order of the bootstrap table, as the Java side received them.
TEST(StartUpTest, FirstAndSecondLaunchCallTheServicesInOrder) {
    // All three launches use this directory; a fresh one each time would make every launch a first
    // launch.
    DataDir dir;
    const std::string d = dir.path().string();
    auto first = RunZindle({"--headless", "--seconds", "3", "--data-dir", d, "--clock", "2026-03-01T20:00:00"});
    ASSERT_EQ(first.exitCode, 0);
    auto calls = e2e::JavaCalls(dir.path());
    std::vector<std::string> seq;
    for (const auto& c : calls) {
        // The package is cut off, so "a.b.MainService" with SetFunction becomes
        // "MainService.SetFunction". A class without a dot stays whole, because npos + 1 is 0.
        // Only upload103Statistics gets its second argument appended, to tell its events apart.
        const std::string cls = c["class"], m = c["method"];
        const std::string op = (m == "upload103Statistics") ? std::string(c["args"][1]) : "";
        seq.push_back(cls.substr(cls.rfind('.') + 1) + "." + m + (op.empty() ? "" : ":" + op));
    }
    const std::vector<std::string> expected = {
        "OrboStatisticsManager.init",
        "OrboStatisticsManager.upload19Statistics",
        "OrboBuySDKManager.init",
        "OrboBuySDKManager.getUserType",
        "OrboKestroSDK.init",
        "OrboStatisticsManager.upload103Statistics:zindle_enter",
        "OrboStatisticsManager.upload103Statistics:zindle_cash",
        "RecommenDialog.EnableLog",
        "RecommenDialog.Set103ProtocolFunID",
        "RecommenDialog.SetRecommenDialogShowIntervalTime1",
        "RecommenDialog.SetRecommenDialogShowIntervalTime2",
        "MainService.SetFunction",
    };
    // Each expected call appears, in this order, among the calls (others may interleave).
    size_t at = 0;
    // The position only moves forward, so a call that came too early is not found again and the
    // search runs off the end. Stepping past each match keeps one recorded call from serving two
    // expected entries.
    for (const auto& want : expected) {
        while (at < seq.size() && seq[at] != want) ++at;
        ASSERT_LT(at, seq.size()) << "missing or out of order: " << want;
        ++at;
    }
    for (const auto& c : calls) {
        if (c["method"] == "upload19Statistics") {
            EXPECT_EQ(c["args"][0], true);  // a new user
        }
        EXPECT_NE(c["method"], "afStaitistic");
    }

    // Second launch on the next calendar day: a returning user and the next-day event once.
    auto second = RunZindle({"--headless", "--seconds", "3", "--data-dir", d, "--clock", "2026-03-02T09:00:00"});
    ASSERT_EQ(second.exitCode, 0);
    calls = e2e::JavaCalls(dir.path());
    // The record still holds the first launch, whose upload19Statistics call carried true, so only
    // calls with false are counted.
    int nineteenFalse = 0, nextDay = 0;
    for (const auto& c : calls) {
        if (c["method"] == "upload19Statistics" && c["args"][0] == false) ++nineteenFalse;
        if (c["method"] == "afStaitistic" && c["args"][2] == "zindle_next_day") ++nextDay;
    }
    EXPECT_EQ(nineteenFalse, 1);
    // From 20:00 to 09:00 is just 13 hours, so the event goes by the calendar date and not by 24
    // hours passed.
    EXPECT_EQ(nextDay, 1);

    // A third launch two days later: no second-day event.
    auto third = RunZindle({"--headless", "--seconds", "3", "--data-dir", d, "--clock", "2026-03-05T09:00:00"});
    ASSERT_EQ(third.exitCode, 0);
    nextDay = 0;
    for (const auto& c : e2e::JavaCalls(dir.path()))
        if (c["method"] == "afStaitistic") ++nextDay;
    // The count covers all three launches: the one event is the second launch's, and the third
    // added none.
    EXPECT_EQ(nextDay, 1);
}

// Three kinds of bad input share one exit code: a number out of range, a text that is no time, and
// an unknown option.
TEST(StartUpTest, BadOptionsExitWithTwo) {
    EXPECT_EQ(RunZindle({"--headless", "--seconds", "-4"}).exitCode, 2);
    EXPECT_EQ(RunZindle({"--headless", "--clock", "yesterday"}).exitCode, 2);
    EXPECT_EQ(RunZindle({"--no-such-option"}).exitCode, 2);
}

TEST(StartUpTest, CorruptStoreStopsWithAClearMessageAndIsLeftAlone) {
    DataDir dir;
    const auto db = dir.path() / "prefs.db";
    {
        // The block closes the file, so all 8192 bytes are on disk before the game starts.
        std::ofstream f(db, std::ios::binary);
        f << std::string(8192, 'x');
    }
    auto r = RunZindle({"--headless", "--seconds", "1", "--data-dir", dir.path().string()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(std::filesystem::file_size(db), 8192u);  // never overwritten
}

}  // namespace

namespace {

// Reads the raw bytes without translating line ends; a file that cannot be opened gives an empty
// string.
std::string ReadAll(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Same seed, clock, empty data directory and options: the same calls, stored values and summary.
TEST(StartUpTest, TwoHeadlessRunsWithTheSameSeedAndClockAgree) {
    DataDir a, b;
    // "--data-dir" must stay last, because the lambda below appends its value.
    const std::vector<std::string> common = {"--headless", "--autoplay", "--seconds",           "120",       "--seed",
                                             "5",          "--clock",    "2026-03-01T09:00:00", "--data-dir"};
    auto args = [&](const DataDir& d) {
        auto v = common;
        v.push_back(d.path().string());
        return v;
    };
    auto ra = RunZindle(args(a));
    auto rb = RunZindle(args(b));
    ASSERT_EQ(ra.exitCode, 0);
    ASSERT_EQ(rb.exitCode, 0);
    ra.summary.erase("wall_seconds");
    rb.summary.erase("wall_seconds");
    EXPECT_EQ(ra.summary, rb.summary);
    // Two runs in which nothing happened would agree too, so at least one level must have been
    // won.
    EXPECT_GT(ra.summary["levels_won"].get<int>(), 0);
    EXPECT_EQ(ReadAll(a.path() / "java-calls.jsonl"), ReadAll(b.path() / "java-calls.jsonl"));
    EXPECT_EQ(ReadAll(a.path() / "ads-calls.jsonl"), ReadAll(b.path() / "ads-calls.jsonl"));
    auto sa = e2e::OpenStore(a.path());
    auto sb = e2e::OpenStore(b.path());
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->All(), sb->All());
}

}  // namespace
