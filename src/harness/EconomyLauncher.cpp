/*
 * Hands the process over to the Python simulator. Exec finds the running program, lets FindToolDir
 * pick the folder that holds the driver script, has BuildArgs lay out the command and then calls
 * execv. On success the interpreter takes over this process, so control comes back only after a
 * failure.
 */
#include "harness/EconomyLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/store/Resources.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDriver = "zindle_economy.py";

}  // namespace

namespace EconomyLauncher {

// List order is priority, and a candidate without the driver is passed over silently, even the one
// from the environment. For exeDir /opt/bin the middle two are /opt/bin/economy and
// /opt/share/zindle/economy.
fs::path FindToolDir(const fs::path& exeDir, const fs::path& assetsRoot) {
    std::vector<fs::path> candidates;
    if (const char* env = std::getenv("ZINDLE_ECONOMY_DIR"); env && *env) candidates.emplace_back(env);
    if (!exeDir.empty()) {
        candidates.push_back(exeDir / "economy");
        candidates.push_back((exeDir / ".." / "share" / "zindle" / "economy").lexically_normal());
    }
    if (!assetsRoot.empty()) candidates.push_back(assetsRoot / "economy");
    std::error_code ec;
    for (const auto& dir : candidates)
        if (fs::is_regular_file(dir / kDriver, ec)) return dir;
    return {};
}

std::vector<std::string> BuildArgs(const fs::path& toolDir, const fs::path& exe, const fs::path& assetsRoot,
                                   const std::vector<std::string>& userArgs) {
    std::vector<std::string> args{(toolDir / kDriver).string(), "--zindle", exe.string()};
    if (!assetsRoot.empty()) {
        args.emplace_back("--assets");
        args.push_back(assetsRoot.string());
    }
    args.insert(args.end(), userArgs.begin(), userArgs.end());
    return args;
}

int Exec(const std::vector<std::string>& userArgs) {
    std::error_code ec;
    // The link's target is the real executable, so the search beside it also works when the
    // program was started through a symlink or PATH.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "zindle economy: cannot find the running program: " << ec.message() << "\n";
        return 3;
    }
    const fs::path assets = eng::Resources::DefaultRoot();
    const fs::path toolDir = FindToolDir(exe.parent_path(), assets);
    if (toolDir.empty()) {
        std::cerr << "zindle economy: the simulator (" << kDriver << ") is neither in economy/ beside "
                  << exe.parent_path().string() << " nor in share/zindle/economy; set ZINDLE_ECONOMY_DIR\n";
        return 3;
    }
    const char* envPython = std::getenv("ZINDLE_PYTHON");
    const std::string python = envPython && *envPython ? envPython : "/usr/bin/python3";
    // An assets path that is no directory is passed as empty, which makes BuildArgs leave out
    // --assets.
    std::vector<std::string> args =
        BuildArgs(toolDir, exe, fs::is_directory(assets, ec) ? assets : fs::path(), userArgs);
    args.insert(args.begin(), python);
    // These pointers reach into the strings of args, so args must not change from here on; the
    // interpreter was inserted first for that reason. execv needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // There is no PATH search: a bare python3 in ZINDLE_PYTHON would be looked for in the current
    // directory.
    execv(python.c_str(), argv.data());
    std::cerr << "zindle economy: cannot run " << python << ": " << std::strerror(errno)
              << " (the simulator needs python3 with python3-pandas and python3-matplotlib)\n";
    return 3;
}

}  // namespace EconomyLauncher
