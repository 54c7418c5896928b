#pragma once
// Reads the authored level data from JSON text resources under assets/levels/:
//   levels.json          {"levels": [{"levelName", "levelPlatformTypeID", "levelPlatformsData": ["0010...", ...]}]}
//                        one string per row, one digit per segment (0 normal, 1 obstacle,
//                        2..9 leave the segment alone), row 0 = bottom ring
//   ring_templates.json  {"templates": [{"name", "elementsAmount", "innerRadius", "outerRadius", "thickness"}]}
//   color_presets.json   {"presets": [{"name", "startColor": [r, g, b(, a)], "endColor", "cameraStartColor", "cameraEndColor"}]}
//   project_data.json    the tuning record's fields by name; a missing field keeps its default
// Data that is malformed or breaks the checker's preconditions is refused as a whole with
// one message naming the file and, for levels, the level and row. Nothing is half-loaded.
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/LevelDatabase.h"
#include "gameplay/ProjectData.h"

namespace eng {
class Resources;
}

class LevelDataLoader {
public:
    static constexpr std::string_view kLevelsPath = "levels/levels";
    static constexpr std::string_view kTemplatesPath = "levels/ring_templates";
    static constexpr std::string_view kPresetsPath = "levels/color_presets";
    static constexpr std::string_view kProjectDataPath = "levels/project_data";

    // The level list: read in one pass when it has the generator's shape
    // (LevelStreamReader), else through the JSON tree (ParseLevelsTree), which names faults.
    static bool ParseLevels(std::string_view json, std::vector<Level>& out, std::string* error);
    static bool ParseLevelsTree(std::string_view json, std::vector<Level>& out, std::string* error);
    static bool ParseTemplates(std::string_view json, std::vector<LevelPlatformType>& out, std::string* error);
    static bool ParsePresets(std::string_view json, std::vector<LevelColorPreset>& out, std::string* error);
    static bool ParseProjectData(std::string_view json, ProjectData& out, std::string* error);

    // The three database files, parsed and checked; `out` is replaced only on success.
    static bool ParseDatabase(std::string_view levelsJson, std::string_view templatesJson, std::string_view presetsJson,
                              LevelDatabase& out, std::string* error);
    static bool LoadDatabase(const eng::Resources& resources, LevelDatabase& out, std::string* error);
    static bool LoadProjectData(const eng::Resources& resources, ProjectData& out, std::string* error);
};
