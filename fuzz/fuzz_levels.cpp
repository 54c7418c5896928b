// levels.json, checked against the shipped templates and presets as at start-up, and the
// one-pass level reader compared with the tree parse.
#include <cstdlib>

#include "FuzzSupport.h"
#include "gameplay/LevelDataLoader.h"
#include "gameplay/LevelStreamReader.h"
#include "platform/store/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const eng::Resources resources(eng::Resources::DefaultRoot());
    static const std::string templates = resources.LoadText(LevelDataLoader::kTemplatesPath).value_or("");
    static const std::string presets = resources.LoadText(LevelDataLoader::kPresetsPath).value_or("");
    LevelDatabase db;
    std::string error;
    const std::string_view text = fuzz::Text(data, size);
    LevelDataLoader::ParseDatabase(text, templates, presets, db, &error);
    // A text the one-pass reader takes gives the tree parse's levels.
    std::vector<Level> streamed, tree;
    if (LevelStreamReader::Read(text, streamed)) {
        if (!LevelDataLoader::ParseLevelsTree(text, tree, &error) || tree.size() != streamed.size()) std::abort();
        for (size_t i = 0; i < tree.size(); ++i) {
            const Level &a = streamed[i], &b = tree[i];
            if (a.levelName != b.levelName || a.levelPlatformTypeID != b.levelPlatformTypeID ||
                a.levelPlatformsData.size() != b.levelPlatformsData.size())
                std::abort();
            for (size_t r = 0; r < a.levelPlatformsData.size(); ++r)
                if (a.levelPlatformsData[r].data != b.levelPlatformsData[r].data) std::abort();
        }
    }
    return 0;
}
