#pragma once
// Resumable routines on C++20 coroutines. A routine belongs to the component that
// started it (Component::StartRoutine), runs at once up to its first wait, and is
// resumed by the frame loop when its wait is over:
//
//     engine::Routine Blink() {
//         while (true) { co_await engine::Wait::Seconds(0.2f); Toggle(); }
//     }
//
// Waits never finish in the frame in which they began, except EndOfFrame, which
// finishes at the end of that same frame.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Kind { Resume, NextFrame, GameTime, RealTime, EndOfFrame, Until, Child };
    Kind kind = Kind::Resume;
    double until = 0;                  // GameTime / RealTime: the clock value to reach
    long long frame = 0;               // the frame in which the wait began
    bool beganAtEndOfFrame = false;    // EndOfFrame: it began in an end-of-frame stage
    std::function<bool()> predicate;   // Until
    std::coroutine_handle<> child;     // Child: the awaited routine's frame
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Frames come from a recycling pool, so that starting routines in a running round
        // costs no heap allocation once the pool has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    /// Puts frames of every size up to maxBytes in this thread's pool until each size has
    /// perSize free ones: a scene that starts many routines at once can make them at its load.
    static void ReserveFrames(std::size_t maxBytes, int perSize);
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }

    // Awaiting a routine inside another runs it as a child: the parent goes on when it ends.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume();

    Handle NativeHandle() const { return m_handle; }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

namespace Wait {

struct Awaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Seconds of scaled game time; stands still while the time scale is 0.
Awaiter Seconds(float seconds);
/// Seconds of real time, unaffected by the time scale.
Awaiter RealSeconds(float seconds);
/// Until the routines stage of the next frame.
Awaiter NextFrame();
/// Until the end of this frame, after rendering.
Awaiter EndOfFrame();
/// Until the predicate holds, checked once per frame from the next frame on.
Awaiter Until(std::function<bool()> predicate);

}  // namespace Wait

namespace detail {
enum class RoutineStage { Frame, EndOfFrame };
/// Advances a routine whose wait may be over; returns true when it has finished.
/// Rethrows an exception the routine let escape.
bool AdvanceRoutine(Routine::Handle h, RoutineStage stage);
/// Runs a freshly created routine up to its first wait.
bool StartRoutineNow(Routine::Handle h);
}  // namespace detail

}  // namespace engine
