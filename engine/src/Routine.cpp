/*
 * Runs coroutines as engine routines: starts them, decides at each stage of a frame whether their
 * wait is over, and resumes them. An awaited Wait stores its condition in the promise of the
 * routine that suspends, and an awaited Routine is recorded there as the child. AdvanceRoutine
 * goes from the outermost routine down to the innermost child and resumes from there upwards. An
 * error stays in the promise until it is rethrown, to the parent through await_resume or to
 * whoever advances the outermost routine.
 */
#include "engine/Routine.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {
namespace {

// Free lists of coroutine frames by size class (64-byte steps up to 4 KiB). Per thread, as a
// frame is made and freed on the thread that runs the routine.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;

// The link is written into the freed frame's own memory, so the lists need no storage beyond their
// heads.
struct FreeFrame {
    FreeFrame* next;
};

struct FramePool {
    FreeFrame* heads[kFrameClasses] = {};
    ~FramePool() {
        for (FreeFrame*& head : heads)
            while (head) ::operator delete(std::exchange(head, head->next));
    }
};

thread_local FramePool t_framePool;

// Rounds up: 1 to 64 bytes give class 1, 65 give class 2 and 4032 give class 63, the last one
// pooled. Larger frames go to the plain heap.
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }

RoutineWait::Kind KindOf(Routine::Handle h) { return h.promise().wait.kind; }

void RethrowIfFailed(Routine::Handle h) {
    // The exchange empties the promise, so one failure is thrown only once.
    if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, nullptr));
}

bool WaitIsOver(Routine::Handle h, detail::RoutineStage stage) {
    RoutineWait& w = h.promise().wait;
    const long long frame = Time::FrameNumber();
    if (w.kind == RoutineWait::Kind::EndOfFrame) {
        // A wait begun before the end-of-frame stage ends in that same frame. One begun within the
        // stage in frame 10 ends in frame 11, or a loop on it could run again in the same stage.
        return stage == detail::RoutineStage::EndOfFrame && (frame > w.frame || !w.beganAtEndOfFrame);
    }
    if (stage != detail::RoutineStage::Frame) return false;
    // A new frame must have begun, so even Seconds(0) or an Until that is already true waits for
    // the next one.
    if (frame <= w.frame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::Resume:
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::GameTime: return Time::GameSecondsExact() >= w.until;
        case RoutineWait::Kind::RealTime: return Time::RealSeconds() >= w.until;
        case RoutineWait::Kind::Until: return w.predicate();
        case RoutineWait::Kind::EndOfFrame:
        case RoutineWait::Kind::Child: return false;
    }
    return false;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = FrameClass(size);
    if (cls >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* frame = t_framePool.heads[cls]) {
        t_framePool.heads[cls] = frame->next;
        return frame;
    }
    // Allocates the full class size, not the size asked for, so that a later frame of the same
    // class fits when the block is reused.
    return ::operator new(cls * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t cls = FrameClass(size);
    if (cls >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = t_framePool.heads[cls];
    t_framePool.heads[cls] = free;
}

// Tops up the calling thread's lists until each class up to maxBytes holds at least perSize
// frames, counting those already there. Sizes beyond the pool are cut to its last class.
void Routine::ReserveFrames(std::size_t maxBytes, int perSize) {
    const std::size_t top = std::min(FrameClass(maxBytes), kFrameClasses - 1);
    for (std::size_t cls = 1; cls <= top; ++cls) {
        int have = 0;
        for (FreeFrame* f = t_framePool.heads[cls]; f && have < perSize; f = f->next) ++have;
        for (; have < perSize; ++have) {
            auto* frame = static_cast<FreeFrame*>(::operator new(cls * kFrameStep));
            frame->next = t_framePool.heads[cls];
            t_framePool.heads[cls] = frame;
        }
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// Runs the child at once up to its first suspension, and suspends the parent only if the child is
// still waiting. A child that fails before then throws from here into the parent.
bool Routine::await_suspend(Handle parent) {
    if (detail::StartRoutineNow(m_handle)) return false;  // finished at once: the parent goes straight on
    RoutineWait& w = parent.promise().wait;
    w = RoutineWait{};
    w.kind = RoutineWait::Kind::Child;
    w.child = m_handle;
    return true;
}

void Routine::await_resume() { RethrowIfFailed(m_handle); }

namespace Wait {

void Awaiter::await_suspend(Routine::Handle h) {
    // The frame is stamped when the routine suspends, while the end time of a timed wait was
    // already fixed when the awaiter was made.
    wait.frame = Time::FrameNumber();
    wait.beganAtEndOfFrame = Time::InEndOfFrame();
    h.promise().wait = std::move(wait);
}

Awaiter Seconds(float seconds) {
    Awaiter a;
    a.wait.kind = RoutineWait::Kind::GameTime;
    a.wait.until = Time::GameSecondsExact() + seconds;
    return a;
}

Awaiter RealSeconds(float seconds) {
    Awaiter a;
    a.wait.kind = RoutineWait::Kind::RealTime;
    a.wait.until = Time::RealSeconds() + seconds;
    return a;
}

Awaiter NextFrame() {
    Awaiter a;
    a.wait.kind = RoutineWait::Kind::NextFrame;
    return a;
}

Awaiter EndOfFrame() {
    Awaiter a;
    a.wait.kind = RoutineWait::Kind::EndOfFrame;
    return a;
}

Awaiter Until(std::function<bool()> predicate) {
    Awaiter a;
    a.wait.kind = RoutineWait::Kind::Until;
    a.wait.predicate = std::move(predicate);
    return a;
}

}  // namespace Wait

namespace detail {

bool StartRoutineNow(Routine::Handle h) {
    h.promise().wait = RoutineWait{};
    h.resume();
    if (h.done()) RethrowIfFailed(h);
    return h.done();
}

namespace {
// Does not rethrow: a child's error reaches its parent through Routine::await_resume.
bool Advance(Routine::Handle h, RoutineStage stage) {
    if (h.done()) return true;
    if (KindOf(h) == RoutineWait::Kind::Child) {
        // The stage is handed down the chain, so the innermost routine's wait decides whether
        // anything runs.
        auto child = Routine::Handle::from_address(h.promise().wait.child.address());
        if (!child.done() && !Advance(child, stage)) return false;
        // The child has ended: the parent goes on in this same stage.
    } else if (!WaitIsOver(h, stage)) {
        return false;
    }
    h.resume();
    return h.done();
}
}  // namespace

bool AdvanceRoutine(Routine::Handle h, RoutineStage stage) {
    const bool done = Advance(h, stage);
    if (done) RethrowIfFailed(h);
    return done;
}

}  // namespace detail
}  // namespace engine
