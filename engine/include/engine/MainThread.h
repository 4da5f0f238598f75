#pragma once
// Work handed to the main thread by other threads; it runs at the start of the next frame.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine::MainThread {

/// A callable moved into a slot of its own. Captures up to kInlineBytes (an ad event with its
/// handler, a finished request) are kept in place, so posting them does not allocate; larger
/// ones go to the heap.
class Work {
public:
    static constexpr std::size_t kInlineBytes = 192;

    Work() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Work>>>
    Work(F&& f) {  // NOLINT: implicit, so that Post takes a lambda as it stands
        using Fn = std::decay_t<F>;
        if constexpr (sizeof(Fn) <= kInlineBytes && alignof(Fn) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<Fn>) {
            ::new (static_cast<void*>(m_inline)) Fn(std::forward<F>(f));
            m_ops = &kInlineOps<Fn>;
        } else {
            *reinterpret_cast<Fn**>(m_inline) = new Fn(std::forward<F>(f));
            m_ops = &kHeapOps<Fn>;
        }
    }
    Work(Work&& other) noexcept { Take(other); }
    Work& operator=(Work&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    ~Work() { Reset(); }

    explicit operator bool() const { return m_ops != nullptr; }
    void operator()() { m_ops->run(m_inline); }
    void Reset() {
        if (m_ops) m_ops->destroy(m_inline);
        m_ops = nullptr;
    }

private:
    struct Ops {
        void (*run)(void*);
        void (*move)(void* to, void* from);  // leaves `from` destroyed
        void (*destroy)(void*);
    };
    template <class Fn>
    static constexpr Ops kInlineOps{
        [](void* p) { (*static_cast<Fn*>(p))(); },
        [](void* to, void* from) {
            ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
            static_cast<Fn*>(from)->~Fn();
        },
        [](void* p) { static_cast<Fn*>(p)->~Fn(); }};
    template <class Fn>
    static constexpr Ops kHeapOps{
        [](void* p) { (**static_cast<Fn**>(p))(); },
        [](void* to, void* from) { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
        [](void* p) { delete *static_cast<Fn**>(p); }};

    void Take(Work& other) noexcept {
        m_ops = other.m_ops;
        if (m_ops) m_ops->move(m_inline, other.m_inline);
        other.m_ops = nullptr;
    }

    alignas(std::max_align_t) unsigned char m_inline[kInlineBytes];
    const Ops* m_ops = nullptr;
};

/// Safe from any thread. Does not allocate while fewer than a few dozen pieces of work wait and
/// each fits in a Work's own room.
void Post(Work work);
/// Runs what was posted so far (the frame loop calls it once per frame).
void RunPosted();

}  // namespace engine::MainThread
