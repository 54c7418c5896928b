// Checks the authored level data: the preconditions the game relies on, the rules of the
// shipped content and the rules that keep it fun (fire mode reachable throughout, no level
// after the first ten cleared in one hold). Prints the first fault with its level and row
// and exits 1.
//   check_levels [--report] [ASSETS_DIR]   (default: the assets the game would load)
// --report also lists, per level, its rows, its longest open run and whether one hold
// clears it.
#include <cstdio>
#include <string>

#include "gameplay/LevelChecker.h"
#include "gameplay/LevelDataLoader.h"
#include "platform/store/Resources.h"

int main(int argc, char** argv) {
    bool report = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--report") {
            report = true;
        } else if (a == "-h" || a == "--help" || !dir.empty()) {
            std::fprintf(stderr, "usage: %s [--report] [ASSETS_DIR]\n", argv[0]);
            return 2;
        } else {
            dir = a;
        }
    }
    const eng::Resources resources(!dir.empty() ? std::filesystem::path(dir) : eng::Resources::DefaultRoot());
    LevelDatabase db;
    ProjectData tuning;
    std::string error;
    if (!LevelDataLoader::LoadDatabase(resources, db, &error) ||
        !LevelDataLoader::LoadProjectData(resources, tuning, &error)) {
        std::fprintf(stderr, "check_levels: %s\n", error.c_str());
        return 1;
    }
    if (report) {
        for (size_t i = 0; i < db.levels.size(); ++i) {
            const Level& l = db.levels[i];
            const auto& type = db.levelPlatformTypes[static_cast<size_t>(l.levelPlatformTypeID)];
            std::printf("%zu\t%zu\t%zu\t%s\n", i + 1, l.levelPlatformsData.size(), LevelChecker::LongestOpenRun(l),
                        LevelChecker::ClearedInOneHold(l, LevelChecker::PartCount(type), tuning) ? "one-hold" : "-");
        }
    }
    if (const std::string v = LevelChecker::FirstPlayViolation(db, tuning); !v.empty()) {
        std::fprintf(stderr, "check_levels: levels/levels.json: %s\n", v.c_str());
        return 1;
    }
    size_t rows = 0, longest = 0;
    for (const Level& l : db.levels) {
        rows += l.levelPlatformsData.size();
        longest = std::max(longest, l.levelPlatformsData.size());
    }
    std::printf("ok: %zu levels (%zu rows, longest %zu), %zu ring templates, %zu colour presets\n", db.levels.size(),
                rows, longest, db.levelPlatformTypes.size(), db.levelColorPresets.size());
    return 0;
}
