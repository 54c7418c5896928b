// ring_templates.json.
#include "FuzzSupport.h"
#include "gameplay/LevelDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<LevelPlatformType> out;
    std::string error;
    // Parsed into a fresh vector each run, so no input sees an earlier one's templates.
    LevelDataLoader::ParseTemplates(fuzz::Text(data, size), out, &error);
    return 0;
}
