#pragma once
// Owns the started routines and resumes them at their wait points. Routine records and
// wait lists are reused, so a steady state of waiting and resuming allocates nothing.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace eng {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // owner may be null (a process-long routine). Runs the routine up to its first wait.
    RoutineHandle Start(Routine routine, Component* owner);
    bool IsRunning(uint32_t index, uint32_t generation) const;
    void Stop(uint32_t index, uint32_t generation);

    // Resumes routines due in the frame phase (frames, seconds) or after a physics step.
    void ResumeFrame(double scaledTime, double realTime);
    void ResumeFixedStep();
    size_t activeCount() const { return active_; }
    // Drops every routine (engine teardown).
    void Clear();

    // Called by awaiters.
    void Park(uint32_t record, std::coroutine_handle<> leaf, WaitKind kind, double seconds);
    void Finished(uint32_t record);
    // An owner of routines stopped them or died (Component::StopRoutines): the next frame
    // pass checks every parked routine's owner again.
    void OwnerStopped() { ++ownerStops_; }
    void SetClock(const double* scaledTime, const double* realTime) {
        scaledTime_ = scaledTime;
        realTime_ = realTime;
    }

private:
    struct Record {
        Routine::Handle root;
        std::coroutine_handle<> leaf;
        Component* owner = nullptr;
        std::shared_ptr<const LifeToken> ownerLife;
        uint32_t epoch = 0;
        uint32_t generation = 1;
        double wakeAt = 0;
        WaitKind kind = WaitKind::Frame;
        bool inUse = false;
        bool running = false;
        bool finished = false;
        bool stopRequested = false;
    };
    bool OwnerValid(const Record& r) const;
    void Resume(uint32_t index);
    void Release(uint32_t index);
    void Kill(uint32_t index);

    std::vector<Record> records_;
    std::vector<uint32_t> free_;
    struct Parked {
        uint32_t index;
        uint32_t generation;
    };
    // Resumes the due routines of one list; the rest stay parked in it, in order.
    template <class IsDue>
    void ResumeParked(std::vector<Parked>& list, IsDue isDue);
    std::vector<Parked> frameList_, fixedList_, scratch_;
    // A frame pass over routines none of which is due, and none of whose owners stopped,
    // keeps each where it is: the pass is skipped. What is parked in frameList_ is due no
    // sooner than these (stale entries may make them early, never late).
    void NoteFrameWait(const Record& r);
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    bool nextFrameParked_ = false;
    double earliestScaled_ = kNever, earliestReal_ = kNever;
    uint64_t ownerStops_ = 0, ownerStopsChecked_ = 0;
    const double* scaledTime_ = nullptr;
    const double* realTime_ = nullptr;
    size_t active_ = 0;
};

}  // namespace eng
