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

}  // namespace
