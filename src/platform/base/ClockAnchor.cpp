/*
 * Pairs a UTC time with a boot-clock reading and carries the pair between runs as text. ForRun
 * touches no clock itself: boot id, boot ticks and wall time come in as arguments, in the forms
 * the System functions return. Encode and Decode share one format, so a change to either must be
 * matched in the other.
 */
#include "platform/base/ClockAnchor.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>

#include "platform/base/DateTime.h"

namespace eng {

ClockAnchor ClockAnchor::ForRun(const std::optional<ClockAnchor>& stored, int64_t lastTrustedUtc,
                                std::string_view bootId, int64_t bootNow, int64_t wallUtcNow) {
    // The same boot, and a boot-time reading that has not gone back: the anchor holds.
    if (stored && !bootId.empty() && stored->bootId == bootId && bootNow >= stored->bootTicks) return *stored;
    ClockAnchor a;
    a.bootId = std::string(bootId);
    a.bootTicks = bootNow;
    // The later of the two wins: a wall clock at 500 with 800 already trusted starts at 800.
    a.utcTicks = std::max(wallUtcNow, lastTrustedUtc);
    return a;
}

std::string ClockAnchor::Encode() const {
    return bootId + ";" + std::to_string(bootTicks) + ";" + std::to_string(utcTicks);
}

std::optional<ClockAnchor> ClockAnchor::Decode(std::string_view text) {
    const size_t a = text.find(';');
    if (a == std::string_view::npos) return std::nullopt;
    const size_t b = text.find(';', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    ClockAnchor out;
    out.bootId = std::string(text.substr(0, a));
    const auto number = [](std::string_view s, int64_t& v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character it cannot use, so the end check refuses "12x" or
        // a third semicolon.
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    if (out.bootId.empty() || !number(text.substr(a + 1, b - a - 1), out.bootTicks) ||
        !number(text.substr(b + 1), out.utcTicks) || out.bootTicks < 0 || out.utcTicks < 0)
        return std::nullopt;
    return out;
}

std::string ClockAnchor::SystemBootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    // An unreadable file leaves this empty, which ForRun never matches and Decode refuses.
    return id;
}

int64_t ClockAnchor::SystemBootTicks() {
    timespec ts{};
    // CLOCK_BOOTTIME counts time spent suspended; the fallback does not.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * DateTime::kTicksPerSecond + ts.tv_nsec / 100;
}

int64_t ClockAnchor::SystemUtcTicks() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
}

}  // namespace eng
