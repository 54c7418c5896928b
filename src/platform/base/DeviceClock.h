#pragma once
// The device's clock: local and UTC date-time and Unix milliseconds. In a windowed run it
// reads the system clock; in a headless run (and in tests) it is simulated: it starts at
// a given local date-time and advances with the engine's simulated real time. Tests can
// set it anywhere (forwards or backwards) to play a player changing the clock.
#include <cstdint>
#include <string>

#include "platform/base/DateTime.h"

namespace eng {

class DeviceClock {
public:
    // A simulated clock showing local time `startLocal` from the current elapsed time on.
    // This is the true time of the simulated world: the tamper-resistant clock follows it.
    // utcOffsetSeconds is local minus UTC.
    void SetSimulated(const DateTime& startLocal, int utcOffsetSeconds = 0);
    // Uses the machine's clock and time zone.
    void SetSystem();
    // One reading of the machine's clocks. A recording reads it once a frame and holds the
    // clock there (Hold) so that the frame sees one time; a replay holds it at what was read.
    // The boot-time clock is in it because the tamper-resistant clock follows that one.
    struct SystemReading {
        int64_t utcTicks = 0;
        int32_t utcOffsetSeconds = 0;
        int64_t bootTicks = 0;  // ClockAnchor::SystemBootTicks
    };
    // A session's first reading and the id of the boot it was taken in: what the trusted
    // clock's anchor is made of, so a recording keeps it and a replay gives it back.
    struct LaunchReading {
        SystemReading clock;
        std::string bootId;
    };
    static SystemReading ReadSystem();
    static LaunchReading ReadLaunch();
    void Hold(const SystemReading& reading) {
        held_ = reading;
        holding_ = true;
    }
    void Release() { holding_ = false; }
    bool simulated() const { return simulated_; }
    // Feeds the simulated clock with the run's elapsed (unscaled) seconds.
    void SetElapsed(double seconds) { elapsed_ = seconds; }
    // The player sets the device clock: Now() returns `local` from this moment on and
    // advances from there. Only the device clock moves; the true time does not. On a
    // system clock this switches to a simulated one (keeping the machine's UTC offset).
    void SetNow(const DateTime& local);

    DateTime Now() const;  // local
    DateTime UtcNow() const;
    int64_t UnixMillis() const;
    int utcOffsetSeconds() const;

private:
    friend class TamperResistantClock;
    int64_t LocalTicks() const;
    int64_t TrueLocalTicks(double elapsed) const;
    int64_t SystemUtcTicks() const;
    int SystemUtcOffset() const;

    bool simulated_ = true;
    int64_t baseLocalTicks_ = 0;  // local ticks at elapsed == baseElapsed_
    double baseElapsed_ = 0;
    int64_t trueBaseTicks_ = 0;  // the same, unaffected by SetNow
    double trueBaseElapsed_ = 0;
    double elapsed_ = 0;
    int utcOffset_ = 0;
    SystemReading held_;
    bool holding_ = false;
};

// The current local date-time independently of the device clock setting. On a phone this
// would come from a network time source. In a headless run it follows simulated time: the
// start given to SetSimulated, ignoring the device's SetNow jumps. In a windowed run on
// the machine's clock it is anchored (see ClockAnchor): it advances with the boot-time
// clock from a kept anchor, whatever the system clock is set to. Tests move the device
// clock and this one independently.
class TamperResistantClock {
public:
    explicit TamperResistantClock(const DeviceClock& device) : device_(&device) {}
    DateTime Now() const;
    // Follows `bootNow` (a monotonic clock in 100 ns ticks) from an anchor: UTC ticks
    // `utcAtAnchor` at reading `bootAtAnchor`, shown in local time with `utcOffsetSeconds`.
    // While the device clock is held, the boot-time clock is the held reading's instead.
    void Anchor(int64_t utcAtAnchor, int64_t bootAtAnchor, int utcOffsetSeconds, int64_t (*bootNow)());
    bool anchored() const { return bootNow_ != nullptr; }
    // The trusted UTC time now (anchored clocks; otherwise Now() less the device's offset).
    int64_t UtcTicks() const;
    // Fixes this clock to follow simulated time from `local` on, apart from the device.
    void SetNow(const DateTime& local);
    void SetElapsed(double seconds) { elapsed_ = seconds; }
    // Follow the device clock's true time again.
    void FollowDevice() {
        own_ = false;
        bootNow_ = nullptr;
    }

private:
    int64_t BootNow() const;

    const DeviceClock* device_;
    bool own_ = false;
    int64_t (*bootNow_)() = nullptr;
    int64_t anchorUtc_ = 0;
    int64_t anchorBoot_ = 0;
    int anchorOffset_ = 0;
    int64_t baseTicks_ = 0;
    double baseElapsed_ = 0;
    double elapsed_ = 0;
};

}  // namespace eng
