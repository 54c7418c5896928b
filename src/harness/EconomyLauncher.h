#pragma once
// `zindle economy ...`: the cohort simulator and its report are a Python tool installed
// beside the assets; this finds it and replaces the process with it.
#include <filesystem>
#include <string>
#include <vector>

namespace EconomyLauncher {

// The tool's directory: $ZINDLE_ECONOMY_DIR, else economy/ beside the program (a build
// tree), else ../share/zindle/economy (an install), else economy/ under the assets.
// Empty when none holds the driver script.
std::filesystem::path FindToolDir(const std::filesystem::path& exeDir, const std::filesystem::path& assetsRoot);

// The interpreter's argument list: the driver, the running game and its assets, then
// the user's arguments unchanged.
std::vector<std::string> BuildArgs(const std::filesystem::path& toolDir, const std::filesystem::path& exe,
                                   const std::filesystem::path& assetsRoot, const std::vector<std::string>& userArgs);

// Execs the interpreter ($ZINDLE_PYTHON, else /usr/bin/python3, whose Debian packages
// the tool uses). Returns only on failure, with an exit code, having said why on stderr.
int Exec(const std::vector<std::string>& userArgs);

}  // namespace EconomyLauncher
