// The default data directory: a folder apart from the installed files, and the data of
// an earlier version (kept where a ~/.local install puts the assets) moved over once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/DefaultDataDir.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Checks which folder is picked for data from three environment strings, and how data left in an
// older folder gets to the new one. The path test compares pure results, while the others build
// real trees under a temporary home and call Resolve on them. Resolve returns the folder to use
// and reports through an optional note, so the tests read the return value, the note and the files
// on disk together. Repeated calls stand for successive starts, and each depends on what the one
// before left behind.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // following Resolve looks for them.
    std::ofstream(p, std::ios::binary) << text;
}
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DefaultDataDir, StateHomeFirstThenHomeNeverTheAssetsFolder) {
    struct Case {
        DefaultDataDir::Env env;
        const char* path;
        const char* old;
    };
    // An empty string counts as unset. In the second row the first string is empty, so the path is
    // built from the third as /h/.local/state/zindle, while the old path still follows /d. The
    // last row has neither /d nor /h, so there is no old path at all.
    const Case cases[] = {
        {{"/s", "/d", "/h"}, "/s/zindle", "/d/zindle"},
        {{"", "/d", "/h"}, "/h/.local/state/zindle", "/d/zindle"},
        {{"", "", "/h"}, "/h/.local/state/zindle", "/h/.local/share/zindle"},
        {{"/s", "", ""}, "/s/zindle", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultDataDir::Path(c.env), fs::path(c.path));
        EXPECT_EQ(DefaultDataDir::OldPath(c.env), fs::path(c.old));
    }
    EXPECT_EQ(DefaultDataDir::Path({}), fs::current_path() / "zindle-data");
}

// A ~/.local install: assets and an earlier version's data in one folder.
struct OldInstall {
    // Must stay the first member: env, old and now are initialised from it in declaration order.
    testsupport::TempDir home;
    DefaultDataDir::Env env{"", "", home.path().string()};
    fs::path old = home.path() / ".local/share/zindle";
    fs::path now = home.path() / ".local/state/zindle";
    OldInstall() {
        // The first four files belong to the install and must stay; the five after them are data
        // and must move.
        Write(old / "levels/level1.json", "{}");
        Write(old / "JsonFile/Reward.json", "[]");
        Write(old / "settings.json", "{}");
        Write(old / "zindle-java.jar", "jar");
        Write(old / "prefs.db", "store");
        Write(old / "prefs.db-wal", "wal");
        Write(old / "kestro-cash.db", "books");
        Write(old / "log.txt", "log");
        Write(old / "javaside.json", "{}");
    }
};

TEST(DefaultDataDir, AnEarlierVersionsDataMovesOverOnceAndTheInstalledFilesStay) {
    OldInstall i;
    std::string note;
    EXPECT_EQ(DefaultDataDir::Resolve(i.env, &note), i.now);
    EXPECT_NE(note.find(i.old.string()), std::string::npos) << note;
    EXPECT_NE(note.find(i.now.string()), std::string::npos) << note;
    for (const char* moved : {"prefs.db", "prefs.db-wal", "kestro-cash.db", "log.txt", "javaside.json"}) {
        EXPECT_TRUE(fs::exists(i.now / moved)) << moved;
        EXPECT_FALSE(fs::exists(i.old / moved)) << moved;
    }
    EXPECT_EQ(Read(i.now / "prefs.db"), "store");
    EXPECT_EQ(Read(i.now / "prefs.db-wal"), "wal");
    for (const char* installed : {"levels/level1.json", "JsonFile/Reward.json", "settings.json", "zindle-java.jar"}) {
        EXPECT_TRUE(fs::exists(i.old / installed)) << installed;
        EXPECT_FALSE(fs::exists(i.now / installed)) << installed;
    }
    EXPECT_FALSE(fs::exists(i.now.string() + ".moving"));

    // Once: deleting the new folder (a reset) does not bring the old data back, there is none.
    Write(i.old / "stray.txt", "x");
    note.clear();
    EXPECT_EQ(DefaultDataDir::Resolve(i.env, &note), i.now);
    EXPECT_EQ(note, "");
    EXPECT_TRUE(fs::exists(i.old / "stray.txt")) << "the new folder exists: nothing more moves";
    // The old folder still exists here but has no prefs.db, so stray.txt alone does not start
    // another move.
    fs::remove_all(i.now);
    EXPECT_EQ(DefaultDataDir::Resolve(i.env, &note), i.now);
    EXPECT_EQ(note, "") << "no store left in the old folder";
    EXPECT_TRUE(fs::exists(i.old / "stray.txt"));
}

TEST(DefaultDataDir, AFolderOfDataOnlyGoesWhole) {
    testsupport::TempDir home;
    // With the second string set, the old folder is data/zindle under the home, not
    // .local/share/zindle.
    const DefaultDataDir::Env env{"", (home.path() / "data").string(), home.path().string()};
    const fs::path old = home.path() / "data/zindle";
    Write(old / "prefs.db", "store");
    Write(old / "outbox-email.txt", "mail");
    EXPECT_EQ(DefaultDataDir::Resolve(env, nullptr), home.path() / ".local/state/zindle");
    EXPECT_EQ(Read(home.path() / ".local/state/zindle/outbox-email.txt"), "mail");
    EXPECT_FALSE(fs::exists(old)) << "emptied, so removed";
}

TEST(DefaultDataDir, AMoveThatCannotBeMadeLosesNothingAndTheOldFolderServes) {
    OldInstall i;
    // A plain file at .local/state means no zindle folder can be created beneath it, which makes
    // the move fail.
    Write(i.home.path() / ".local/state", "a file where the folder's parent would be");
    std::string note;
    EXPECT_EQ(DefaultDataDir::Resolve(i.env, &note), i.old);
    EXPECT_NE(note.find("could not be moved"), std::string::npos) << note;
    EXPECT_EQ(Read(i.old / "prefs.db"), "store");
    EXPECT_EQ(Read(i.old / "kestro-cash.db"), "books");

    // The next start, with room made, moves it.
    fs::remove(i.home.path() / ".local/state");
    EXPECT_EQ(DefaultDataDir::Resolve(i.env, &note), i.now);
    EXPECT_EQ(Read(i.now / "kestro-cash.db"), "books");
}

}  // namespace
