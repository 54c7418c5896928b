#pragma once
// The device's clock: local and UTC date-time and Unix milliseconds. In a windowed run it
// reads the system clock; in a headless run (and in tests) it is simulated: it starts at
// a given local date-time and advances with the engine's simulated real time. Tests can
// set it anywhere (forwards or backwards) to play a player changing the clock.
#include <cstdint>

#include "platform/DateTime.h"

namespace eng {

class DeviceClock {
public:
    // A simulated clock: local time `start` at simulated second `atSeconds` of the run.
    // utcOffsetSeconds is local minus UTC.
    void SetSimulated(const DateTime& startLocal, int utcOffsetSeconds = 0);
    // Uses the machine's clock and time zone.
    void SetSystem();
    bool simulated() const { return simulated_; }
    // Feeds the simulated clock with the run's elapsed (unscaled) seconds.
    void SetElapsed(double seconds) { elapsed_ = seconds; }
    // Jumps a simulated clock so that Now() returns local from this moment on.
    void SetNow(const DateTime& local);

    DateTime Now() const;     // local
    DateTime UtcNow() const;
    int64_t UnixMillis() const;
    int utcOffsetSeconds() const;

private:
    bool simulated_ = true;
    int64_t baseLocalTicks_ = 0;   // local ticks at elapsed == baseElapsed_
    double baseElapsed_ = 0;
    double elapsed_ = 0;
    int utcOffset_ = 0;
};

// The current local date-time independently of the device clock setting. On a phone this
// would come from a network time source; here it is fed by the device clock in a windowed
// run and by simulated time in a headless run. Tests move the device clock and this one
// independently.
class TamperResistantClock {
public:
    explicit TamperResistantClock(const DeviceClock& device) : device_(&device) {}
    DateTime Now() const;
    // Fixes this clock to follow simulated time from `local` on, apart from the device.
    void SetNow(const DateTime& local);
    void SetElapsed(double seconds) { elapsed_ = seconds; }
    // Follow the device clock again.
    void FollowDevice() { own_ = false; }

private:
    const DeviceClock* device_;
    bool own_ = false;
    int64_t baseTicks_ = 0;
    double baseElapsed_ = 0;
    double elapsed_ = 0;
};

}  // namespace eng
