// project_data.json: a tuning that is taken must be finite where the ball divides.
#include <cmath>

#include "FuzzSupport.h"
#include "gameplay/LevelDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProjectData p;
    std::string error;
    if (LevelDataLoader::ParseProjectData(fuzz::Text(data, size), p, &error)) {
        if (!(p.comboActiveTime > 0) || p.comboRequireColums < 1 || !std::isfinite(p.platformsRotationSpeed))
            __builtin_trap();
    }
    return 0;
}
