// Bad files given to the real program: a broken install, crafted nesting, option values
// out of range or unknown, paths out of the data directory, a settings file that holds a
// secret. Each is refused with one sentence and its exit code, and never crashes.
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Run.h"

namespace {

namespace fs = std::filesystem;

// The captured streams are read from files after the program has ended, so both strings are
// complete. The exit code stays at -1 unless the wait status reports a normal exit.
struct Output {
    int exitCode = -1;  // -1: killed by a signal (a crash)
    std::string out, err;
};

// Reads byte for byte, which lets the tests compare databases before and after a run. A file that
// cannot be opened gives an empty string, so an empty result does not tell a missing file from an
// empty one.
std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncation matters when a shipped file is replaced by a shorter text: no tail of the old one
// remains. The folder must already exist, since a stream creates only the file. The stream closes
// on return, so the bytes are in place before the program starts.
void WriteAll(const fs::path& f, const std::string& text) {
    std::ofstream out(f, std::ios::binary | std::ios::trunc);
    out << text;
}

// Runs the program with extra environment assignments; stdout and stderr kept apart.
Output RunProgram(const fs::path& scratch, const std::vector<std::string>& args, const std::string& env = "") {
    // An assignment in front of the command holds for that command alone, so one case cannot
    // change the environment of the next. With an empty env the program simply inherits the test's
    // own variables.
    std::string cmd = env + " " + e2e::Binary();
    // Single quotes make the shell pass blanks and other special characters through unchanged. An
    // argument must therefore not contain a single quote itself.
    for (const auto& a : args) cmd += " '" + a + "'";
    // Callers pass a folder above the data directory as scratch, so these two files never mix with
    // the files a test inspects there. The next run with the same scratch overwrites them, while
    // an earlier Output keeps its own copies.
    const auto outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    cmd += " >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    Output o;
    // system() returns a wait status, not the exit code: with the usual encoding an exit code of 3
    // arrives as 768. Comparing the raw value with 3 would fail.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadAll(outFile);
    o.err = ReadAll(errFile);
    return o;
}

// Deep(2) gives "[[]]". The brackets always balance, so depth is the only thing wrong with the
// text; Deep(100000) is 200000 characters long, far past the 64 levels the sentences mention.
std::string Deep(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A copy of the shipped assets to break one file of.
class AssetsCopy : public testsupport::TempDir {
public:
    // ZINDLE_ASSETS must be set in the environment of the test itself. The files are copied rather
    // than linked, so breaking one here leaves the shipped file as it was.
    AssetsCopy() : TempDir("zindle-assets") {
        fs::copy(std::getenv("ZINDLE_ASSETS"), path(), fs::copy_options::recursive);
    }
    // The result has to be handed to RunProgram as its env argument; otherwise the program would
    // start on the inherited assets and never see the broken file.
    std::string env() const { return "ZINDLE_ASSETS='" + path().string() + "'"; }
};

// A short run at a fixed clock, so the outcome does not hang on the day the tests are run. The
// extra arguments go after the common ones.
std::vector<std::string> Headless(const fs::path& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--autoplay",  "--seconds", "20",
                                     "--data-dir", data.string(), "--clock",   "2026-03-01T10:00:00"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Counts line ends, not pieces of text: "a\nb" gives 1 and "a" gives 0. Expecting exactly 1
// therefore also demands that the sentence ends with a newline.
int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(BadInputTest, EachBrokenAssetStopsStartUpWithOneSentenceNamingIt) {
    struct Case {
        const char* file;      // under assets/
        std::string contents;  // empty: the file is removed
        const char* fragment;  // of the sentence
    };
    // Values such as 1.9e31 and 1e39 are well-formed JSON and fit a double, but the first is
    // beyond any 64-bit integer and the second is beyond the largest float as well. These files
    // get through the parser and have to be refused for the value alone.
    const Case cases[] = {
        {"levels/levels.json", "{\"levels\": [", "levels/levels.json: line 1, column "},
        {"levels/levels.json", "", "levels/levels.json is missing"},
        {"levels/levels.json", "{\"levels\": " + Deep(100000) + "}", "values nest deeper than 64 levels"},
        {"levels/ring_templates.json", R"({"templates": [{"elementsAmount": 0}]})",
         "ring_templates.json: ring template 0"},
        {"levels/ring_templates.json", R"({"templates": [{"elementsAmount": 8, "thickness": 1.9e31}]})",
         "\"thickness\" must be a number from 0 to 100"},
        {"levels/color_presets.json", "{\"presets\": 3}",
         "color_presets.json: needs an object with an array \"presets\""},
        {"levels/project_data.json", R"({"platformsRotationSpeed": 1e39})",
         "project_data.json: \"platformsRotationSpeed\" must be a number from -3600 to 3600"},
        {"levels/project_data.json", "[1]", "project_data.json: must be a JSON object"},
        {"settings.json", "{\"App.SupportEmail\": \"a\",}", "settings.json\" is malformed: line 1"},
        {"settings.json", "", "settings.json cannot be read"},
        {"settings.json", "{\"A\": " + Deep(100000) + "}", "values nest deeper than 64 levels"},
        {"JsonFile/Reward.json", "[{\"note\": " + Deep(100000) + "}]", "values nest deeper than 64 levels"},
        {"JsonFile/Money.json", "[{\"key\": \"USD\", \"flag\": \"$\", \"ratio\": 1}", "Money.json: line 1"},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters because the nested contents would put 200000 brackets into each
        // failure message.
        SCOPED_TRACE(std::string(c.file) + " <- " + c.contents.substr(0, 60));
        // Both directories are new for each case, so a file broken or written by one case cannot
        // decide the result of another.
        AssetsCopy assets;
        e2e::DataDir data;
        if (c.contents.empty())
            fs::remove(assets.path() / c.file);
        else
            WriteAll(assets.path() / c.file, c.contents);
        const auto r = RunProgram(data.path(), Headless(data.path() / "d"), assets.env());
        EXPECT_EQ(r.exitCode, 3) << r.err;
        // The program's own sentence (the log echoes its error lines before it).
        const auto at = r.err.rfind("zindle: ");
        // This has to be an ASSERT: substr below throws when it is given npos as its start.
        ASSERT_NE(at, std::string::npos) << r.err;
        // The search starts at the program's own sentence, so a log line above it that holds the
        // same words does not satisfy the check.
        EXPECT_NE(r.err.find(c.fragment, at), std::string::npos) << r.err;
        // Counted from the sentence to the end of stderr, so nothing may follow it either.
        EXPECT_EQ(Lines(r.err.substr(at)), 1) << r.err;
        EXPECT_EQ(r.out, "");  // no summary: nothing was played
    }
}

TEST(BadInputTest, OptionFilesOutOfRangeUnknownOrTooDeepAreRefusedWithExitTwo) {
    struct Case {
        const char* option;  // --javaside or --ads, or "data" for javaside.json in the data directory
        std::string contents;
        const char* fragment;
    };
    // The unknown fields differ from real ones by a single letter or only by case, as
    // "remoteconfig" does from "remoteConfig". Names have to match exactly, and a misspelt one is
    // refused instead of being passed over. For "dollarRate" the bound itself is excluded, which
    // is why 0 is a case.
    const Case cases[] = {
        {"--javaside", R"({"cash": {"failureRate": 3}})",
         "\"cash.failureRate\" is out of range; it must be a number from 0 to 1"},
        {"--javaside", R"({"cash": {"dollarRate": 0}})",
         "\"cash.dollarRate\" is out of range; it must be a number above 0"},
        {"--javaside", R"({"cash": {"localCurrency": -2}})", "\"cash.localCurrency\" is out of range"},
        {"--javaside", R"({"cash": {"scale": 0}})", "\"cash.scale\" is out of range"},
        {"--javaside", R"({"screenWidth": 0})",
         "\"screenWidth\" is out of range; it must be a whole number from 1 to 32768"},
        {"--javaside", R"({"screenHeight": 1.9e31})", "\"screenHeight\" must be a whole number from 1 to 32768"},
        {"--javaside", R"({"cash": {"startCoins": 1e20}})", "\"cash.startCoins\" must be a whole number"},
        {"--javaside", R"({"cash": {"failureRat": 0.5}})", "unknown field \"cash.failureRat\""},
        {"--javaside", R"({"remoteconfig": {}})", "unknown field \"remoteconfig\""},
        {"--javaside", R"({"remoteConfig": {"values": )" + Deep(100000) + "}}", "values nest deeper than 64 levels"},
        {"data", R"({"cash": {"latency": 0.1}, "chanel": "7"})", "unknown field \"chanel\""},
        {"data", "{\"a\": " + Deep(100000) + "}", "values nest deeper than 64 levels"},
        {"--ads", R"({"fillRate": 1.5})", "\"fillRate\" is out of range"},
        {"--ads", R"({"rewardAmount": 1e39})", "\"rewardAmount\" must be a whole number"},
        {"--ads", "{\"seed\": " + Deep(100000) + "}", "values nest deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.contents.substr(0, 60));
        e2e::DataDir data;
        const auto dataDir = data.path() / "d";
        // The "data" cases write into this directory before the program has run, so the test has
        // to create it.
        fs::create_directories(dataDir);
        std::vector<std::string> extra;
        // "data" is not an option of the program. The file is put where the program looks without
        // being told, and no argument is added; the other cases name a file outside the data
        // directory.
        if (std::string(c.option) == "data") {
            WriteAll(dataDir / "javaside.json", c.contents);
        } else {
            WriteAll(data.path() / "options.json", c.contents);
            extra = {c.option, (data.path() / "options.json").string()};
        }
        const auto r = RunProgram(data.path(), Headless(dataDir, extra));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        // Counted over the whole of stderr, unlike the asset cases, so even a log line echoed
        // ahead of the sentence fails here.
        EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
}

TEST(BadInputTest, TheCashStateFileIsANameInTheDataDirectory) {
    // Each name leaves the top level of the data directory in its own way: up and out, by an
    // absolute path, into a subfolder, and by naming a directory instead of a file.
    for (const std::string name : {"../outside.json", "/tmp/zindle-e2e-absolute.json", "sub/state.json", ".."}) {
        SCOPED_TRACE(name);
        e2e::DataDir data;
        const auto dataDir = data.path() / "d";
        fs::create_directories(dataDir);
        // The name goes into the JSON text without escaping, which works as long as no name in the
        // list holds a quote or a backslash.
        WriteAll(data.path() / "js.json", R"({"cash": {"stateFile": ")" + name + R"("}})");
        const auto r = RunProgram(data.path(), Headless(dataDir, {"--javaside", (data.path() / "js.json").string()}));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("\"cash.stateFile\" must be the name of a file in the data directory"), std::string::npos)
            << r.err;
        // The data directory is the folder "d", so "../outside.json" taken from there would land
        // exactly at this path.
        EXPECT_FALSE(fs::exists(data.path() / "outside.json"));
        EXPECT_FALSE(fs::exists("/tmp/zindle-e2e-absolute.json"));
        EXPECT_FALSE(fs::exists(dataDir / "java-calls.jsonl"));  // refused before anything was played
    }
}

TEST(BadInputTest, AMalformedSettingsFileNeverShowsItsSecret) {
    const std::string secret = "S3cr3tK3yThatMustNeverLeak0042";
    // A bad escape inside the secret, a missing closing quote, and a secret next to a fault.
    const std::string files[] = {
        R"({"GameMain.KestroApiSecret": ")" + secret + R"(\q"})",
        R"({"GameMain.KestroApiSecret": ")" + secret + "\n}",
        R"({"GameMain.KestroApiSecret": ")" + secret + R"(" "GameMain.AppId": "1"})",
    };
    for (const auto& text : files) {
        SCOPED_TRACE(text);
        // Covers both ways a settings file reaches the program: as the shipped asset and through
        // --settings. Either one must end with exit code 3, not the 2 that a bad option file
        // gives.
        for (const bool shipped : {false, true}) {
            AssetsCopy assets;
            e2e::DataDir data;
            const auto dataDir = data.path() / "d";
            std::vector<std::string> extra;
            if (shipped) {
                WriteAll(assets.path() / "settings.json", text);
            } else {
                WriteAll(data.path() / "mine.json", text);
                extra = {"--settings", (data.path() / "mine.json").string()};
            }
            const auto r = RunProgram(data.path(), Headless(dataDir, extra), assets.env());
            EXPECT_EQ(r.exitCode, 3) << r.err;
            EXPECT_NE(r.err.find("is malformed: line "), std::string::npos) << r.err;
            // Not the secret, nor any 6-character piece of it.
            for (size_t i = 0; i + 6 <= secret.size(); ++i) {
                // Overlapping pieces catch a partial leak, such as a parser quoting the text
                // around the fault. The secret has 30 characters, so i runs from 0 to 24 and gives
                // 25 pieces; any six or more of its characters in a row contain at least one of
                // them.
                const std::string piece = secret.substr(i, 6);
                EXPECT_EQ(r.out.find(piece), std::string::npos) << r.out;
                EXPECT_EQ(r.err.find(piece), std::string::npos) << r.err;
                // The test does not create this directory, and the program may stop before it
                // does. The iterator below would throw on a missing directory.
                if (!fs::exists(dataDir)) continue;
                for (const auto& f : fs::recursive_directory_iterator(dataDir)) {
                    if (f.is_regular_file()) {
                        EXPECT_EQ(ReadAll(f.path()).find(piece), std::string::npos) << f.path();
                    }
                }
            }
        }
    }
}

TEST(BadInputTest, CallLogsRotateAtTheirLimitKeepingOnePreviousFile) {
    e2e::DataDir data;
    const auto dataDir = data.path() / "d";
    // Small enough for both logs to outgrow two files: 18 kB of ad calls is more than twice 8000
    // bytes. Only for that reason does the absence of a ".2" file below prove that older lines are
    // dropped.
    const uint64_t limit = 8000;
    const auto r = RunProgram(data.path(),
                              {"--headless", "--autoplay", "--seconds", "900", "--data-dir", dataDir.string(),
                               "--clock", "2026-03-01T10:00:00"},
                              "ZINDLE_CALL_LOG_BYTES=" + std::to_string(limit));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The run writes about 100 kB of Java calls and 18 kB of ad calls: both rotate.
    for (const std::string name : {"java-calls.jsonl", "ads-calls.jsonl"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dataDir / name));
        ASSERT_TRUE(fs::exists(dataDir / (name + ".1")));
        EXPECT_FALSE(fs::exists(dataDir / (name + ".2")));
        EXPECT_LE(fs::file_size(dataDir / name), limit);
        EXPECT_LE(fs::file_size(dataDir / (name + ".1")), limit);
        // The previous file must hold more than 4000 bytes, which shows that rotation waits until
        // the log is nearly full. A log that rotated after every few lines would fail here.
        EXPECT_GT(fs::file_size(dataDir / (name + ".1")), limit / 2);
        // Every line of both files is whole JSON: rotation never splits a line.
        const auto text = ReadAll(dataDir / (name + ".1")) + ReadAll(dataDir / name);
        // The older file comes first. If it did not end with a newline, its last line would run
        // into the first line of the newer file and fail to parse. An empty line fails as well,
        // since it is not a JSON value.
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
}

// Links planted in the data directory under the names the program writes are never
// followed: the files they point at, outside the directory, keep their bytes.
TEST(BadInputTest, LinksPlantedInTheDataDirectoryAreNotFollowed) {
    e2e::DataDir data;
    // Lies beside the data directory, not in it, so any change to a target means that a write went
    // through a link.
    const auto outside = data.path() / "outside";
    fs::create_directories(outside);
    const std::vector<std::string> names = {"log.txt",          "kestro-cash.db",  "kestro-cash.json.tmp",
                                            "java-calls.jsonl", "ads-calls.jsonl", "outbox-email.txt"};
    const auto plant = [&](const fs::path& dir, const std::string& name) {
        const auto target = outside / (name + ".target");
        // The unnamed stream is closed at the end of the statement, so the target holds its bytes
        // before the link to it exists.
        std::ofstream(target, std::ios::binary) << "precious " << name;
        fs::create_symlink(target, dir / name);
        return target;
    };
    const auto dir = data.path() / "d";
    fs::create_directories(dir);
    for (const auto& name : names) plant(dir, name);
    const auto r = RunProgram(data.path(), {"--headless", "--autoplay", "--seconds", "120", "--data-dir", dir.string(),
                                            "--clock", "2026-03-01T10:00:00"});
    // A link under one of these names must not stop the game either: the run has to finish
    // normally.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Reads the target by its own path rather than through the link, so the check holds
        // whatever the program did with the link itself.
        EXPECT_EQ(ReadAll(outside / (name + ".target")), "precious " + name);
    }
    // The store itself behind a link: start-up stops with one sentence and the target is untouched.
    const auto dir2 = data.path() / "d2";
    fs::create_directories(dir2);
    const auto target = plant(dir2, "prefs.db");
    const auto r2 =
        RunProgram(data.path(), {"--headless", "--autoplay", "--seconds", "5", "--data-dir", dir2.string()});
    EXPECT_EQ(r2.exitCode, 3) << r2.err;
    EXPECT_NE(r2.err.find("prefs.db"), std::string::npos) << r2.err;
    EXPECT_EQ(ReadAll(target), "precious prefs.db");
}

}  // namespace

namespace {

// A healthy store from a short run, for the cases that must leave it as it was.
void PlayOnce(const fs::path& scratch, const fs::path& dataDir) {
    fs::create_directories(dataDir);
    // The ASSERT macros return from the enclosing function without a value, which is why this
    // helper has to be void.
    ASSERT_EQ(RunProgram(scratch, Headless(dataDir)).exitCode, 0);
    ASSERT_TRUE(fs::exists(dataDir / "prefs.db"));
}

}  // namespace

TEST(BadInputTest, NoOptionFileMayPutAnythingOnTheGamesOwnFiles) {
    struct Case {
        const char* option;  // --javaside, or "data" for javaside.json in the data directory
        const char* contents;
        const char* fragment;
    };
    // The bare names are the subtle cases. "prefs" is no game file, yet the books would end up in
    // prefs.db; in the same way "javaside" leads to javaside.json, and "mine" to the mine.json
    // that remoteConfig.file already names. The kestro-cash.db case sets no stateFile, so the
    // default name of the books has to be checked too.
    const Case cases[] = {
        {"--javaside", R"({"cash": {"stateFile": "prefs"}})",
         "\"cash.stateFile\" would keep the cash service's books in prefs.db, one of the game's own files"},
        {"--javaside", R"({"cash": {"stateFile": "prefs.db"}})", "game's own files (prefs.db)"},
        {"--javaside", R"({"cash": {"stateFile": "prefs.db-wal"}})", "game's own files (prefs.db-wal)"},
        {"--javaside", R"({"cash": {"stateFile": "javaside"}})", "books in javaside.json"},
        {"--javaside", R"({"cash": {"stateFile": "log.txt"}})",
         "\"cash.stateFile\" must not name one of the game's own files (log.txt)"},
        {"--javaside", R"({"cash": {"stateFile": "java-calls.jsonl"}})", "game's own files (java-calls.jsonl)"},
        {"--javaside", R"({"cash": {"stateFile": "ads-calls.jsonl.1"}})", "game's own files (ads-calls.jsonl.1)"},
        {"--javaside", R"({"remoteConfig": {"file": "prefs.db"}})",
         "\"remoteConfig.file\" must not name one of the game's own files (prefs.db)"},
        {"--javaside", R"({"remoteConfig": {"file": "kestro-cash.db"}})",
         "\"remoteConfig.file\" names the cash service's books (kestro-cash.db)"},
        {"--javaside", R"({"remoteConfig": {"file": "mine.json"}, "cash": {"stateFile": "mine"}})",
         "names the cash service's books (mine.json)"},
        {"data", R"({"cash": {"stateFile": "prefs"}})", "books in prefs.db"},
    };
    e2e::DataDir scratch;
    const auto played = scratch.path() / "played";
    // Played once and copied for each case, which gives all of them the same starting bytes to
    // compare with.
    PlayOnce(scratch.path(), played);
    const std::string store = ReadAll(played / "prefs.db");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.contents);
        e2e::DataDir data;
        const auto dataDir = data.path() / "d";
        // The copy creates dataDir itself, so unlike in the other tests no create_directories call
        // comes first.
        fs::copy(played, dataDir, fs::copy_options::recursive);
        std::vector<std::string> extra;
        if (std::string(c.option) == "data") {
            WriteAll(dataDir / "javaside.json", c.contents);
        } else {
            WriteAll(data.path() / "options.json", c.contents);
            extra = {c.option, (data.path() / "options.json").string()};
        }
        const auto r = RunProgram(data.path(), Headless(dataDir, extra));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_EQ(ReadAll(dataDir / "prefs.db"), store) << "the player's store is untouched";
        // A ".damaged-" name would mean that the cash service had taken a game file for broken
        // books of its own and moved it aside.
        for (const auto& f : fs::directory_iterator(dataDir))
            EXPECT_EQ(f.path().filename().string().find(".damaged-"), std::string::npos) << f.path();
    }
}

TEST(BadInputTest, TheStoreRefusesADatabaseThatIsNotItsOwnAndSetAsideRefusesAReadableStore) {
    e2e::DataDir data;
    // Another program's database under the store's name: exit 3, not a byte changed.
    const auto foreignDir = data.path() / "foreign";
    fs::create_directories(foreignDir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((foreignDir / "prefs.db").c_str(), &db), SQLITE_OK);
    // A sound SQLite database with a foreign table: the refusal has to come from what the file
    // holds, not from a failure to read it.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE notes (n TEXT); INSERT INTO notes VALUES ('mine')", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the bytes are read, so the reference copy is complete and no handle of the
    // test is open while the program runs.
    sqlite3_close(db);
    const std::string foreign = ReadAll(foreignDir / "prefs.db");
    const auto r = RunProgram(data.path(), Headless(foreignDir));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("is not this game's store"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(foreignDir / "prefs.db"), foreign);
    // A write-ahead log beside the file would show that the program had begun to work on the
    // database before refusing it.
    EXPECT_FALSE(fs::exists(foreignDir / "prefs.db-wal"));
    EXPECT_FALSE(fs::exists(foreignDir / "java-calls.jsonl")) << "nothing was played";

    // A readable store is never set aside; a store that cannot be used is.
    const auto played = data.path() / "played";
    PlayOnce(data.path(), played);
    const std::string store = ReadAll(played / "prefs.db");
    const auto refused = RunProgram(data.path(), {"set-aside-store", "--data-dir", played.string()});
    // Any code but 0 will do here; the sentence checked next tells this refusal from other
    // failures.
    EXPECT_NE(refused.exitCode, 0) << refused.out;
    EXPECT_NE(refused.err.find("can be read; nothing was moved"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadAll(played / "prefs.db"), store);
    for (const auto& f : fs::directory_iterator(played))
        EXPECT_EQ(f.path().filename().string().find(".corrupt-"), std::string::npos) << f.path();
    // Uses the foreign database that start-up refused above. It has to come after the byte
    // comparison, because this command moves the file away.
    const auto moved = RunProgram(data.path(), {"set-aside-store", "--data-dir", foreignDir.string()});
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_FALSE(fs::exists(foreignDir / "prefs.db"));
}
