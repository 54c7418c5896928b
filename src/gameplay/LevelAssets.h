#pragma once
// Process-wide holder of the authored level data: the level database and the tuning
// record, read once from the assets and shared by reference for the life of the process.
// A broken install (missing or refused file) leaves them unloaded with one clear message.
#include <string>

#include "gameplay/LevelDatabase.h"
#include "gameplay/ProjectData.h"

namespace eng {
class Resources;
}

class LevelAssets {
public:
    // Loads from the current engine's resources unless already loaded. LevelDatabase::Init
    // is left to the start-up initialiser.
    static bool EnsureLoaded();
    // Loads (again) from the given resources; on failure what was loaded before stays.
    static bool Load(const eng::Resources& resources);
    static bool IsLoaded() { return s_Loaded; }
    static LevelDatabase* Database() { return s_Loaded ? &s_Database : nullptr; }
    static ProjectData* Tuning() { return s_Loaded ? &s_ProjectData : nullptr; }
    static const std::string& Error() { return s_Error; }
    static void ResetForTests();

private:
    static LevelDatabase s_Database;
    static ProjectData s_ProjectData;
    static std::string s_Error;
    static bool s_Loaded;
};
