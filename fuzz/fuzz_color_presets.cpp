// color_presets.json.
#include "FuzzSupport.h"
#include "gameplay/LevelDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<LevelColorPreset> out;
    std::string error;
    // The result is ignored, since refusing the input is fine; only a crash counts.
    LevelDataLoader::ParsePresets(fuzz::Text(data, size), out, &error);
    return 0;
}
