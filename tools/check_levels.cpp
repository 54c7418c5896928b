// Checks the authored level data: the preconditions the game relies on and the rules of
// the shipped content. Prints the first fault with its level and row and exits 1.
//   check_levels [ASSETS_DIR]     (default: the assets the game would load)
#include <cstdio>
#include <string>

#include "gameplay/LevelChecker.h"
#include "gameplay/LevelDataLoader.h"
#include "platform/store/Resources.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [ASSETS_DIR]\n", argv[0]);
        return 2;
    }
    const eng::Resources resources(argc == 2 ? std::filesystem::path(argv[1]) : eng::Resources::DefaultRoot());
    LevelDatabase db;
    ProjectData tuning;
    std::string error;
    if (!LevelDataLoader::LoadDatabase(resources, db, &error) ||
        !LevelDataLoader::LoadProjectData(resources, tuning, &error)) {
        std::fprintf(stderr, "check_levels: %s\n", error.c_str());
        return 1;
    }
    if (const std::string v = LevelChecker::FirstContentViolation(db); !v.empty()) {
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
