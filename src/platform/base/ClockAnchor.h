#pragma once
// Where the tamper-resistant clock of a desktop run stands: a trusted UTC time paired
// with a reading of the kernel's boot-time clock, which the wall-clock setting cannot
// move. Within one boot the trusted time is the anchor's plus the boot-time clock's
// advance since it, whatever the wall clock says. A new boot (the boot-time clock starts
// again) has no link to the last one: the wall clock is taken as it is, but never behind
// the last time trusted before. There is no network time source: a player who moves the
// clock forward and reboots gains that jump once; moving it back gains nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct ClockAnchor {
    std::string bootId;     // the kernel's id of the boot the anchor was taken in
    int64_t bootTicks = 0;  // the boot-time clock at the anchor, 100 ns ticks
    int64_t utcTicks = 0;   // the trusted UTC time at the anchor, DateTime ticks

    // Trusted UTC ticks at boot-time reading `bootNow`.
    int64_t UtcAt(int64_t bootNow) const { return utcTicks + (bootNow - bootTicks); }

    // The anchor of a run starting now. `stored` is the anchor kept from an earlier run,
    // `lastTrustedUtc` the latest trusted time kept (0: none).
    static ClockAnchor ForRun(const std::optional<ClockAnchor>& stored, int64_t lastTrustedUtc, std::string_view bootId,
                              int64_t bootNow, int64_t wallUtcNow);

    // "bootId;bootTicks;utcTicks"; Decode refuses anything else.
    std::string Encode() const;
    static std::optional<ClockAnchor> Decode(std::string_view text);

    // The machine's readings: boot id (empty when unknown), boot-time clock, wall clock.
    static std::string SystemBootId();
    static int64_t SystemBootTicks();
    static int64_t SystemUtcTicks();
};

}  // namespace eng
