// Numbers from outside: every numeric option within its range or refused with exit 2 and
// a short sentence naming it, and stored counts below their range started again.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Run.h"
#include "support/ZindleProcess.h"

using testsupport::RunZindleProcess;

namespace {

// Parsing runs with exceptions off, so broken output comes back as a discarded value and is
// returned as readable text that shows up in the failed comparison. Valid output must be a JSON
// object, since erasing by key throws on other types.
std::string Summary(const testsupport::ProcessOutcome& r) {
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    if (j.is_discarded()) return "unparsable: " + r.out;
    // Real elapsed time differs between equal runs, so it is dropped before summaries are
    // compared.
    j.erase("wall_seconds");
    return j.dump();
}

}  // namespace

TEST(NumbersTest, NumericOptionsOutOfRangeAreRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* option;
    };
    // Each row pairs the arguments with the option the message must name. The values cover
    // different ways to fail: 1e400 is beyond a double, 1e18 is finite but still refused,
    // 18446744073709551616 is 2^64 and so one past the largest 64-bit seed, and 0x10 is
    // hexadecimal. A clock jump holds two numbers around "@", so each side gets a bad value in
    // turn.
    const Case cases[] = {
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "1e18"}, "--seconds"},
        {{"--seconds", "1e400"}, "--seconds"},
        {{"--seconds", "0x10"}, "--seconds"},
        {{"--levels", "-1"}, "--levels"},
        {{"--levels", "2.5"}, "--levels"},
        {{"--levels", "99999999999"}, "--levels"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--skill", "nan"}, "--skill"},
        {{"--skill", "1.01"}, "--skill"},
        {{"--revive-rate", "nan"}, "--revive-rate"},
        {{"--revive-rate", "-inf"}, "--revive-rate"},
        {{"--ad-fill-rate", "nan"}, "--ad-fill-rate"},
        {{"--ad-latency", "nan"}, "--ad-latency"},
        {{"--ad-latency", "inf"}, "--ad-latency"},
        {{"--ad-display-time", "nan"}, "--ad-display-time"},
        {{"--ad-display-time", "1e300"}, "--ad-display-time"},
        {{"--screenshot-after", "nan"}, "--screenshot-after"},
        {{"--device-clock-jump", "nan@5"}, "--device-clock-jump"},
        {{"--device-clock-jump", "5@inf"}, "--device-clock-jump"},
        {{"--device-clock-jump", "1e300@5"}, "--device-clock-jump"},
    };
    e2e::DataDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args{"--headless", "--autoplay", "--data-dir", dir.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunZindleProcess(args);
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test: the message must open with, say, "--seed: ".
        EXPECT_EQ(r.err.rfind(std::string(c.option) + ": ", 0), 0u) << r.err;
        EXPECT_LT(r.err.size(), 240u) << r.err;  // readable bounds, not 309 digits
    }
}

TEST(NumbersTest, NumbersWithinRangeRunAndSeedsAreReadAsDecimal) {
    e2e::DataDir dir;
    // Each run gets its own subdirectory, so progress stored by one cannot change the next. With
    // length and clock fixed, only the text of the seed differs.
    const auto run = [&](const std::string& seed, const std::string& sub) {
        return RunZindleProcess({"--headless", "--autoplay", "--seconds", "300", "--seed", seed, "--clock",
                                 "2026-03-01T10:00:00", "--data-dir", (dir.path() / sub).string()});
    };
    // A parser that guesses the base from a leading zero would read "010" as 8, which is why 8 is
    // run as well.
    const auto ten = run("10", "a"), leadingZero = run("010", "b"), eight = run("8", "c");
    ASSERT_EQ(ten.exitCode, 0) << ten.err;
    EXPECT_EQ(Summary(leadingZero), Summary(ten));  // ten, not octal eight
    // Without this check the equality above would prove little: it shows that a different seed
    // really changes the summary.
    EXPECT_NE(Summary(eight), Summary(ten));
    // Values at the edge are accepted: the seed is 2^64 - 1, one below the value refused in the
    // test above, and the rates and the latency sit at 0 or 1.
    const auto top =
        RunZindleProcess({"--headless", "--autoplay", "--seconds", "0.5", "--seed", "18446744073709551615", "--skill",
                          "1", "--revive-rate", "0", "--ad-latency", "0", "--data-dir", (dir.path() / "d").string()});
    EXPECT_EQ(top.exitCode, 0) << top.err;
}

// Three steps on one directory: a normal launch creates the store, the counts are then overwritten
// with negative values, and a launch on the next day has to repair them. The first launch must
// succeed or there is no store to damage.
TEST(NumbersTest, StoredCountsBelowTheirRangeStartAgainWithAWarning) {
    e2e::DataDir dir;
    ASSERT_EQ(e2e::RunZindle({"--headless", "--autoplay", "--seconds", "5", "--data-dir", dir.path().string(),
                              "--clock", "2026-03-01T10:00:00"})
                  .exitCode,
              0);
    {
        // The handle lives only in this block, and the changes are flushed, before the next launch
        // opens the same store.
        auto store = e2e::OpenStore(dir.path());
        ASSERT_TRUE(store);
        store->SetInt("login_days", INT_MIN);
        store->SetInt("today_reward_pool_count_2", -3);
        store->SetInt("life_reward_pool_count_1", -7);
        store->Flush();
    }
    // The next day: the day count goes on from 0, not from -2147483648.
    const auto r = RunZindleProcess({"--headless", "--autoplay", "--seconds", "5", "--data-dir", dir.path().string(),
                                     "--clock", "2026-03-02T10:00:00"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto summary = nlohmann::json::parse(r.out, nullptr, false);
    // The damaged count restarts at 0 and the new day adds one, giving 1. The default of -1 makes
    // a missing field fail as well.
    EXPECT_EQ(summary.value("login_days", -1), 1) << r.out;
    auto store = e2e::OpenStore(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("login_days", -1), 1);
    // Only the lower bound is checked, because the bot may earn grants during the run and raise
    // the count above 0.
    EXPECT_GE(store->GetInt("life_reward_pool_count_1", -1), 0);
    const std::string log = testsupport::ReadAll(dir.path() / "log.txt");
    // The pattern stops right after the minus sign, so one text matches -2147483648, -3 and -7
    // alike.
    for (const char* key : {"login_days", "today_reward_pool_count_2", "life_reward_pool_count_1"})
        EXPECT_NE(log.find(std::string("The stored count \"") + key + "\" was -"), std::string::npos) << key;
}
