// The whole game on either Java side: the in-process stand-ins or the game's Java classes
// in a real JVM (--java jvm). The same seeded runs leave the same bytes behind.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Run.h"

namespace {

using e2e::DataDir;
using e2e::RunZindle;

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program's output (stdout, or stderr with `stderr`) and exit code, under `env`.
std::pair<int, std::string> RunCapture(const std::string& env, const std::vector<std::string>& args, bool stderrOnly) {
    std::string cmd = env + " " + e2e::Binary();
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += stderrOnly ? " 2>&1 >/dev/null" : " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, {}};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// What a run leaves: call logs, the store, the cash account, the platform log, and the
// summary without its wall time.
struct Leftovers {
    std::string javaCalls, adsCalls, cash, log, store, summary;
};

Leftovers Collect(const std::filesystem::path& dir, nlohmann::json summary) {
    Leftovers l;
    l.javaCalls = Slurp(dir / "java-calls.jsonl");
    l.adsCalls = Slurp(dir / "ads-calls.jsonl");
    l.cash = Slurp(dir / "kestro-cash.json");
    l.log = Slurp(dir / "log.txt");
    l.store = RunCapture("", {"prefs", "--data-dir", dir.string()}, false).second;
    summary.erase("wall_seconds");
    l.summary = summary.dump();
    return l;
}

void ExpectSame(const Leftovers& a, const Leftovers& b) {
    EXPECT_FALSE(a.javaCalls.empty());
    EXPECT_TRUE(a.javaCalls == b.javaCalls) << "java-calls.jsonl differs";
    EXPECT_TRUE(a.adsCalls == b.adsCalls) << "ads-calls.jsonl differs";
    EXPECT_TRUE(a.cash == b.cash) << "the cash account differs";
    EXPECT_TRUE(a.log == b.log) << "log.txt differs";
    EXPECT_EQ(a.store, b.store);
    EXPECT_EQ(a.summary, b.summary);
}

// LeakSanitizer cannot scan a process holding a JVM (sanitizer builds).
const char* kJvmEnv = "ASAN_OPTIONS=detect_leaks=0";

#ifndef ZINDLE_JNI
#define SKIP_WITHOUT_JNI() GTEST_SKIP() << "built without a JDK: no --java jvm"
#else
#define SKIP_WITHOUT_JNI() (void)0
#endif

e2e::Result RunOn(const std::string& java, const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back("--java");
    all.push_back(java);
    if (java != "jvm") return RunZindle(all);
    const char* old = std::getenv("ASAN_OPTIONS");
    const std::string saved = old ? old : "";
    setenv("ASAN_OPTIONS", saved.empty() ? "detect_leaks=0" : (saved + ":detect_leaks=0").c_str(), 1);
    auto r = RunZindle(all);
    if (old)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    return r;
}

TEST(JavaBackendTest, StartUpsOnBothBackendsLeaveTheSameBytes) {
    SKIP_WITHOUT_JNI();
    DataDir in, jvm;
    for (const char* clock : {"2026-03-01T20:00:00", "2026-03-01T21:00:00", "2026-03-02T09:00:00"}) {
        SCOPED_TRACE(clock);
        auto a =
            RunOn("in-process", {"--headless", "--seconds", "3", "--data-dir", in.path().string(), "--clock", clock});
        auto b = RunOn("jvm", {"--headless", "--seconds", "3", "--data-dir", jvm.path().string(), "--clock", clock});
        ASSERT_EQ(a.exitCode, 0);
        ASSERT_EQ(b.exitCode, 0);
        ExpectSame(Collect(in.path(), a.summary), Collect(jvm.path(), b.summary));
    }
    // The JVM run made the start-up calls (their order is checked by StartUpTest).
    const auto calls = e2e::JavaCalls(jvm.path());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front()["class"], "com.orbo.companysdk.statistic.OrboStatisticsManager");
    EXPECT_EQ(calls.front()["method"], "init");
}

TEST(JavaBackendTest, ABotRunOfThirtyLevelsIsByteIdenticalOnBothBackends) {
    SKIP_WITHOUT_JNI();
    DataDir in, jvm;
    const std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "30",      "--seconds",
                                           "3000",       "--seed",     "7",        "--clock", "2026-03-01T20:00:00",
                                           "--data-dir"};
    auto withDir = [&](const DataDir& d) {
        auto a = args;
        a.push_back(d.path().string());
        return a;
    };
    auto a = RunOn("in-process", withDir(in));
    auto b = RunOn("jvm", withDir(jvm));
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_EQ(b.summary["levels_won"], 30);
    ExpectSame(Collect(in.path(), a.summary), Collect(jvm.path(), b.summary));
    // Headless, the ads and the cash screens took the focus and gave it back: the recommend
    // dialog heard of each resume, not only the start.
    int resumes = 0;
    for (const auto& c : e2e::JavaCalls(jvm.path())) resumes += c["method"] == "OnGameResume";
    const auto& shown = b.summary["ads_shown"];
    EXPECT_GT(shown["interstitial"].get<int>() + shown["rewarded"].get<int>(), 0);
    EXPECT_GT(resumes, 1);
}

TEST(JavaBackendTest, WithoutAJvmTheProgramSaysSoInOneSentenceAndExitsWithThree) {
    DataDir dir;
    const auto [code, err] =
        RunCapture(std::string(kJvmEnv) + " ZINDLE_LIBJVM=/nonexistent/libjvm.so",
                   {"--headless", "--seconds", "1", "--java", "jvm", "--data-dir", dir.path().string()}, true);
    EXPECT_EQ(code, 3);
    ASSERT_FALSE(err.empty());
#ifdef ZINDLE_JNI
    EXPECT_EQ(err.rfind("zindle: --java jvm cannot run: no Java virtual machine was found", 0), 0u) << err;
#else
    EXPECT_EQ(err.rfind("zindle: --java jvm cannot run: this build has no JNI backend", 0), 0u) << err;
#endif
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.substr(err.size() - 2), ".\n") << err;
    // The default needs no JVM at all.
    EXPECT_EQ(RunCapture("ZINDLE_LIBJVM=/nonexistent/libjvm.so",
                         {"--headless", "--seconds", "1", "--data-dir", dir.path().string()}, true)
                  .first,
              0);
    EXPECT_EQ(RunCapture("", {"--headless", "--java", "jni"}, true).first, 2) << "an unknown backend";
}

}  // namespace
