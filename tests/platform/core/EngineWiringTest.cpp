// The store, log, settings and clocks as an engine with a data directory sets them up.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TempDir.h"
#include "platform/core/Engine.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/BuildSettings.h"

using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

// Each engine lives in its own block, so the first is destroyed before the second opens the same
// directory. What the second reads has therefore passed through the files.
TEST(EngineWiring, DataDirectoryHoldsStoreAndLogAcrossRelaunches) {
    TempDir dir;
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dir / "data";
    {
        eng::Engine e(o);
        ASSERT_EQ(e.startupError(), "");
        e.store().SetInt("lastLevel", 7);
        e.gameSettings().SetVibration(false);
        e.log().Error("first run marker");
    }
    {
        eng::Engine e(o);
        ASSERT_EQ(e.startupError(), "");
        EXPECT_EQ(e.store().GetInt("lastLevel"), 7);
        EXPECT_FALSE(e.gameSettings().vibration());
        // A relaunch inside one test: a second connection to the same file.
        std::string err;
        auto reopened = eng::KeyValueStore::Open(o.dataDir / "prefs.db", &err);
        ASSERT_TRUE(reopened) << err;
        // The engine takes ownership of the new connection. The settings are asked again
        // afterwards because they must still answer once the store beneath them is exchanged.
        e.ReplaceStore(std::move(reopened));
        EXPECT_EQ(e.store().GetInt("lastLevel"), 7);
        EXPECT_FALSE(e.gameSettings().vibration());
    }
    // Read after both engines are gone: the second run must have kept the first run's lines.
    EXPECT_NE(ReadAll(o.dataDir / "log.txt").find("E first run marker"), std::string::npos);
}

TEST(EngineWiring, AScratchDataDirectorysStoreIsNeverSyncedAndHoldsTheSame) {
    for (const bool sync : {true, false}) {
        TempDir dir;
        eng::EngineOptions o;
        o.headless = true;
        o.dataDir = dir / "data";
        o.syncStore = sync;
        {
            eng::Engine e(o);
            ASSERT_EQ(e.startupError(), "");
            e.store().SetInt("lastLevel", 7);
            e.store().Flush();
            // With syncing on, one sync is enough; with it off the count must be exactly zero,
            // even after an explicit Flush.
            EXPECT_EQ(e.store().syncCount() > 0, sync);
        }
        // This engine leaves syncStore at its default, so a store written without syncs must open
        // normally in a later run.
        eng::Engine again(eng::EngineOptions{.headless = true, .dataDir = dir / "data"});
        EXPECT_EQ(again.store().GetInt("lastLevel"), 7) << sync;
    }
}

TEST(EngineWiring, CorruptStoreIsAStartupError) {
    TempDir dir;
    // A page of Z bytes lacks the SQLite header, so opening it fails with SQLite's own message.
    WriteAll(dir / "data" / "prefs.db", std::string(4096, 'Z'));
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dir / "data";
    // The constructor still returns; the failure is reported through startupError.
    eng::Engine e(o);
    EXPECT_NE(e.startupError().find("not a database"), std::string::npos) << e.startupError();
    // The damaged file must stay byte for byte as it was, neither reset nor replaced.
    EXPECT_EQ(ReadAll(dir / "data" / "prefs.db"), std::string(4096, 'Z'));
}

TEST(EngineWiring, ClocksFollowSimulatedTimeAndTheTrustedClockIgnoresDeviceJumps) {
    eng::EngineOptions o;
    o.headless = true;
    o.clockStart = {2026, 1, 1, 12, 0, 0, 0};
    eng::Engine e(o);
    e.RunHeadless(10.0);
    const auto device = e.clock().Now();
    const int64_t start = eng::DateTime{2026, 1, 1, 12, 0, 0, 0}.Ticks();
    // Ticks are 100 ns, and the integer division drops everything below a millisecond: 10.0166667
    // s is 100166667 ticks, which becomes 100160000.
    EXPECT_EQ(device.Ticks() - start, std::llround(e.time().realtimeSinceStartup() * 1e7) / 10'000 * 10'000);
    EXPECT_EQ(e.trustedClock().Now(), device);
    // Moves only the device clock, over a day ahead. After one more second the trusted clock must
    // still read about 12:00:11 on day 1, hence minute 0 and at least 10 seconds.
    e.clock().SetNow({2026, 1, 3, 0, 0, 0, 0});
    e.RunHeadless(1.0);
    EXPECT_EQ(e.clock().Now().day, 3);
    EXPECT_EQ(e.trustedClock().Now().day, 1);
    EXPECT_EQ(e.trustedClock().Now().minute, 0);
    EXPECT_GE(e.trustedClock().Now().second, 10);
    // The shipped settings are loaded.
    EXPECT_EQ(e.settings().Get("GameMain.AppId"), "399");
}
