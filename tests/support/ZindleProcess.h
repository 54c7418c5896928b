#pragma once
// Runs the built zindle program as a process, with extra environment entries in front,
// and keeps its exit code, stdout and stderr apart.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

struct ProcessOutcome {
    int exitCode = -1;  // -1: killed by a signal
    std::string out, err;
};

// `env` entries are "NAME=value", or "-NAME" to unset one. A run that has not ended after
// two minutes (a hang, not a slow machine) is stopped: exit code 124.
inline ProcessOutcome RunZindleProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    TempDir tmp("zindle-run");
    std::string cmd = "timeout 120 env";
    for (const auto& e : env) cmd += e.rfind('-', 0) == 0 ? " -u '" + e.substr(1) + "'" : " '" + e + "'";
    cmd += " '" + std::string(ZINDLE_TEST_BINARY_DIR) + "/zindle'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + (tmp / "out").string() + "' 2>'" + (tmp / "err").string() + "' </dev/null";
    ProcessOutcome r;
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(tmp / "out");
    r.err = ReadAll(tmp / "err");
    return r;
}

}  // namespace testsupport
