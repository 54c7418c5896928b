// Where `zindle economy` finds the simulator, and what it hands it.
#include "harness/EconomyLauncher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteAll;

// The lookup goes by this file's presence, so one comment line is content enough.
void Driver(const fs::path& dir) { WriteAll(dir / "zindle_economy.py", "#\n"); }

class EconomyLauncherTest : public ::testing::Test {
protected:
    // The variable belongs to the whole process: a value from the caller's shell would win every
    // lookup, and one set by a test would leak into the next.
    void SetUp() override { unsetenv("ZINDLE_ECONOMY_DIR"); }
    void TearDown() override { unsetenv("ZINDLE_ECONOMY_DIR"); }
    TempDir root{"zindle-economy-launcher"};
};

// The places are filled from the least preferred to the most and none is removed, so each check
// shows the new one beating those before it. Filled the other way round, the first would win
// throughout and prove nothing about the order.
TEST_F(EconomyLauncherTest, PrefersTheEnvironmentThenTheBuildTreeThenTheInstallThenTheAssets) {
    const fs::path bin = root / "prefix/bin", installed = root / "prefix/share/zindle/economy",
                   assets = root / "assets", env = root / "env";
    fs::create_directories(bin);
    EXPECT_EQ(EconomyLauncher::FindToolDir(bin, assets), fs::path()) << "nothing installed anywhere";
    Driver(assets / "economy");
    EXPECT_EQ(EconomyLauncher::FindToolDir(bin, assets), assets / "economy");
    Driver(installed);
    EXPECT_EQ(EconomyLauncher::FindToolDir(bin, assets), installed);
    Driver(bin / "economy");
    EXPECT_EQ(EconomyLauncher::FindToolDir(bin, assets), bin / "economy");
    Driver(env);
    setenv("ZINDLE_ECONOMY_DIR", env.c_str(), 1);
    EXPECT_EQ(EconomyLauncher::FindToolDir(bin, assets), env);
}

TEST_F(EconomyLauncherTest, ADirectoryWithoutTheDriverIsPassedOver) {
    const fs::path bin = root / "bin";
    fs::create_directories(bin / "economy");  // an empty leftover
    // Another script of the tool doesn't make the directory count, so the search goes on to the
    // assets.
    WriteAll(bin / "economy" / "report.py", "#\n");
    Driver(root / "assets" / "economy");
    EXPECT_EQ(EconomyLauncher::FindToolDir(bin, root / "assets"), root / "assets" / "economy");
}

TEST_F(EconomyLauncherTest, TheUsersArgumentsFollowTheGameAndItsAssetsUnchanged) {
    // The space in the path shows that an argument stays one element, neither split nor quoted.
    const std::vector<std::string> user{"report", "a b/results.jsonl", "--out", "r"};
    EXPECT_EQ(EconomyLauncher::BuildArgs("/t", "/g/zindle", "/a", user),
              (std::vector<std::string>{"/t/zindle_economy.py", "--zindle", "/g/zindle", "--assets", "/a", "report",
                                        "a b/results.jsonl", "--out", "r"}));
    // With no assets path the flag goes too, instead of being passed with an empty value.
    EXPECT_EQ(EconomyLauncher::BuildArgs("/t", "/g/zindle", "", {}),
              (std::vector<std::string>{"/t/zindle_economy.py", "--zindle", "/g/zindle"}));
}

}  // namespace
