#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/base/ClockAnchor.h"
#include "platform/base/DateTime.h"
#include "platform/base/DeviceClock.h"

using eng::ClockAnchor;
using eng::DateTime;

namespace {

constexpr int64_t kHour = 3600 * DateTime::kTicksPerSecond;
const int64_t kMarch1 = DateTime{2026, 3, 1, 10, 0, 0, 0}.Ticks();

int64_t g_boot = 0;
int64_t FakeBoot() { return g_boot; }

// The trusted time of a run started at (bootId, boot, wall) with what an earlier run kept.
int64_t TrustedAtStart(const std::optional<ClockAnchor>& kept, int64_t last, const char* bootId, int64_t boot,
                       int64_t wall) {
    return ClockAnchor::ForRun(kept, last, bootId, boot, wall).UtcAt(boot);
}

}  // namespace

TEST(ClockAnchor, WallClockMovesAreIgnoredWithinABootAndBoundedAcrossBoots) {
    const ClockAnchor first = ClockAnchor::ForRun(std::nullopt, 0, "boot-a", 5 * kHour, kMarch1);
    ASSERT_EQ(first.UtcAt(5 * kHour), kMarch1);  // no anchor yet: the wall clock as it is
    const int64_t oneHourLater = first.UtcAt(6 * kHour);
    const struct {
        const char* what;
        const char* bootId;
        int64_t boot, wall, last, expected;
    } cases[] = {
        // Same boot, one hour of boot time later: the wall clock's setting does not matter.
        {"same boot, wall clock as it should be", "boot-a", 6 * kHour, kMarch1 + kHour, oneHourLater, kMarch1 + kHour},
        {"same boot, wall clock 22 hours ahead", "boot-a", 6 * kHour, kMarch1 + 23 * kHour, oneHourLater,
         kMarch1 + kHour},
        {"same boot, wall clock set back a day", "boot-a", 6 * kHour, kMarch1 - 24 * kHour, oneHourLater,
         kMarch1 + kHour},
        // A new boot: the wall clock is taken, but never behind the last trusted time.
        {"new boot, wall clock moved forward", "boot-b", 1 * kHour, kMarch1 + 30 * kHour, oneHourLater,
         kMarch1 + 30 * kHour},
        {"new boot, wall clock set back", "boot-b", 1 * kHour, kMarch1 - 48 * kHour, oneHourLater, oneHourLater},
        {"unknown boot id counts as a new boot", "", 1 * kHour, kMarch1 - kHour, oneHourLater, oneHourLater},
        // The same id but a boot-time reading behind the anchor cannot be the same boot.
        {"boot clock behind the anchor", "boot-a", 1 * kHour, kMarch1 - kHour, oneHourLater, oneHourLater},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrustedAtStart(first, c.last, c.bootId, c.boot, c.wall), c.expected);
    }
}

TEST(ClockAnchor, EncodingRoundTripsAndRefusesDamage) {
    const ClockAnchor a{"1b2c-3d", 123456789, kMarch1};
    const auto back = ClockAnchor::Decode(a.Encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bootId, a.bootId);
    EXPECT_EQ(back->bootTicks, a.bootTicks);
    EXPECT_EQ(back->utcTicks, a.utcTicks);
    for (const char* bad :
         {"", "x", "id;1", "id;1;", ";1;2", "id;1;2;3", "id;-1;2", "id;1;x", "id;99999999999999999999;1"})
        EXPECT_FALSE(ClockAnchor::Decode(bad)) << bad;
}

TEST(TamperResistantClock, AnchoredFollowsTheBootClockNotTheDevice) {
    eng::DeviceClock device;
    device.SetSimulated(DateTime{2026, 3, 1, 10, 0, 0, 0}, 3600);
    eng::TamperResistantClock trusted(device);
    g_boot = 7 * kHour;
    trusted.Anchor(kMarch1, g_boot, 3600, &FakeBoot);
    EXPECT_EQ(trusted.Now().Ticks(), kMarch1 + kHour);  // local = UTC + offset
    device.SetNow(DateTime{2026, 3, 2, 8, 0, 0, 0});    // the player winds the clock 22 hours
    g_boot += 90 * DateTime::kTicksPerSecond;
    EXPECT_EQ(trusted.UtcTicks(), kMarch1 + 90 * DateTime::kTicksPerSecond);
    EXPECT_EQ(trusted.Now().Ticks(), kMarch1 + kHour + 90 * DateTime::kTicksPerSecond);
}
