/*
 * Turns the machine's clocks or a run's elapsed seconds into local, UTC and Unix readings. A
 * simulated reading is a base in ticks plus the seconds elapsed since that base was taken, so
 * elapsed time has to be up to date before a base is set. The device clock keeps two bases, the
 * shown time and the true time, and a player's change leaves the true one running. The
 * tamper-resistant clock reads that true time unless it has an anchor or a base of its own.
 */
#include "platform/base/DeviceClock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/base/ClockAnchor.h"

namespace eng {

namespace {

// Rounds to the nearest tick: 1.5 s gives 15,000,000. NaN and infinity count as 0 because llround
// has no defined result for them.
int64_t SecondsToTicks(double seconds) {
    return std::isfinite(seconds) ? static_cast<int64_t>(std::llround(seconds * DateTime::kTicksPerSecond)) : 0;
}

// The machine's clock in UTC ticks, and its current offset of local time.
int64_t MachineUtcTicks() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
}

int MachineUtcOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

// Plain division truncates toward zero; this rounds down, so moments before 1970 land in the right
// millisecond: -1 tick over 10,000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void DeviceClock::SetSimulated(const DateTime& startLocal, int utcOffsetSeconds) {
    simulated_ = true;
    baseLocalTicks_ = trueBaseTicks_ = startLocal.Ticks();
    baseElapsed_ = trueBaseElapsed_ = elapsed_;
    utcOffset_ = utcOffsetSeconds;
}

void DeviceClock::SetSystem() { simulated_ = false; }

DeviceClock::SystemReading DeviceClock::ReadSystem() {
    return {MachineUtcTicks(), MachineUtcOffset(), ClockAnchor::SystemBootTicks()};
}

DeviceClock::LaunchReading DeviceClock::ReadLaunch() {
    LaunchReading r;
    r.bootId = ClockAnchor::SystemBootId();
    r.clock = ReadSystem();
    return r;
}

int64_t DeviceClock::SystemUtcTicks() const { return holding_ ? held_.utcTicks : MachineUtcTicks(); }

int DeviceClock::SystemUtcOffset() const { return holding_ ? held_.utcOffsetSeconds : MachineUtcOffset(); }

void DeviceClock::SetNow(const DateTime& local) {
    // Runs only on the switch from the machine's clock; a second call skips it, so the true base
    // survives repeated changes.
    if (!simulated_) {
        // The true time stays the machine's; only the device's reading jumps.
        utcOffset_ = SystemUtcOffset();
        trueBaseTicks_ = SystemUtcTicks() + static_cast<int64_t>(utcOffset_) * DateTime::kTicksPerSecond;
        trueBaseElapsed_ = elapsed_;
        simulated_ = true;
    }
    baseLocalTicks_ = local.Ticks();
    baseElapsed_ = elapsed_;
}

int64_t DeviceClock::LocalTicks() const {
    if (!simulated_) return SystemUtcTicks() + static_cast<int64_t>(SystemUtcOffset()) * DateTime::kTicksPerSecond;
    return baseLocalTicks_ + SecondsToTicks(elapsed_ - baseElapsed_);
}

// The caller passes its own elapsed time, since the tamper-resistant clock is fed separately from
// this one.
int64_t DeviceClock::TrueLocalTicks(double elapsed) const {
    if (!simulated_) return LocalTicks();
    return trueBaseTicks_ + SecondsToTicks(elapsed - trueBaseElapsed_);
}

DateTime DeviceClock::Now() const { return DateTime::FromTicks(LocalTicks()); }

DateTime DeviceClock::UtcNow() const {
    if (!simulated_) return DateTime::FromTicks(SystemUtcTicks());
    return DateTime::FromTicks(LocalTicks() - static_cast<int64_t>(utcOffsetSeconds()) * DateTime::kTicksPerSecond);
}

int64_t DeviceClock::UnixMillis() const {
    if (!simulated_) return FloorDiv(SystemUtcTicks() - kUnixEpochTicks, 10'000);
    const int64_t utc = LocalTicks() - static_cast<int64_t>(utcOffset_) * DateTime::kTicksPerSecond;
    return FloorDiv(utc - kUnixEpochTicks, 10'000);
}

int DeviceClock::utcOffsetSeconds() const { return simulated_ ? utcOffset_ : SystemUtcOffset(); }

DateTime TamperResistantClock::Now() const {
    if (bootNow_ && !own_)
        return DateTime::FromTicks(UtcTicks() + static_cast<int64_t>(anchorOffset_) * DateTime::kTicksPerSecond);
    if (own_) return DateTime::FromTicks(baseTicks_ + SecondsToTicks(elapsed_ - baseElapsed_));
    return DateTime::FromTicks(device_->TrueLocalTicks(elapsed_));
}

void TamperResistantClock::Anchor(int64_t utcAtAnchor, int64_t bootAtAnchor, int utcOffsetSeconds,
                                  int64_t (*bootNow)()) {
    own_ = false;
    anchorUtc_ = utcAtAnchor;
    anchorBoot_ = bootAtAnchor;
    anchorOffset_ = utcOffsetSeconds;
    bootNow_ = bootNow;
}

// Now() and this method call each other, but both test the same condition, so the calls end: an
// anchored clock is computed here, any other in Now(). With an anchor at UTC 1000 and boot 200,
// boot 250 reads 1050.
int64_t TamperResistantClock::UtcTicks() const {
    if (bootNow_ && !own_) return anchorUtc_ + (BootNow() - anchorBoot_);
    return Now().Ticks() - static_cast<int64_t>(device_->utcOffsetSeconds()) * DateTime::kTicksPerSecond;
}

int64_t TamperResistantClock::BootNow() const { return device_->holding_ ? device_->held_.bootTicks : bootNow_(); }

void TamperResistantClock::SetNow(const DateTime& local) {
    // Takes precedence over an anchor, whose fields stay set but are bypassed until Anchor()
    // clears this flag.
    own_ = true;
    baseTicks_ = local.Ticks();
    baseElapsed_ = elapsed_;
}

}  // namespace eng
