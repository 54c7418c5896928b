// Command line of the game: a windowed run, or a headless run with simulated time.
#include <chrono>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"

namespace {

std::filesystem::path DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "zindle";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/zindle";
    return std::filesystem::current_path() / "zindle-data";
}

int PrintPrefs(const std::filesystem::path& dataDir) {
    std::string err;
    const auto file = dataDir / "prefs.db";
    if (!std::filesystem::exists(file)) {
        std::cout << "{}\n";
        return 0;
    }
    auto store = eng::KeyValueStore::Open(file, &err);
    if (!store) {
        std::cerr << "zindle: " << err << "\n";
        return 1;
    }
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : store->All()) {
        if (const auto* i = std::get_if<int32_t>(&v))
            out[k] = *i;
        else
            out[k] = std::get<std::string>(v);
    }
    std::cout << out.dump() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Zindle: smash the ball down a rotating tower of rings."};
    bool headless = false;
    double seconds = 10.0;
    std::string dataDir;
    uint64_t seed = 1;
    std::string clock;
    std::string settingsFile;
    app.add_flag("--headless", headless, "Run with no window or audio, in simulated time, as fast as possible");
    app.add_option("--seconds", seconds, "Simulated seconds of a headless run")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", dataDir, "Directory of the store, stand-in service state and call logs");
    app.add_option("--seed", seed, "Seed of the random source");
    app.add_option("--clock", clock, "Local start time of the clocks, YYYY-MM-DDTHH:MM:SS (headless)");
    app.add_option("--settings", settingsFile, "Build settings file over assets/settings.json")->check(CLI::ExistingFile);
    auto* prefs = app.add_subcommand("prefs", "Print the key-value store as one JSON object");
    std::string prefsDir;
    prefs->add_option("--data-dir", prefsDir, "Data directory");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    if (*prefs) return PrintPrefs(prefsDir.empty() ? (dataDir.empty() ? DefaultDataDir() : dataDir) : prefsDir);

    eng::EngineOptions opt;
    opt.headless = headless;
    opt.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    opt.seed = seed;
    opt.settingsFile = settingsFile;
    if (!clock.empty()) {
        auto parsed = eng::DateTime::Parse(clock);
        if (!parsed) {
            std::cerr << "zindle: --clock must be YYYY-MM-DDTHH:MM:SS, got '" << clock << "'\n";
            return 2;
        }
        opt.clockStart = *parsed;
    } else {
        const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        opt.clockStart = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
        opt.utcOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
    }
    opt.systemClock = !headless;

    const auto wallStart = std::chrono::steady_clock::now();
    eng::Engine engine(opt);
    if (!engine.startupError().empty()) {
        std::cerr << "zindle: " << engine.startupError() << "\n";
        return 3;
    }
    engine.RunHeadless(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    nlohmann::json summary;
    summary["sim_seconds"] = engine.time().realtimeSinceStartup();
    summary["wall_seconds"] = wall;
    std::cout << summary.dump() << "\n";
    return 0;
}
