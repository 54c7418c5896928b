// A recording is another user's file: a replay takes only the simulation's inputs from
// it (options, the game's own settings variables, the start state's files inside the
// replay directory), bounds every file it inflates, and a recording never holds a secret.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/RecordingFormat.h"
#include "platform/core/RecordingReader.h"
#include "platform/core/RecordingWriter.h"
#include "support/TempDir.h"
#include "support/ZindleProcess.h"

namespace fs = std::filesystem;
using namespace eng::recording;
using testsupport::ReadAll;
using testsupport::RunZindleProcess;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// Test values in the shape of the real ones; no deployment's secret.
const std::string kEnvSecret = "ENVSECRETVALUE0000000000000000ZZ";
const std::string kFileSecret = "FILEAPIKEYVALUE0000000ZZ";
const std::string kSecretVar = "ZINDLE_SETTING_GAMEMAIN_KESTROAPISECRET";

int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

std::string Deflate(const std::string& bytes) {
    uLongf n = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    out.resize(n);
    return out;
}

std::string FilePayload(FileRole role, const std::string& path, uint64_t claimed, const std::string& packed) {
    std::string p;
    PutU8(p, static_cast<uint8_t>(role));
    PutBytes(p, path);
    PutVarint(p, claimed);
    p += packed;
    return p;
}

struct Record {
    RecordType type;
    std::string payload;
};

std::vector<Record> RecordsOf(const fs::path& file) {
    eng::RecordingReader reader;
    EXPECT_TRUE(reader.Load(file)) << reader.problem();
    std::vector<Record> out;
    eng::RecordingReader::Record r;
    while (reader.Next(r)) out.push_back({r.type, std::string(r.payload)});
    return out;
}

// A copy of `from` with its start options changed and extra File records right after them.
void Craft(const fs::path& from, const fs::path& to, const std::function<void(nlohmann::json&)>& change,
           const std::vector<std::string>& extraFiles = {}) {
    std::string err;
    auto w = eng::RecordingWriter::Create(to, &err);
    ASSERT_TRUE(w) << err;
    for (const auto& r : RecordsOf(from)) {
        if (r.type != RecordType::Start) {
            w->Append(r.type, r.payload);
            continue;
        }
        auto start = nlohmann::json::parse(r.payload);
        change(start);
        w->Append(RecordType::Start, start.dump());
        for (const auto& f : extraFiles) w->Append(RecordType::File, f);
    }
    w->Flush();
}

// One headless session over a data directory an earlier run filled, recorded with a
// secret in the environment and a settings file holding a secret and a plain value.
class UntrustedRecording : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("zindle-untrusted");
        const std::string data = (*dir_ / "data").string();
        WriteAll(*dir_ / "settings.json",
                 "{\"GameMain.KestroApiKey\": \"" + kFileSecret + "\", \"App.SupportEmail\": \"help@zindle.test\"}");
        auto first = RunZindleProcess({"--headless", "--autoplay", "--seconds", "60", "--seed", "4", "--data-dir", data,
                                       "--clock", "2026-03-01T10:00:00"});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        auto rec = RunZindleProcess(
            {"--headless", "--autoplay", "--seconds", "60", "--seed", "5", "--data-dir", data, "--settings",
             (*dir_ / "settings.json").string(), "--verbose", "--record", file().string()},
            {kSecretVar + "=" + kEnvSecret, "ZINDLE_SETTING_APP_SUPPORTEMAIL=env@zindle.test"});
        ASSERT_EQ(rec.exitCode, 0) << rec.err;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path file() { return *dir_ / "session.zrec"; }
    static fs::path settings() { return *dir_ / "settings.json"; }
    // A replay as the user who made the recording would run it: their own secrets.
    static testsupport::ProcessOutcome Replay(const fs::path& recording, std::vector<std::string> extra = {},
                                              std::vector<std::string> env = {}) {
        std::vector<std::string> args{"--replay", recording.string(), "--headless", "--settings", settings().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        env.push_back(kSecretVar + "=" + kEnvSecret);
        return RunZindleProcess(args, env);
    }
    static TempDir* dir_;
};
TempDir* UntrustedRecording::dir_ = nullptr;

}  // namespace

TEST_F(UntrustedRecording, HoldsNoSecretAndReplaysWithTheUsersOwn) {
    std::string everything;  // every record, its files inflated
    for (const auto& r : RecordsOf(file())) {
        everything += r.payload;
        if (r.type != RecordType::File) continue;
        Cursor c(r.payload);
        uint8_t role = 0;
        std::string_view path;
        uint64_t size = 0;
        ASSERT_TRUE(c.U8(role) && c.Bytes(path) && c.Varint(size));
        std::string bytes;
        ASSERT_TRUE(InflateExactly(c.Rest(), size, [&](std::string_view piece) {
            bytes.append(piece);
            return true;
        }));
        everything += bytes;
        if (path == "--settings") {
            const auto j = nlohmann::json::parse(bytes);
            EXPECT_EQ(j.value("App.SupportEmail", ""), "help@zindle.test");                 // kept
            EXPECT_EQ(j.value("GameMain.KestroApiKey", "").rfind("***(", 0), 0u) << bytes;  // a mask
        }
    }
    EXPECT_EQ(everything.find(kEnvSecret), std::string::npos);
    EXPECT_EQ(everything.find(kFileSecret), std::string::npos);
    EXPECT_NE(everything.find("env@zindle.test"), std::string::npos);  // a plain override is kept

    // The user's own secrets (environment and settings file), another plain override in the
    // user's environment: the recorded one is what counts.
    TempDir replayDir("zindle-untrusted-dir");
    auto r = Replay(file(), {"--replay-dir", (replayDir / "d").string()}, {"ZINDLE_SETTING_APP_SUPPORTEMAIL=x@y.z"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("replay identical"), std::string::npos) << r.out << r.err;
    // Its scratch files lived in the replay directory and went with the replay.
    EXPECT_FALSE(fs::exists(replayDir / "d" / ".zindle-replay"));
    EXPECT_TRUE(fs::exists(replayDir / "d" / "prefs.db"));
}

TEST_F(UntrustedRecording, WritesNothingOutsideItsReplayDirectory) {
    // No system temporary folder at all: a replay given its directory does not need one.
    TempDir replayDir("zindle-untrusted-tmp");
    auto r = Replay(file(), {"--replay-dir", (replayDir / "d").string()},
                    {"TMPDIR=" + (replayDir / "no-such-folder").string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(replayDir / "no-such-folder"));
}

TEST_F(UntrustedRecording, OptionsThatAreNotTheSimulationsAreRefused) {
    TempDir tmp("zindle-untrusted-args");
    const std::string victim = (tmp / "victim.txt").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--record", victim},
        {"--record=" + victim},
        {"--screenshot", victim},
        {"--data-dir", (tmp / "elsewhere").string()},
        {"--replay-dir", (tmp / "elsewhere").string()},
        {"--replay", victim},
        {"--settings", victim},
        {"economy", "--help"},
        {"prefs"},
        {"--seed"},  // an option left without its value
        {"--seed", "--record", victim},
        {"--headless=1"},
        {"--verbose", "--record", victim},  // an option older builds recorded does not hide one
    };
    for (const auto& extra : cases) {
        SCOPED_TRACE(extra.front());
        Craft(file(), tmp / "crafted.zrec", [&](nlohmann::json& start) {
            for (const auto& a : extra) start["args"].push_back(a);
        });
        auto r = Replay(tmp / "crafted.zrec");
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("cannot be replayed"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(victim));
        EXPECT_FALSE(fs::exists(tmp / "elsewhere"));
    }
    // What older builds recorded and names no path is left out, not refused.
    Craft(file(), tmp / "older.zrec", [](nlohmann::json& start) {
        for (const char* a : {"--verbose", "--screenshot-after", "3"}) start["args"].push_back(a);
    });
    auto older = Replay(tmp / "older.zrec");
    EXPECT_EQ(older.exitCode, 0) << older.out << older.err;
    EXPECT_NE(older.out.find("replay identical"), std::string::npos) << older.out;
}

TEST_F(UntrustedRecording, OnlyTheGamesSettingsVariablesAreTakenFromIt) {
    TempDir tmp("zindle-untrusted-env");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ZINDLE_LIBJVM", (tmp / "evil.so").string()},
        {"JAVA_TOOL_OPTIONS", "-agentpath:" + (tmp / "evil.so").string()},
        {"ZINDLE_ASSETS", tmp.path().string()},
        {"LD_PRELOAD", (tmp / "evil.so").string()},
        {"ZINDLE_SETTING_lower", "x"},
        {"ZINDLE_SETTING_", "x"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        Craft(file(), tmp / "crafted.zrec",
              [&, n = name, v = value](nlohmann::json& start) { start["environment"][n] = v; });
        auto r = Replay(tmp / "crafted.zrec");
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("its environment holds " + name), std::string::npos) << r.err;
    }
    // A secret in clear (an older recording): never applied, the user's own is used.
    Craft(file(), tmp / "clear.zrec", [&](nlohmann::json& start) { start["environment"][kSecretVar] = "OTHER"; });
    auto r = Replay(tmp / "clear.zrec");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST_F(UntrustedRecording, StartFilesOutsideTheDirectoryBombsAndFalseSizesAreRefused) {
    TempDir tmp("zindle-untrusted-files");
    const std::string small = Deflate("{}");
    const std::string eightMiB = Deflate(std::string(8u << 20, '\0'));
    struct Case {
        const char* name;
        std::string record;
        const char* says;
    };
    const Case cases[] = {
        {"a step out", FilePayload(FileRole::DataDir, "../outside.txt", 2, small), "outside the replay directory"},
        {"a step out further in", FilePayload(FileRole::DataDir, "a/../../outside.txt", 2, small),
         "outside the replay directory"},
        {"an absolute path", FilePayload(FileRole::DataDir, (tmp / "outside.txt").string(), 2, small),
         "outside the replay directory"},
        {"the replay's scratch folder", FilePayload(FileRole::DataDir, ".zindle-replay/option0", 2, small),
         "outside the replay directory"},
        {"a control character", FilePayload(FileRole::DataDir, std::string("a\nb"), 2, small),
         "outside the replay directory"},
        {"an option file of another option", FilePayload(FileRole::Option, "--record", 2, small),
         "outside the replay directory"},
        {"a file claiming 1 GiB", FilePayload(FileRole::DataDir, "big.bin", 1ull << 30, eightMiB), "claims 1073741824"},
        {"an option file claiming 64 MiB", FilePayload(FileRole::Option, "--ads", 64u << 20, eightMiB), "claims"},
        {"8 MiB inflated from a file claiming 1000 bytes", FilePayload(FileRole::DataDir, "bomb.bin", 1000, eightMiB),
         "not readable"},
        {"fewer bytes than claimed", FilePayload(FileRole::DataDir, "short.bin", 100, small), "not readable"},
        {"bytes that are not deflated", FilePayload(FileRole::DataDir, "junk.bin", 4, "junk"), "not readable"},
    };
    // Files each within the limit, together over it: refused before the first is written.
    std::vector<std::string> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(FilePayload(FileRole::DataDir, "part" + std::to_string(i), 60u << 20, eightMiB));
    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
    for (const Case& c : cases) runs.push_back({c.name, {c.record}});
    runs.push_back({"six files of 60 MiB", six});
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& [name, records] = runs[i];
        const char* says = i < std::size(cases) ? cases[i].says : "start state claims more than";
        SCOPED_TRACE(name);
        Craft(
            file(), tmp / "crafted.zrec", [](nlohmann::json&) {}, records);
        const fs::path dir = tmp / "replay" / "d";
        auto r = Replay(tmp / "crafted.zrec", {"--replay-dir", dir.string()});
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(tmp / "outside.txt"));
        EXPECT_FALSE(fs::exists(tmp / "replay" / "outside.txt"));
        // Nothing of the refused file stays, and nothing near its claim was written.
        uint64_t bytes = 0;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file()) bytes += e.file_size();
        EXPECT_LT(bytes, 4u << 20);
        fs::remove_all(tmp / "replay");
    }
}
