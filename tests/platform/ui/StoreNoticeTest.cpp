/*
 * Runs an engine with its data directory on a small disk that is filled and then freed, checking
 * that the notice strip shows while writes wait and hides once they are saved. Waiting writes are
 * retried at the frame end, so each change of the strip is checked only after a frame has run.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/StoreNotice.h"
#include "platform/ui/UiText.h"
#include "support/SmallDisk.h"

TEST(StoreNotice, ShownWhileTheDiskIsFullAndGoneOnceEverythingIsSaved) {
    testsupport::SmallDisk disk(1u << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    eng::EngineOptions options;
    options.dataDir = disk / "data";
    eng::Engine engine(options);
    ASSERT_TRUE(engine.startupError().empty()) << engine.startupError();
    eng::StoreNotice::Create(engine);
    engine.Frame(1.0f / 60.0f);
    eng::GameObject* strip = engine.FindIncludingInactive("StoreNoticeStrip");
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->activeSelf());

    disk.Fill();
    // Up to 64 values of 64 KiB make 4 MiB against a 1 MiB disk; the loop stops at the first write
    // left uncommitted.
    const std::string big(64u << 10, 'x');
    for (int i = 0; i < 64 && engine.store().uncommitted() == 0; ++i)
        engine.store().SetString("k" + std::to_string(i), big);
    ASSERT_GT(engine.store().uncommitted(), 0u);
    engine.Frame(1.0f / 60.0f);  // the retry at the frame end fails again
    EXPECT_TRUE(strip->activeSelf());
    auto* text = engine.FindIncludingInactive("StoreNoticeText")->GetComponent<eng::UiText>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Progress can't be saved: the disk is full");
    EXPECT_GT(engine.log().errorCount(), 0u);  // and the log says so

    disk.Free();
    engine.Frame(1.0f / 60.0f);  // the frame end's retry commits what waited
    EXPECT_EQ(engine.store().uncommitted(), 0u);
    // The commit came at the end of the previous frame, so the strip gets one more frame to react.
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_TRUE(engine.log().Contains("every change is saved again"));
}
