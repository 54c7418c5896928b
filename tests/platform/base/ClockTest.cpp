/*
 * Pins down calendar arithmetic, ISO text and the two clocks built on them. The DateTime tests
 * compare tick counts, parsing and carries with fixed values, then with seeded random ones. The
 * clock tests set a simulated start and push elapsed time in by hand, so results are exact and
 * nothing waits; one test reads the machine's clock instead. The trusted clock is built on a
 * device clock, and its test moves each of them separately to show which changes carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/base/DateTime.h"
#include "platform/base/DeviceClock.h"
#include "platform/base/Random.h"

using eng::DateTime;

TEST(DateTime, KnownTickCounts) {
    // Ticks are 100 ns units counted from 1 January of year 1. For 2026 that is 739,616 days x
    // 864,000,000,000 ticks. Each row is checked in both directions.
    const struct {
        DateTime dt;
        int64_t ticks;
    } cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1, 1, 2, 0, 0, 0, 0}, DateTime::kTicksPerDay},
        {{1970, 1, 1, 0, 0, 0, 0}, eng::kUnixEpochTicks},
        {{2000, 1, 1, 0, 0, 0, 0}, 630'822'816'000'000'000LL},
        {{2026, 1, 1, 0, 0, 0, 0}, 639'028'224'000'000'000LL},
        {{2026, 1, 1, 12, 0, 0, 0}, 639'028'224'000'000'000LL + 12 * 3600 * DateTime::kTicksPerSecond},
        {{2024, 2, 29, 23, 59, 59, 999}, 638'448'479'999'990'000LL},
        {{9999, 12, 31, 23, 59, 59, 999}, 3'155'378'975'999'990'000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt.ToIso());
        EXPECT_EQ(c.dt.Ticks(), c.ticks);
        EXPECT_EQ(DateTime::FromTicks(c.ticks), c.dt);
    }
    // Unix time of 2026-01-01T00:00:00Z.
    EXPECT_EQ((DateTime{2026, 1, 1}.Ticks() - eng::kUnixEpochTicks) / DateTime::kTicksPerSecond, 1'767'225'600LL);
}

TEST(DateTime, TicksRoundTripAtMillisecondResolution) {
    eng::Random rng(7);
    const int64_t maxTicks = DateTime{9999, 12, 31, 23, 59, 59, 999}.Ticks();
    for (int i = 0; i < 20000; ++i) {
        // The remainder keeps each draw at or above zero and below the last representable moment,
        // so pinning at the ends never affects the loop.
        const int64_t t = static_cast<int64_t>(rng.NextU64() % static_cast<uint64_t>(maxTicks));
        const DateTime dt = DateTime::FromTicks(t);
        // A DateTime holds whole milliseconds, 10,000 ticks each, and the rest is dropped:
        // 12,345,678 ticks come back as 12,340,000.
        ASSERT_EQ(dt.Ticks(), t - t % 10'000) << t;
        ASSERT_EQ(DateTime::Parse(dt.ToIso()), dt) << dt.ToIso();
    }
    // Out of range is pinned to the calendar's ends instead of producing garbage.
    EXPECT_EQ(DateTime::FromTicks(-5), (DateTime{1, 1, 1}));
    EXPECT_EQ(DateTime::FromTicks(INT64_MAX).year, 9999);
}

TEST(DateTime, DayOfYear) {
    // Days count from 1. 1 March is 31 + 28 + 1 = 60 in 2023 and 61 in leap year 2024. 1900 has
    // 365 days but 2000 has 366, by the century rule.
    const struct {
        DateTime dt;
        int day;
    } cases[] = {
        {{2026, 1, 1}, 1},     {{2026, 2, 1}, 32},    {{2023, 3, 1}, 60},
        {{2024, 3, 1}, 61},    {{2023, 12, 31}, 365}, {{2024, 12, 31}, 366},
        {{1900, 12, 31}, 365}, {{2000, 12, 31}, 366}, {{2026, 7, 4, 23, 59, 59, 999}, 185},
    };
    for (const auto& c : cases) EXPECT_EQ(c.dt.DayOfYear(), c.day) << c.dt.ToIso();
}

TEST(DateTime, AddSecondsCarriesAcrossBoundaries) {
    EXPECT_EQ((DateTime{2026, 12, 31, 23, 59, 59}.AddSeconds(1)), (DateTime{2027, 1, 1}));
    EXPECT_EQ((DateTime{2024, 3, 1}.AddSeconds(-86400)), (DateTime{2024, 2, 29}));
    EXPECT_EQ((DateTime{2026, 1, 1}.AddSeconds(90.75)), (DateTime{2026, 1, 1, 0, 1, 30, 750}));
    EXPECT_EQ((DateTime{2026, 1, 1}.AddSeconds(-0.001)), (DateTime{2025, 12, 31, 23, 59, 59, 999}));
    // NaN leaves the time unchanged. The huge values below would overflow 64-bit ticks, so they
    // are pinned to the calendar's ends.
    EXPECT_EQ((DateTime{2026, 1, 1}.AddSeconds(std::nan(""))), (DateTime{2026, 1, 1}));
    EXPECT_EQ((DateTime{2026, 1, 1}.AddSeconds(1e30)).year, 9999);
    EXPECT_EQ((DateTime{2026, 1, 1}.AddSeconds(-1e30)), (DateTime{1, 1, 1}));
}

TEST(DateTime, ParseAcceptsTheFormAndItsFraction) {
    EXPECT_EQ(DateTime::Parse("2026-01-01T12:00:00"), (DateTime{2026, 1, 1, 12, 0, 0, 0}));
    // The digits are a decimal fraction, not a count of milliseconds: .5 means 500 ms.
    EXPECT_EQ(DateTime::Parse("2024-02-29T23:59:59.5"), (DateTime{2024, 2, 29, 23, 59, 59, 500}));
    EXPECT_EQ(DateTime::Parse("2000-02-29T00:00:00.123"), (DateTime{2000, 2, 29, 0, 0, 0, 123}));
    // Digits after the third are cut, not rounded: .1239999 gives 123 ms, not 124.
    EXPECT_EQ(DateTime::Parse("0001-01-01T00:00:00.1239999"), (DateTime{1, 1, 1, 0, 0, 0, 123}));
    // ToIso leaves out a zero fraction and otherwise pads it to three digits, as in .008 below.
    EXPECT_EQ((DateTime{2026, 3, 4, 5, 6, 7, 0}.ToIso()), "2026-03-04T05:06:07");
    EXPECT_EQ((DateTime{2026, 3, 4, 5, 6, 7, 8}.ToIso()), "2026-03-04T05:06:07.008");
}

TEST(DateTime, ParseRejectsMalformedAndOutOfRange) {
    // The first entries break the form: missing parts, stray characters, an empty or eight-digit
    // fraction. The later ones have the right form but name impossible dates or times, including
    // 29 February in 2023 and 1900 and a leap second.
    for (const char* bad : {
             "",
             "2026-01-01",
             "2026-01-01 12:00:00",
             "2026-01-01T12:00",
             "2026-1-01T12:00:00",
             "2026-01-01T12:00:00Z",
             "2026-01-01T12:00:00.",
             "2026-01-01T12:00:00.12345678",
             "2026-01-01T12:00:00,5",
             "2026-01-01T12:00:00 ",
             " 2026-01-01T12:00:00",
             "+026-01-01T12:00:00",
             "2026-0a-01T12:00:00",
             "0000-01-01T00:00:00",
             "2026-00-01T00:00:00",
             "2026-13-01T00:00:00",
             "2026-01-00T00:00:00",
             "2026-01-32T00:00:00",
             "2026-04-31T00:00:00",
             "2023-02-29T00:00:00",
             "1900-02-29T00:00:00",
             "2026-01-01T24:00:00",
             "2026-01-01T23:60:00",
             "2026-01-01T23:59:60",
         }) {
        EXPECT_EQ(DateTime::Parse(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(DeviceClock, SimulatedClockFollowsElapsedTimeAndOffset) {
    eng::DeviceClock clock;
    // The start is given as local time, so with an offset of 3600 s, 12:00 local is 11:00 UTC.
    clock.SetSimulated({2026, 1, 1, 12, 0, 0, 0}, 3600);
    EXPECT_TRUE(clock.simulated());
    clock.SetElapsed(90.5);
    EXPECT_EQ(clock.Now(), (DateTime{2026, 1, 1, 12, 1, 30, 500}));
    EXPECT_EQ(clock.UtcNow(), (DateTime{2026, 1, 1, 11, 1, 30, 500}));
    EXPECT_EQ(clock.utcOffsetSeconds(), 3600);
    EXPECT_EQ(clock.UnixMillis(), (1'767'225'600LL + 11 * 3600 + 90) * 1000 + 500);
    // Elapsed time is a total since the start, not a step. Adding it to the earlier 90.5 s would
    // give 12:03:01 instead of 12:01:30.5.
    clock.SetElapsed(86400 + 90.5);
    EXPECT_EQ(clock.Now(), (DateTime{2026, 1, 2, 12, 1, 30, 500}));
}

TEST(DeviceClock, SetNowJumpsBackwardsAndAdvancesFromThere) {
    eng::DeviceClock clock;
    clock.SetSimulated({2026, 1, 1, 12, 0, 0, 0});
    clock.SetElapsed(100);
    const int64_t before = clock.UnixMillis();
    clock.SetNow({2025, 12, 31, 8, 0, 0, 0});
    EXPECT_EQ(clock.Now(), (DateTime{2025, 12, 31, 8, 0, 0, 0}));
    // The clock stood at 12:01:40 on 1 January, so going to 08:00 the day before is a jump of 28
    // hours and 100 seconds.
    EXPECT_EQ(clock.UnixMillis(), before - (28 * 3600 + 100) * 1000LL);
    // SetNow took effect at elapsed 100, so a total of 110 adds just 10 seconds to the new time.
    clock.SetElapsed(110);
    EXPECT_EQ(clock.Now(), (DateTime{2025, 12, 31, 8, 0, 10, 0}));
    clock.SetNow({2026, 6, 1, 0, 0, 0, 0});  // and forwards
    clock.SetElapsed(111);
    EXPECT_EQ(clock.Now(), (DateTime{2026, 6, 1, 0, 0, 1, 0}));
}

TEST(DeviceClock, SystemClockReadsTheMachine) {
    eng::DeviceClock clock;
    clock.SetSystem();
    EXPECT_FALSE(clock.simulated());
    const int64_t machine = static_cast<int64_t>(std::time(nullptr));
    // The two readings happen at slightly different moments, hence the tolerance of five seconds.
    EXPECT_NEAR(static_cast<double>(clock.UnixMillis() / 1000), static_cast<double>(machine), 5.0);
    const int64_t diff = clock.Now().Ticks() - clock.UtcNow().Ticks();
    EXPECT_NEAR(static_cast<double>(diff) / DateTime::kTicksPerSecond, clock.utcOffsetSeconds(), 5.0);
}

TEST(TamperResistantClock, IgnoresDeviceJumps) {
    eng::DeviceClock device;
    eng::TamperResistantClock trusted(device);
    device.SetSimulated({2026, 1, 1, 12, 0, 0, 0});
    // The clocks do not pass elapsed time to each other here, so both are given the same total.
    const auto advance = [&](double t) {
        device.SetElapsed(t);
        trusted.SetElapsed(t);
    };
    advance(60);
    EXPECT_EQ(trusted.Now(), (DateTime{2026, 1, 1, 12, 1, 0, 0}));

    device.SetNow({2026, 1, 5, 12, 0, 0, 0});  // the player moves the device four days on
    advance(120);
    EXPECT_EQ(device.Now(), (DateTime{2026, 1, 5, 12, 1, 0, 0}));
    // The device's jump is ignored: trusted time is still the simulated start plus 120 s.
    EXPECT_EQ(trusted.Now(), (DateTime{2026, 1, 1, 12, 2, 0, 0}));

    trusted.SetNow({2026, 2, 1, 0, 0, 0, 0});  // a test moves the trusted time alone
    advance(130);
    // Set at elapsed 120 and read at 130, so 10 s have passed. The device keeps its own date.
    EXPECT_EQ(trusted.Now(), (DateTime{2026, 2, 1, 0, 0, 10, 0}));
    EXPECT_EQ(device.Now(), (DateTime{2026, 1, 5, 12, 1, 10, 0}));

    trusted.FollowDevice();
    // Following the device again drops the trusted clock's own setting, but not in favour of the
    // device's moved date: the result is the original start plus 130 s.
    EXPECT_EQ(trusted.Now(), (DateTime{2026, 1, 1, 12, 2, 10, 0}));
    // A new simulated start is the world's true time: both follow it.
    device.SetSimulated({2027, 3, 3, 3, 3, 3, 0});
    // The new start was set at elapsed 130, so this total of 131 puts both clocks one second after
    // it.
    advance(131);
    EXPECT_EQ(trusted.Now(), (DateTime{2027, 3, 3, 3, 3, 4, 0}));
    EXPECT_EQ(device.Now(), (DateTime{2027, 3, 3, 3, 3, 4, 0}));
}
