/*
 * Builds a shell command for the game binary, waits for it to end and turns its last output line
 * into JSON. The readers then work on the files the finished run left in its data directory:
 * JSON-lines call logs and the prefs.db store. JavaCalls filters the parsed log to method calls,
 * and Stats103 narrows that result to one statistics operation.
 */
#pragma once
// Runs the built zindle program headless on a data directory and reads back what it left.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/KeyValueStore.h"
#include "support/TempDir.h"

namespace e2e {

inline std::string Binary() { return std::string(ZINDLE_TEST_BINARY_DIR) + "/zindle"; }

// A fresh data directory per run, removed afterwards.
class DataDir : public testsupport::TempDir {
public:
    DataDir() : TempDir("zindle-e2e") {}
};

struct Result {
    // Stays -1 when the process could not be started or ended by a signal.
    int exitCode = -1;
    // Null when nothing was printed, a discarded value when the last line is not JSON.
    nlohmann::json summary;
};

// argv without the program name; stdout's last line is the summary.
inline Result RunZindle(const std::vector<std::string>& args) {
    std::string cmd = Binary();
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const size_t end = out.find_last_not_of('\n');
    // Trailing newlines are skipped first: for "a\n{}\n", end is 4 and start is 1, so "{}" is
    // parsed.
    if (end != std::string::npos) {
        const size_t start = out.rfind('\n', end);
        r.summary = nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
    }
    return r;
}

inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        // A line cut short by a killed run does not parse and is dropped.
        if (!j.is_discarded()) lines.push_back(std::move(j));
    }
    return lines;
}

inline std::vector<nlohmann::json> JavaCalls(const std::filesystem::path& dir) {
    std::vector<nlohmann::json> calls;
    // Keeping only entries with a method lets callers index "method" on const objects, where a
    // missing key is not allowed.
    for (auto& j : ReadJsonLines(dir / "java-calls.jsonl"))
        if (j.contains("method")) calls.push_back(std::move(j));
    return calls;
}

// Returns each matching call's whole argument array, so index 1 is the operation itself and its
// fields start at 2.
inline std::vector<nlohmann::json> Stats103(const std::vector<nlohmann::json>& calls, const std::string& op) {
    std::vector<nlohmann::json> out;
    for (const auto& c : calls)
        if (c["method"] == "upload103Statistics" && c["args"][1] == op) out.push_back(c["args"]);
    return out;
}

inline std::unique_ptr<eng::KeyValueStore> OpenStore(const std::filesystem::path& dir) {
    std::string err;
    auto s = eng::KeyValueStore::Open(dir / "prefs.db", &err);
    // Records a failure but still returns null, so callers assert on the pointer before using it.
    EXPECT_TRUE(s) << err;
    return s;
}

}  // namespace e2e
