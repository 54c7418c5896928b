/*
 * Reads the level database and the tuning record into locals and publishes them to the statics
 * only once both have succeeded, so the two are replaced together or not at all.
 */
#include "gameplay/LevelAssets.h"

#include "gameplay/LevelDataLoader.h"
#include "platform/core/Engine.h"

LevelDatabase LevelAssets::s_Database;
ProjectData LevelAssets::s_ProjectData;
std::string LevelAssets::s_Error;
bool LevelAssets::s_Loaded = false;

bool LevelAssets::EnsureLoaded() {
    if (s_Loaded) return true;
    eng::Engine& engine = eng::Engine::Current();
    if (!Load(engine.resources())) {
        engine.log().Error("level data: " + s_Error);
        return false;
    }
    return true;
}

bool LevelAssets::Load(const eng::Resources& resources) {
    LevelDatabase db;
    ProjectData tuning;
    std::string error;
    // The || stops at the first loader that fails, so error can only come from that one and the
    // tuning is not read after a bad database.
    if (!LevelDataLoader::LoadDatabase(resources, db, &error) ||
        !LevelDataLoader::LoadProjectData(resources, tuning, &error)) {
        s_Error = error;
        return false;
    }
    s_Database = std::move(db);
    s_ProjectData = tuning;
    s_Error.clear();
    s_Loaded = true;
    return true;
}

void LevelAssets::ResetForTests() {
    s_Database = LevelDatabase{};
    s_ProjectData = ProjectData{};
    s_Error.clear();
    s_Loaded = false;
}
