/*
 * Checks four engine services against known values, counted distributions and small files: random
 * numbers, layered build settings, resource lookup and the debug log. The tests share no objects,
 * and those that write files do so in a TempDir of their own. Some change state that belongs to
 * the whole process (environment variables, the working directory, the capture of stderr) and have
 * to put it back before they end. One test reads the real settings.json through the default
 * resource root, so a change to that file has to be matched in its table here.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cctype>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/store/BuildSettings.h"
#include "platform/base/DebugLog.h"
#include "platform/base/Random.h"
#include "platform/store/Resources.h"

using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

// ---- Random ----

TEST(Random, MatchesTheReferenceGeneratorAndIsDeterministic) {
    // Published outputs of the reference PCG32 demo (seed 42, stream 54).
    eng::Random r(42);
    // Each 64-bit value joins two successive 32-bit outputs, the earlier one in the high half:
    // 0xa15c02b7 comes first, then 0x7b47f409. Three calls therefore pin six outputs and their
    // order.
    EXPECT_EQ(r.NextU64(), 0xa15c02b77b47f409ULL);
    EXPECT_EQ(r.NextU64(), 0xba1d333083d2f293ULL);
    EXPECT_EQ(r.NextU64(), 0xbfa4784bcbed606eULL);

    eng::Random a(123), b(123), c(124);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int va = a.Range(0, 1000);
        ASSERT_EQ(va, b.Range(0, 1000));
        // Single values of two streams may coincide, so one difference in 1000 rounds is enough.
        // The |= does not short-circuit, so c draws in every round and stays in step with a and b.
        differs |= va != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.Seed(123);
    b.Seed(123);
    EXPECT_EQ(a.value(), b.value());
}

TEST(Random, IntegerRangeStaysInBoundsAndCoversEveryValue) {
    eng::Random r(99);
    // The bounds are half-open: {5, 6} can yield only 5, and {INT_MAX - 2, INT_MAX} ends at
    // INT_MAX - 1. The pairs at the limits of int catch overflow in the computation of the width
    // or of lo plus an offset.
    const struct {
        int lo, hi;
    } ranges[] = {{0, 1}, {-3, 4}, {0, 7}, {5, 6}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 2, INT_MAX}};
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi));
        // Widened before the subtraction, because INT_MAX - INT_MIN is 4294967295, which does not
        // fit an int.
        const int64_t span = static_cast<int64_t>(hi) - lo;
        std::vector<int> seen(static_cast<size_t>(std::min<int64_t>(span, 8)), 0);
        for (int i = 0; i < 7000; ++i) {
            const int v = r.Range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LT(v, hi);
            // The offset from lo is the index, so for {-3, 4} a draw of -3 counts in slot 0 and 3
            // in slot 6. Wide ranges are checked for their bounds alone.
            if (span <= 8) ++seen[static_cast<size_t>(static_cast<int64_t>(v) - lo)];
        }
        if (span <= 8) {
            // With a span of 7 each value is expected 1000 times, give or take 150. A value that
            // is never drawn fails here too, which is how coverage is checked.
            for (int count : seen) EXPECT_NEAR(count, 7000.0 / static_cast<double>(span), 7000.0 / span * 0.15);
        }
    }
    // An empty or reversed integer range gives back its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 3), 5);
}

TEST(Random, IntegerRangeIsTheRejectionRuleOnTheRawDraws) {
    // A twin's NextU64 gives the raw 32-bit draws two at a time (the first in the high
    // half); Range keeps a draw r >= 2^32 mod span and maps it to lo + r % span.
    const struct {
        int lo;
        // Held in 64 bits since the last two spans exceed int. Their upper bounds still fit:
        // INT_MIN + 3000000000 is 852516352, and INT_MIN + 4294967295 is INT_MAX.
        int64_t span;
    } ranges[] = {
        {0, 1}, {0, 2}, {-3, 7}, {0, 1000}, {0, 1 << 30}, {INT_MIN, 3'000'000'000LL}, {INT_MIN, 4'294'967'295LL}};
    for (const auto& [lo, span] : ranges) {
        SCOPED_TRACE(std::to_string(lo) + " + " + std::to_string(span));
        eng::Random r(2024), twin(2024);
        std::vector<uint64_t> raw;
        size_t next = 0;
        const auto draw = [&] {
            // Also true on the first call, when raw is empty and next is 0, so the first pair is
            // fetched on demand.
            if (next == raw.size()) {
                const uint64_t two = twin.NextU64();
                raw = {two >> 32, two & 0xffffffffULL};
                next = 0;
            }
            return raw[next++];
        };
        // Equals 2^32 mod span without needing 2^32 mod span written out: for a span of 1000 it is
        // 296, for a power of two it is 0 and nothing is rejected. Dropping the draws below it
        // leaves a multiple of span, so each remainder is equally likely.
        const uint64_t threshold = (0x1'0000'0000ULL - static_cast<uint64_t>(span)) % static_cast<uint64_t>(span);
        int rejected = 0;
        for (int i = 0; i < 2000; ++i) {
            uint64_t d = draw();
            // Rejected draws are used up in r as well. One wrong decision in Range would shift its
            // stream against the twin's and make later comparisons fail.
            for (; d < threshold; d = draw()) ++rejected;
            const int64_t expected = lo + static_cast<int64_t>(d % static_cast<uint64_t>(span));
            ASSERT_EQ(r.Range(lo, static_cast<int>(lo + span)), expected) << i;
        }
        if (span == 3'000'000'000LL) {
            // The threshold is 1294967296 out of 2^32, so 2000 accepted draws cost about 860
            // rejected ones; 400 leaves a wide margin for chance.
            EXPECT_GT(rejected, 400);  // about 30 % of the draws
        }
        // Both at the same place of the sequence (an odd count of draws leaves one spare).
        if (next == 2) {
            // With next at 1 the twin would be one 32-bit draw ahead of r, having fetched a pair
            // of which half is unused, and the positions could not be compared.
            EXPECT_EQ(r.position(), twin.position());
        }
    }
}

TEST(Random, FloatRangeIsInclusive) {
    eng::Random r(5);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // The float literals select the float overload, whose upper bound may be returned, unlike
        // that of the integer one.
        const float f = r.Range(-2.5f, 7.0f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 7.0f);
        const float g = r.Range(3.0f, 1.0f);  // reversed bounds stay between them
        ASSERT_GE(g, 1.0f);
        ASSERT_LE(g, 3.0f);
    }
    // The mean of 20000 uniform draws strays by about 0.002, so 0.02 allows for chance but still
    // shows a skewed generator.
    EXPECT_NEAR(sum / 20000, 0.5, 0.02);
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

// ---- BuildSettings ----

TEST(BuildSettings, SecretsAreKnownByTheirNameAsSettingsAndAsVariables) {
    struct Case {
        const char* name;
        bool secret;
    };
    // Both spellings of a name have to be judged alike. The variable form has no dot, and since a
    // key such as SDK_KEY has an underscore of its own, the border between folder and key cannot
    // be read from it.
    const Case cases[] = {
        {"GameMain.KestroApiSecret", true},
        {"GameMain.KestroApiKey", true},
        {"GameMain.AttributionProductKey", true},
        {"GameMain.AttributionAccessKey", true},
        {"AdsHelper.SDK_KEY", true},
        {"ZINDLE_SETTING_GAMEMAIN_KESTROAPISECRET", true},
        {"ZINDLE_SETTING_ADSHELPER_SDK_KEY", true},
        {"Some.UploadToken", true},
        {"GameMain.AppId", false},
        {"GameMain.KestroIdFor105", false},
        {"AdsHelper.BANNER_ID", false},
        {"App.SupportEmail", false},
        {"RatingPanel.URL", false},
        {"ZINDLE_SETTING_APP_SUPPORTEMAIL", false},
        {"Keystone.Name", false},  // "key" in the folder's name only
    };
    for (const Case& c : cases) EXPECT_EQ(eng::BuildSettings::IsSecret(c.name), c.secret) << c.name;
}

TEST(BuildSettings, LaterFilesOverrideAndNumbersKeepTheirText) {
    TempDir dir;
    // Values of several JSON types end up as text. Numbers keep their spelling, so 0.10 does not
    // become 0.1 and 1E2 does not become 100.
    WriteAll(dir / "base.json", R"({"A.Key": "base", "B.Id": 2007, "C.Rate": 0.10, "D.Big": 1E2, "E.Flag": true,
                                    "F.None": null, "G.Keep": "kept"})");
    WriteAll(dir / "over.json", R"({"A.Key": "over", "H.New": "-1"})");
    eng::BuildSettings s;
    std::string err;
    ASSERT_TRUE(s.LoadFile(dir / "base.json", &err)) << err;
    // Loading into the same object merges: A.Key is replaced, H.New is added, and keys that
    // over.json does not mention stay.
    ASSERT_TRUE(s.LoadFile(dir / "over.json", &err)) << err;
    EXPECT_EQ(s.Get("A.Key"), "over");
    EXPECT_EQ(s.Get("B.Id"), "2007");
    EXPECT_EQ(s.Get("C.Rate"), "0.10");
    EXPECT_EQ(s.Get("D.Big"), "1E2");
    EXPECT_EQ(s.Get("E.Flag"), "true");
    EXPECT_TRUE(s.Has("F.None"));
    // A null is a setting that is present with an empty text, so the default is not used; it is
    // for missing names.
    EXPECT_EQ(s.Get("F.None", "x"), "");
    EXPECT_EQ(s.Get("G.Keep"), "kept");
    EXPECT_EQ(s.Get("H.New"), "-1");
    EXPECT_EQ(s.Get("Missing", "dflt"), "dflt");
    EXPECT_FALSE(s.Has("Missing"));
}

TEST(BuildSettings, MalformedOrMissingFilesAreRefusedWhole) {
    TempDir dir;
    // Each text is paired with a part of the expected message. In the last three, "Taken" is valid
    // and stands before the fault, so a loader that stored settings while reading would leave it
    // behind.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "malformed"},
        {"not json", "malformed"},
        {"42", "not an object"},
        {"[1, 2]", "array"},
        {R"({"Taken": "1", "Nested": {"b": 1}})", "\"Nested\" is an object"},
        {R"({"Taken": "1", "List": [1]})", "\"List\" is an array"},
        {R"({"Taken": "1",})", "malformed"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        WriteAll(dir / "bad.json", text);
        eng::BuildSettings s;
        // A setting from before the load shows that a refused file leaves the earlier contents as
        // they were.
        s.Set("Old", "v");
        std::string err;
        EXPECT_FALSE(s.LoadFile(dir / "bad.json", &err));
        EXPECT_NE(err.find(fragment), std::string::npos) << err;
        EXPECT_NE(err.find((dir / "bad.json").string()), std::string::npos) << err;
        EXPECT_FALSE(s.Has("Taken"));
        EXPECT_EQ(s.Get("Old"), "v");
    }
    eng::BuildSettings s;
    std::string err;
    EXPECT_FALSE(s.LoadFile(dir / "absent.json", &err));
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
}

TEST(BuildSettings, EnvironmentOverridesLoadedSettings) {
    // The name is put in upper case, its dot becomes an underscore and the prefix goes in front.
    // Dots and underscores become the same character, so a variable cannot be turned back into a
    // setting's name with certainty.
    EXPECT_EQ(eng::BuildSettings::EnvironmentName("AdsHelper.SDK_KEY"), "ZINDLE_SETTING_ADSHELPER_SDK_KEY");
    eng::BuildSettings s;
    s.Set("AdsHelper.SDK_KEY", "placeholder");
    s.Set("App.SupportEmail", "a@example.com");
    setenv("ZINDLE_SETTING_ADSHELPER_SDK_KEY", "from-env", 1);
    setenv("ZINDLE_SETTING_NO_SUCH_THING", "typo", 1);
    const auto unmatched = s.ApplyEnvironment();
    // The variables belong to the process, so they are removed before the checks and do not reach
    // later tests. The settings already hold the values taken over.
    unsetenv("ZINDLE_SETTING_ADSHELPER_SDK_KEY");
    unsetenv("ZINDLE_SETTING_NO_SUCH_THING");
    EXPECT_EQ(s.Get("AdsHelper.SDK_KEY"), "from-env");
    EXPECT_EQ(s.Get("App.SupportEmail"), "a@example.com");
    EXPECT_EQ(unmatched, std::vector<std::string>{"ZINDLE_SETTING_NO_SUCH_THING"});
    // A variable that matches no loaded setting is reported and creates nothing, so a misspelled
    // name comes to light.
    EXPECT_FALSE(s.Has("NO.SUCH.THING"));
}

namespace {

// A form: an exact text, or a length with the characters allowed.
struct Form {
    const char* exact = nullptr;
    size_t length = 0;
    bool (*allowed)(char) = nullptr;
    // An exact text takes precedence and the other two fields are then ignored. Otherwise the
    // length is compared first, and allowed has to be set unless the length is 0.
    bool Matches(const std::string& v) const {
        if (exact) return v == exact;
        return v.size() == length && std::all_of(v.begin(), v.end(), allowed);
    }
};
bool UpperAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool KeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }
Form Exact(const char* v) { return {v, 0, nullptr}; }
Form Chars(size_t n, bool (*allowed)(char)) { return {nullptr, n, allowed}; }

}  // namespace

TEST(BuildSettings, ShippedPlaceholdersHaveTheDeployedForms) {
    eng::BuildSettings s;
    std::string err;
    ASSERT_TRUE(s.LoadFile(eng::Resources::DefaultRoot() / "settings.json", &err)) << err;
    const std::vector<std::pair<const char*, Form>> forms = {
        {"GameMain.AppId", Exact("399")},
        {"GameMain.AttributionFunId", Exact("2007")},
        {"GameMain.AttributionProductKey", Chars(24, UpperAlnum)},
        {"GameMain.AttributionAccessKey", Chars(32, UpperAlnum)},
        {"GameMain.KestroDataChannel", Exact("391")},
        {"GameMain.KestroIdFor105", Exact("489")},
        {"GameMain.KestroApiKey", Chars(25, UpperAlnum)},
        {"GameMain.KestroApiSecret", Chars(32, UpperAlnum)},
        {"GameMain.RecommenDialog103FunId", Exact("2009")},
        {"GameMain.RecommenDialogInterval1", Exact("1440")},
        {"GameMain.RecommenDialogInterval2", Exact("2880")},
        {"GameMain.ProcessFunctionKey", Exact("FunctionKeyRecommenDialog")},
        {"AdsHelper.SDK_KEY", Chars(86, KeyChar)},
        {"AdsHelper.BANNER_ID", Chars(16, LowerHex)},
        {"AdsHelper.INTERSTITIAL_ID", Chars(16, LowerHex)},
        {"AdsHelper.REWARDVIDEO_ID", Chars(16, LowerHex)},
    };
    for (const auto& [name, form] : forms) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.Has(name));
        EXPECT_TRUE(form.Matches(s.Get(name))) << s.Get(name);
    }
    const std::string mail = s.Get("App.SupportEmail");
    EXPECT_NE(mail.find('@'), std::string::npos) << mail;
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    for (const char* page : {"App.TermsOfUseUrl", "App.PrivacyPolicyUrl", "RatingPanel.URL"})
        EXPECT_EQ(s.Get(page).rfind("https://", 0), 0u) << page << " = " << s.Get(page);
    // The 4 stands for the mail address and the three pages checked above, outside the table. A
    // setting added to the file needs a form in the table, or a check of its own and a higher
    // number here.
    EXPECT_EQ(s.all().size(), forms.size() + 4) << "a setting without a form check";
    // Three distinct ad units: the ad driver tells its requests apart by unit id.
    EXPECT_NE(s.Get("AdsHelper.BANNER_ID"), s.Get("AdsHelper.INTERSTITIAL_ID"));
    EXPECT_NE(s.Get("AdsHelper.INTERSTITIAL_ID"), s.Get("AdsHelper.REWARDVIDEO_ID"));
    EXPECT_NE(s.Get("AdsHelper.BANNER_ID"), s.Get("AdsHelper.REWARDVIDEO_ID"));
}

// ---- Resources ----

TEST(Resources, ExtensionFallbackPrefersExactThenJsonThenText) {
    TempDir dir;
    WriteAll(dir / "JsonFile" / "Reward.json", "[json]");
    WriteAll(dir / "JsonFile" / "Reward.txt", "[txt]");
    WriteAll(dir / "JsonFile" / "Money.txt", "money");
    WriteAll(dir / "JsonFile" / "Plain", "plain");
    std::filesystem::create_directories(dir / "JsonFile" / "Folder");
    const eng::Resources res(dir.path());
    // The fallback adds an extension and does not swap one: "Money.json" finds nothing although
    // Money.txt exists. A leading slash still means the resource root, and a folder or an empty
    // path is no resource.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"JsonFile/Reward", "[json]"},     {"JsonFile/Reward.txt", "[txt]"},  {"JsonFile/Money", "money"},
        {"/JsonFile/Money", "money"},      {"JsonFile/Plain", "plain"},       {"JsonFile/Money.json", std::nullopt},
        {"JsonFile/Absent", std::nullopt}, {"JsonFile/Folder", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(res.LoadText(path), expected);
        // Resolve has to agree with LoadText on what exists, with an empty path as its sign for
        // nothing found.
        EXPECT_EQ(res.Resolve(path).empty(), !expected.has_value());
    }
    EXPECT_EQ(res.Resolve("JsonFile/Money"), dir / "JsonFile" / "Money.txt");
}

TEST(Resources, FindRootOrder) {
    const auto savedCwd = std::filesystem::current_path();
    TempDir dir;
    const auto exeDir = dir / "prefix" / "bin";
    std::filesystem::create_directories(exeDir);
    std::filesystem::create_directories(dir / "cwd");
    std::filesystem::current_path(dir / "cwd");

    // An explicit root is returned as given. The calls below pass null or an empty string, and
    // both mean that none was given.
    EXPECT_EQ(eng::Resources::FindRoot("/some/where", exeDir), std::filesystem::path("/some/where"));
    // Nothing anywhere: the install location is named, for a clear error.
    EXPECT_EQ(eng::Resources::FindRoot(nullptr, exeDir), dir / "prefix" / "share" / "zindle");
    // The folders are created from the weakest candidate to the strongest and stay in place, so
    // each check shows that the new one wins over those made before it. Another order of creation
    // would not prove the precedence.
    std::filesystem::create_directories(dir / "cwd" / "assets");
    EXPECT_EQ(eng::Resources::FindRoot("", exeDir), dir / "cwd" / "assets");
    // The program's own assets win over a folder that happens to be in the working directory.
    std::filesystem::create_directories(dir / "prefix" / "share" / "zindle");
    EXPECT_EQ(eng::Resources::FindRoot(nullptr, exeDir), dir / "prefix" / "share" / "zindle");
    std::filesystem::create_directories(exeDir / "assets");
    EXPECT_EQ(eng::Resources::FindRoot(nullptr, exeDir), exeDir / "assets");

    // The checks above are EXPECT and not ASSERT, which would return early and skip this line,
    // leaving later tests in the temporary folder.
    std::filesystem::current_path(savedCwd);
}

// ---- DebugLog ----

TEST(DebugLog, CountsPrefixesKeepsRecentAndWritesTheFile) {
    TempDir dir;
    double now = 12.5;
    {
        eng::DebugLog log;
        log.OpenFile(dir / "data" / "log.txt");
        log.Info("before any time source");
        // The log keeps the pointer and reads the time through it for each line, so now is
        // declared outside the block and outlives the log.
        log.SetTimeSource(&now);
        testing::internal::CaptureStderr();
        log.Debug("quiet line");
        log.Warning("careful");
        log.Error("broken thing");
        const std::string err = testing::internal::GetCapturedStderr();
        // With echo off, warnings and errors still go to stderr, while the debug line goes to the
        // file and the recent lines. The time is padded to ten characters with three decimals.
        EXPECT_EQ(err, "[    12.500] W careful\n[    12.500] E broken thing\n");
        EXPECT_EQ(log.errorCount(), 1u);
        EXPECT_EQ(log.warningCount(), 1u);
        EXPECT_TRUE(log.Contains("broken"));
        EXPECT_FALSE(log.Contains("absent"));
        EXPECT_EQ(log.recent().front(), "I before any time source");
        EXPECT_EQ(log.recent().back(), "[    12.500] E broken thing");

        log.SetEcho(true);
        testing::internal::CaptureStderr();
        log.Debug("loud");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[    12.500] D loud\n");

        // Changing the variable is enough to change the stamps; the source is not set again.
        now = 20;
        log.SetEcho(false);
        for (int i = 0; i < 300; ++i) log.Debug("line " + std::to_string(i));
        EXPECT_EQ(log.recent().size(), 256u);
        EXPECT_EQ(log.recent().back(), "[    20.000] D line 299");
        // The last 256 of 300 lines are kept, so the oldest left is number 300 - 256 = 44, and
        // everything logged before the loop has dropped out.
        EXPECT_EQ(log.recent().front(), "[    20.000] D line 44");
        EXPECT_FALSE(log.Contains("careful"));
        log.Flush();
    }
    const std::string file = ReadAll(dir / "data" / "log.txt");
    // Position 0 means the file begins with this line, which the recent lines have long lost: the
    // file is not cut to 256 lines.
    EXPECT_EQ(file.find("I before any time source\n"), 0u);
    EXPECT_NE(file.find("[    12.500] D quiet line\n"), std::string::npos);
    EXPECT_NE(file.find("[    20.000] D line 299\n"), std::string::npos);
    // A later run appends.
    {
        eng::DebugLog log;
        log.OpenFile(dir / "data" / "log.txt");
        // This log has no time source, so its line has no stamp. It is not flushed here; the end
        // of the block has to bring it to the file.
        log.Info("second run");
    }
    EXPECT_EQ(ReadAll(dir / "data" / "log.txt").find("I before any time source\n"), 0u);
    EXPECT_NE(ReadAll(dir / "data" / "log.txt").find("I second run\n"), std::string::npos);
}

TEST(DebugLog, UnopenableFileIsAnErrorAndLoggingGoesOn) {
    TempDir dir;
    // A plain file stands where the log's folder would be, so the open fails whatever rights the
    // user has.
    WriteAll(dir / "file", "x");
    eng::DebugLog log;
    // The capture starts before OpenFile, because the failed open is itself reported on stderr.
    testing::internal::CaptureStderr();
    log.OpenFile(dir / "file" / "log.txt");
    log.Error("still logged");
    const std::string err = testing::internal::GetCapturedStderr();
    // One error is the failed open, the other is the line logged after it.
    EXPECT_EQ(log.errorCount(), 2u);
    EXPECT_NE(err.find("cannot open the log file"), std::string::npos) << err;
    EXPECT_NE(err.find("still logged"), std::string::npos) << err;
}
