// levels.json, checked against the shipped templates and presets as at start-up.
#include "FuzzSupport.h"
#include "gameplay/LevelDataLoader.h"
#include "platform/store/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the templates and presets are read once per process and only the levels text
    // changes between inputs. A file that cannot be loaded becomes empty text and the run goes on.
    static const eng::Resources resources(eng::Resources::DefaultRoot());
    static const std::string templates = resources.LoadText(LevelDataLoader::kTemplatesPath).value_or("");
    static const std::string presets = resources.LoadText(LevelDataLoader::kPresetsPath).value_or("");
    LevelDatabase db;
    std::string error;
    LevelDataLoader::ParseDatabase(fuzz::Text(data, size), templates, presets, db, &error);
    return 0;
}
