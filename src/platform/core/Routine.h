#pragma once
// Timed routines as C++20 coroutines. A member function returning eng::Routine may
//   co_await eng::WaitForSeconds{1.5f};      // scaled game time
//   co_await eng::WaitForSecondsRealtime{1}; // unscaled
//   co_await eng::NextFrame{};               // resumes after the next frame's Update
//   co_await eng::WaitForFixedUpdate{};      // resumes after the next physics step
//   co_await OtherRoutine();                 // runs a nested routine to its end
// Start one with Component::StartCoroutine (or Engine::StartRoutine for process-long
// work); it runs synchronously up to its first wait.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class RoutineScheduler;

struct WaitForSeconds {
    double seconds;
};
struct WaitForSecondsRealtime {
    double seconds;
};
struct NextFrame {};
struct WaitForFixedUpdate {};

enum class WaitKind : uint8_t { Frame, Seconds, RealSeconds, FixedStep };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        promise_type* promise;
        WaitKind kind;
        double seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const;
        void await_resume() const noexcept {}
    };

    struct ChildAwaiter {
        promise_type* parent;
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> h) noexcept;
        void await_resume() const noexcept {}
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t record = 0;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        WaitAwaiter await_transform(WaitForSeconds w) { return {this, WaitKind::Seconds, w.seconds}; }
        WaitAwaiter await_transform(WaitForSecondsRealtime w) { return {this, WaitKind::RealSeconds, w.seconds}; }
        WaitAwaiter await_transform(NextFrame) { return {this, WaitKind::Frame, 0}; }
        WaitAwaiter await_transform(WaitForFixedUpdate) { return {this, WaitKind::FixedStep, 0}; }
        ChildAwaiter await_transform(Routine&& child) { return {this, child.Release()}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle Release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// A stoppable reference to a started routine. Stale handles are harmless.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* s, uint32_t index, uint32_t generation)
        : scheduler_(s), index_(index), generation_(generation) {}
    bool IsRunning() const;
    void Stop();
    explicit operator bool() const { return IsRunning(); }

private:
    RoutineScheduler* scheduler_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace eng
