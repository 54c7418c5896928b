// The session runner's kept level data: each launch finds it as a fresh load leaves it,
// whatever the launch before changed, and the files are read again when they change.
#include "harness/LevelDataKeeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "gameplay/LevelAssets.h"
#include "gameplay/LevelDataLoader.h"
#include "harness/ProcessState.h"
#include "platform/store/Resources.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

// A copy of the shipped level files, to change.
struct LevelFiles {
    TempDir root;
    LevelFiles() {
        const fs::path shipped = fs::path(ZINDLE_SOURCE_DIR) / "assets" / "levels";
        for (const auto& e : fs::directory_iterator(shipped))
            WriteAll(root / ("levels/" + e.path().filename().string()), ReadAll(e.path()));
    }
    fs::path levels() const { return root / "levels/levels.json"; }
};

// What one launch does to the loaded data: draws presets, and changes what it holds.
void PlayOn() {
    LevelDatabase& db = *LevelAssets::Database();
    ASSERT_GE(db.levels.size(), 2u);
    ASSERT_FALSE(db.levelColorPresets.empty());
    db.Init();
    db.levels[1].levelColorPreset = &db.levelColorPresets.back();
    db.levels[1].SetColorIdx(static_cast<int32_t>(db.levelColorPresets.size()) - 1);
    db.levels[0].levelName = "changed by the last launch";
    db.levels[0].levelPlatformsData.clear();
    db.levels.pop_back();
}

void ExpectFreshlyLoadedFrom(const fs::path& root) {
    LevelDatabase fresh;
    std::string err;
    ASSERT_TRUE(LevelDataLoader::LoadDatabase(eng::Resources(root), fresh, &err)) << err;
    const LevelDatabase& db = *LevelAssets::Database();
    ASSERT_EQ(db.levels.size(), fresh.levels.size());
    for (size_t i = 0; i < fresh.levels.size(); ++i) {
        EXPECT_EQ(db.levels[i].levelName, fresh.levels[i].levelName) << i;
        EXPECT_EQ(db.levels[i].levelPlatformsData.size(), fresh.levels[i].levelPlatformsData.size()) << i;
        EXPECT_EQ(db.levels[i].GetColorIdx(), 0) << i;
        EXPECT_EQ(db.levels[i].levelColorPreset, nullptr) << i;
        EXPECT_EQ(db.levels[i].levelPlatformType, nullptr) << i;
    }
    EXPECT_EQ(db.levelPlatformTypes.size(), fresh.levelPlatformTypes.size());
    EXPECT_EQ(db.levelColorPresets.size(), fresh.levelColorPresets.size());
}

// The runner's step between two launches.
bool Relaunch(LevelDataKeeper& keeper) {
    const bool keep = keeper.CanKeep();
    ResetProcessStateForTests(keep);
    if (keep) keeper.Restore();
    return keep;
}

TEST(LevelDataKeeper, EachLaunchFindsTheLevelDataAsAFreshLoadLeavesIt) {
    LevelFiles files;
    ResetProcessStateForTests();
    LevelDataKeeper keeper(files.root.path());
    // Nothing loaded yet: the first launch loads the files itself.
    EXPECT_FALSE(Relaunch(keeper));
    EXPECT_FALSE(LevelAssets::IsLoaded());
    ASSERT_TRUE(LevelAssets::Load(eng::Resources(files.root.path()))) << LevelAssets::Error();
    for (int launch = 2; launch <= 4; ++launch) {
        PlayOn();
        EXPECT_TRUE(Relaunch(keeper)) << launch;
        ASSERT_TRUE(LevelAssets::IsLoaded()) << launch;
        ExpectFreshlyLoadedFrom(files.root.path());
    }
    EXPECT_EQ(keeper.restored(), 3);
    ResetProcessStateForTests();
}

TEST(LevelDataKeeper, ChangedFilesAreReadAgainAndMissingOnesAreLeftToTheLaunch) {
    LevelFiles files;
    ResetProcessStateForTests();
    LevelDataKeeper keeper(files.root.path());
    ASSERT_TRUE(LevelAssets::Load(eng::Resources(files.root.path()))) << LevelAssets::Error();
    PlayOn();
    ASSERT_TRUE(Relaunch(keeper));

    // A level renamed in the file (and its time moved on): the next launch gets the new name.
    std::string text = ReadAll(files.levels());
    const std::string from = "\"Level 1 - First drop\"", to = "\"Level 1 - Renamed drop\"";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), to);
    WriteAll(files.levels(), text);
    fs::last_write_time(files.levels(), fs::last_write_time(files.levels()) + std::chrono::hours(1));
    PlayOn();
    EXPECT_TRUE(Relaunch(keeper));
    EXPECT_EQ(LevelAssets::Database()->levels[0].levelName, "Level 1 - Renamed drop");
    ExpectFreshlyLoadedFrom(files.root.path());

    // A file gone: nothing is kept, the launch loads (and reports) it itself.
    fs::remove(files.levels());
    EXPECT_FALSE(Relaunch(keeper));
    EXPECT_FALSE(LevelAssets::IsLoaded());
    ResetProcessStateForTests();
}

}  // namespace
