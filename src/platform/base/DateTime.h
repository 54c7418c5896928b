#pragma once
// A calendar date-time (no time zone attached) with tick counts: 100-nanosecond
// intervals since 0001-01-01 00:00:00 of the same calendar.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400LL * kTicksPerSecond;

    int64_t Ticks() const;
    static DateTime FromTicks(int64_t ticks);
    int DayOfYear() const;  // 1..366
    DateTime AddSeconds(double seconds) const;
    // "YYYY-MM-DDTHH:MM:SS" (optionally ".mmm"); nullopt when malformed or out of range.
    static std::optional<DateTime> Parse(std::string_view iso);
    std::string ToIso() const;
    bool operator==(const DateTime&) const = default;
};

// Ticks of 1970-01-01 00:00:00.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;

}  // namespace eng
