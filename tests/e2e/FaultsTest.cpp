// The program under ordinary faults: a second copy on the same data directory, a disk
// that fills up, a player winding the device clock, counters at their limit, a long life
// of logging. Each runs the real program.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "Run.h"
#include "platform/base/DateTime.h"
#include "platform/base/DebugLog.h"
#include "support/SmallDisk.h"

namespace {

using e2e::DataDir;
using testsupport::ReadAll;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
    nlohmann::json summary;  // the last line of stdout, when it is JSON
};

// The text itself must hold no single quote, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the program with stdout and stderr kept apart in files.
Outcome Launch(const std::vector<std::string>& args) {
    testsupport::TempDir io("zindle-io");
    std::string cmd = e2e::Binary();
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote((io / "out").string()) + " 2>" + Quote((io / "err").string());
    Outcome o;
    const int status = std::system(cmd.c_str());
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadAll(io / "out");
    o.err = ReadAll(io / "err");
    const size_t end = o.out.find_last_not_of('\n');
    if (end != std::string::npos) {
        const size_t start = o.out.rfind('\n', end);
        o.summary =
            nlohmann::json::parse(o.out.substr(start == std::string::npos ? 0 : start + 1, end + 1), nullptr, false);
    }
    return o;
}

// Reads the store through the program's own prefs command, so it works only where that command can
// open the store. A failure is reported here, and the caller still gets whatever was parsed.
nlohmann::json Prefs(const std::filesystem::path& dir) {
    const Outcome o = Launch({"prefs", "--data-dir", dir.string()});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    return o.summary;
}

std::vector<std::string> Headless(const std::filesystem::path& dir, const std::string& seconds,
                                  std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"--headless", "--autoplay",          "--seed",     "3",         "--seconds", seconds,
                                  "--clock",    "2026-03-01T10:00:00", "--data-dir", dir.string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The summary's figures that come from the store, against the store on disk.
void ExpectSummaryIsOnDisk(const nlohmann::json& summary, const nlohmann::json& prefs) {
    // A key absent from the store counts as 0, so the summary must then say 0 as well.
    EXPECT_EQ(summary["last_level"], prefs.value("lastLevel", 0));
    EXPECT_EQ(summary["score"], prefs.value("playerScore", 0));
    EXPECT_EQ(summary["best_score"], prefs.value("playerBestScore", 0));
    EXPECT_EQ(summary["login_days"], prefs.value("login_days", 0));
    EXPECT_EQ(summary["coins"], prefs.value("KestroSDK.LocalKestroCoin", 0));
}

// Keeps the write time beside the bytes, so a file rewritten with the same contents is noticed
// too.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Snapshot(
    const std::filesystem::path& dir) {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = {ReadAll(e.path()), e.last_write_time()};
    return files;
}

}  // namespace

// The first copy is started with fork and execv because Launch waits for the program to end, and
// this test needs one still running.
TEST(FaultsTest, ASecondCopyOnTheSameDataDirectoryStopsAndTheFirstLosesNothing) {
    DataDir dir;
    const std::string d = dir.path().string();
    // Placed beside the data directory, so the test adds no file of its own to the directory under
    // test.
    const auto outFile = dir.path().parent_path() / (dir.path().filename().string() + ".first.out");
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::string bin = e2e::Binary();
        std::vector<std::string> args = Headless(dir.path(), "7200");
        // execv needs writable char pointers and a null at the end. They point into bin and args,
        // so both must stay alive and unchanged until the call.
        std::vector<char*> argv{bin.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached only if execv fails. _exit leaves at once, without running the exit handlers and
        // buffer flushes copied from the test process.
        _exit(127);
    }
    // The first copy opens its log only once it holds the directory.
    int status = 0;
    bool ended = false;
    // Waiting for the log file avoids a guess at a delay. The waitpid check inside ends the loop
    // if the first copy dies early; otherwise it would wait for ever.
    while (!std::filesystem::exists(dir / "log.txt")) {
        if (waitpid(first, &status, WNOHANG) == first) {
            ended = true;
            break;
        }
        sched_yield();
    }
    // In that case waitpid has already collected the child, so the test must not go on to wait for
    // it again.
    ASSERT_FALSE(ended) << "the first copy ended before it opened its log";

    const Outcome second = Launch(Headless(dir.path(), "60"));
    const Outcome prefs = Launch({"prefs", "--data-dir", d});  // a reader is not stopped
    // The first copy is waited for only after both other launches, so they had the chance to
    // disturb it. Its summary can be compared with the store once it has ended.
    ASSERT_EQ(waitpid(first, &status, 0), first);

    EXPECT_EQ(second.exitCode, 3) << second.err;
    EXPECT_TRUE(second.out.empty()) << second.out;
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_NE(second.err.find(d), std::string::npos) << second.err;
    EXPECT_EQ(prefs.exitCode, 0) << prefs.err;
    EXPECT_TRUE(prefs.summary.is_object()) << prefs.out;

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string out = ReadAll(outFile);
    std::filesystem::remove(outFile);
    // The whole of stdout is parsed, not just the last line, so any stray text from the first copy
    // fails the test.
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    // Shows that the first copy played a long game, so that the comparison with the store covers
    // real progress.
    EXPECT_GT(summary["levels_won"].get<int>(), 100);
    ExpectSummaryIsOnDisk(summary, Prefs(dir.path()));
}

TEST(FaultsTest, ACopyRefusedForALockedDirectoryTouchesNothingInIt) {
    DataDir dir;
    // A finished session leaves real files behind, so that there is something a refused copy could
    // have changed.
    ASSERT_EQ(Launch(Headless(dir.path(), "30")).exitCode, 0);
    const auto before = Snapshot(dir.path());
    // Another copy holds the directory (as the program itself does).
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // The lock is taken on the directory itself. LOCK_NB makes the call fail at once if it is held
    // elsewhere, where a plain flock would wait.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const Outcome refused = Launch(Headless(dir.path(), "30"));
    const Outcome aside = Launch({"set-aside-store", "--data-dir", dir.path().string()});
    // Closing the descriptor releases the lock, which the last launch of this test relies on.
    close(fd);
    EXPECT_EQ(aside.exitCode, 3) << aside.out;  // the store is not renamed under a running game
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("Another copy of Zindle is running on the data directory \"" + dir.path().string()),
              std::string::npos)
        << refused.err;
    const auto after = Snapshot(dir.path());
    // Equal counts here, and each old name found again below, together mean that no file was added
    // or removed.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, content] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(name));
        // Compared inside EXPECT_TRUE, so a failure does not print two whole files into the
        // report.
        EXPECT_TRUE(after.at(name).first == content.first);
        EXPECT_TRUE(after.at(name).second == content.second);
    }
    EXPECT_EQ(Launch(Headless(dir.path(), "30")).exitCode, 0);  // once it is free, it runs
}

TEST(FaultsTest, ADiskThatFillsDuringPlayEndsWithExit4AndReportsOnlyWhatIsOnDisk) {
    // A scratch store (--no-sync) holds its file alone: the summary reads what is on disk
    // through the store itself.
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, std::vector<std::string>{"--no-sync"}}) {
        SCOPED_TRACE(more.empty() ? "durable" : "scratch");
        testsupport::SmallDisk disk(8u << 20);
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        const auto dir = disk / "data";
        std::filesystem::create_directories(dir);
        disk.LeaveFree(600u << 10);  // room to start, not for 15 minutes of play
        const Outcome full = Launch(Headless(dir, "900", more));
        EXPECT_EQ(full.exitCode, 4) << full.err;
        EXPECT_NE(full.err.find("could not be saved"), std::string::npos) << full.err;
        ASSERT_TRUE(full.summary.is_object()) << full.out;
        ASSERT_TRUE(full.summary.contains("store_errors")) << full.out;
        EXPECT_GT(full.summary["store_errors"].get<int>(), 0);

        disk.Free();
        const auto onDisk = Prefs(dir);
        ExpectSummaryIsOnDisk(full.summary, onDisk);
        // A relaunch once there is room again keeps every reported level and goes on from it.
        const Outcome again = Launch(Headless(dir, "5", more));
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_FALSE(again.summary.contains("store_errors"));
        EXPECT_GE(Prefs(dir).value("lastLevel", 0), full.summary["last_level"].get<int>());
    }
}

TEST(FaultsTest, AFullDiskAtLaunchStopsStartUpWithExit3) {
    testsupport::SmallDisk disk(1u << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const auto dir = disk / "data";
    std::filesystem::create_directories(dir);
    // Filled before the first launch, so the store cannot be created; this ends with 3, where a
    // disk that fills during play ends with 4.
    disk.Fill();
    const Outcome o = Launch(Headless(dir, "5"));
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_NE(o.err.find("prefs.db"), std::string::npos) << o.err;
}

// Runs the same session twice, once plain and once with the jump, and expects equal login and
// reward dates. The 79200 seconds are 22 * 3600; from a start at 10:00 on 1 March they carry the
// device clock into 2 March, so code that trusted its date would see a new day.
TEST(FaultsTest, MovingTheDeviceClock22HoursGrantsNoNewRewardDayOrLoginDay) {
    DataDir plain, jumped;
    const Outcome a = Launch(Headless(plain.path(), "1800"));
    const Outcome b = Launch(Headless(jumped.path(), "1800", {"--device-clock-jump", "79200@300"}));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // The jump happened: the device clock moved.
    EXPECT_NE(ReadAll(jumped / "log.txt").find("The device clock was moved by 79200"), std::string::npos);
    const auto pa = Prefs(plain.path()), pb = Prefs(jumped.path());
    EXPECT_EQ(b.summary["login_days"], 1);
    EXPECT_EQ(pb["login_days"], pa["login_days"]);
    EXPECT_EQ(pb["last_reward_Time"], pa["last_reward_Time"]);
    EXPECT_EQ(pb["last_loginTime"], pa["last_loginTime"]);
    // The day's grant counters went on from the same day instead of starting again.
    int today = 0;
    // rfind with position 0 matches only at the start of the key, so this is a test for the
    // prefix.
    for (const auto& [k, v] : pb.items())
        if (k.rfind("today_reward_pool_count_", 0) == 0) today += v.get<int>();
    int life = 0;
    for (const auto& [k, v] : pb.items())
        if (k.rfind("life_reward_pool_count_", 0) == 0) life += v.get<int>();
    EXPECT_EQ(today, life);  // one reward day in the whole run: every grant counted in it
    // Without a grant in the run, the equality above would hold as 0 == 0 and prove nothing.
    EXPECT_GT(today, 0);

    // The jump is given as two numbers around an "@"; "22h" does not have that form and must be
    // refused as a bad option.
    const Outcome bad = Launch(Headless(jumped.path(), "5", {"--device-clock-jump", "22h"}));
    EXPECT_EQ(bad.exitCode, 2);
}

TEST(FaultsTest, CountersAtTheInt32LimitStayThereInsteadOfWrapping) {
    DataDir dir;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    std::vector<std::string> counters = {"login_days",    "rating_show_count", "s_TodayFinishLevel",
                                         "s_ReviveCount", "playerScore",       "game_recommand"};
    for (int id = 1; id <= 23; ++id) {
        counters.push_back("today_reward_pool_count_" + std::to_string(id));
        counters.push_back("life_reward_pool_count_" + std::to_string(id));
    }
    {
        auto store = e2e::OpenStore(dir.path());
        ASSERT_TRUE(store);
        for (const auto& k : counters) store->SetInt(k, kMax);
        // The last login a day before: this launch counts a new login day.
        store->SetString("last_loginTime", std::to_string(eng::DateTime{2026, 2, 28, 10, 0, 0, 0}.Ticks()));
        store->SetString("last_reward_Time", std::to_string(eng::DateTime{2026, 3, 1, 9, 0, 0, 0}.Ticks()));
    }
    const Outcome o = Launch(Headless(dir.path(), "900", {"--skill", "0.7", "--revive-rate", "1"}));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err.find("runtime error"), std::string::npos) << o.err;  // the sanitizer build's report
    const auto prefs = Prefs(dir.path());
    for (const auto& [k, v] : prefs.items()) {
        if (!v.is_number_integer()) continue;
        EXPECT_GE(v.get<int64_t>(), 0) << k << " wrapped";
    }
    for (const char* k : {"login_days", "s_TodayFinishLevel", "s_ReviveCount", "life_reward_pool_count_2"})
        EXPECT_EQ(prefs.value(k, 0), kMax) << k;
    EXPECT_EQ(o.summary["login_days"], kMax);
}

TEST(FaultsTest, ALongLifeOfLoggingStaysUnderTheLimitWithoutFlooding) {
    DataDir dir;
    // A log left near its limit by earlier play: this run crosses it.
    {
        std::ofstream log(dir / "log.txt");
        const std::string line = "[     0.000] I an earlier run's line, padded to a realistic length......\n";
        // Stops about 16 KiB (16u << 10) short of the limit, so the file is still allowed when the
        // run starts and the run's own lines carry it over.
        for (std::uintmax_t n = 0; n + line.size() < eng::DebugLog::kRotateBytes - (16u << 10); n += line.size())
            log << line;
    }
    const Outcome o = Launch(Headless(dir.path(), "1800"));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto old = dir / "log.old.txt";
    ASSERT_TRUE(std::filesystem::exists(old));
    EXPECT_LE(std::filesystem::file_size(dir / "log.txt"), eng::DebugLog::kRotateBytes);
    EXPECT_LE(std::filesystem::file_size(old), eng::DebugLog::kRotateBytes);
    const std::string text = ReadAll(dir / "log.txt");
    // The padding must have moved to log.old.txt as a whole, so the current log holds only lines
    // written after the rotation.
    EXPECT_EQ(text.find("earlier run"), std::string::npos);
    // No debug line appears three times in a row: runs of repeats are counted.
    std::istringstream in(text);
    std::string line, prev1, prev2;
    size_t vibrateBytes = 0, counted = 0;
    while (std::getline(in, line)) {
        // Cuts off the time stamp, which is 13 characters long in "[     0.000] ", so that equal
        // messages written at different times compare as equal.
        const std::string msg = line.size() > 13 ? line.substr(13) : line;
        // The added 1 is the newline that getline removed, so the sum can be set against the size
        // of the whole text.
        if (msg.find("Vibrate") != std::string::npos) vibrateBytes += line.size() + 1;
        if (msg.find("last line repeated") != std::string::npos) ++counted;
        // Fails on the third equal debug line in a row; two are allowed. Lines of other levels are
        // not held to this.
        EXPECT_FALSE(msg.rfind("D ", 0) == 0 && msg == prev1 && msg == prev2) << line;
        prev2 = prev1;
        prev1 = msg;
    }
    // At least one count of repeats must be there, which shows that repeated lines were gathered
    // and not merely absent from this run.
    EXPECT_GT(counted, 0u);
    // Before, vibration lines were 94 % of the log.
    EXPECT_LT(vibrateBytes * 2, text.size()) << "vibration lines are most of the log";
}
