#pragma once
// Content made ahead of its first use on worker threads, while the logo shows.
//
// Workers make plain data only (meshes as arrays, images, samples); the main thread turns a
// finished value into engine assets when it takes it. Whatever is asked for before a worker has
// got to it is made on the asking thread, and whatever a worker is making is waited for, so a run
// that never shows the logo (--scene, tests) still finds everything.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/Component.h"

namespace content {

template <class T>
class Ahead {
public:
    explicit Ahead(std::function<T()> make) : m_make(std::move(make)) {}

    /// Makes the value unless it is made, being made, or was taken. Any thread.
    void Make() {
        {
            std::lock_guard lock(m_mutex);
            if (m_state != State::Waiting) return;
            m_state = State::Making;
        }
        T value = m_make();
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
        m_state = State::Made;
        m_done.notify_all();
    }

    /// Made and not yet taken: Take() will not wait.
    bool Ready() const {
        std::lock_guard lock(m_mutex);
        return m_state == State::Made;
    }

    /// The value, once: made here when no worker started it, waited for when one has. A second
    /// Take makes it again.
    T Take() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_state != State::Making; });
        if (m_state == State::Made) {
            m_state = State::Taken;
            T value = std::move(*m_value);
            m_value.reset();
            return value;
        }
        m_state = State::Making;
        lock.unlock();
        T value = m_make();
        lock.lock();
        m_state = State::Taken;
        m_done.notify_all();
        return value;
    }

private:
    enum class State { Waiting, Making, Made, Taken };
    std::function<T()> m_make;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::Waiting;
    std::optional<T> m_value;
};

/// Whether StartMakingAhead starts anything (off by default, so tests make content where used).
void SetMakingAhead(bool on);
/// Starts the workers that make the main menu's and the rounds' content, in the order the game
/// needs it (menu first). Once per process; returns at once. Main thread, before the logo's first frame.
void StartMakingAhead();
/// Turns at most one finished piece of that content into engine assets, so that no single frame
/// pays for many. Main thread, once a frame while the logo shows; false once nothing is left.
bool TakeOneMadeAhead();
/// Waits for the workers (at exit, so none outlives the content it fills).
void StopMakingAhead();

/// Sits in the logo scene: starts the workers after the first frame, then takes one finished
/// piece a frame.
class MakeAheadDuringLogo : public engine::Component {
protected:
    void OnFrame() override;

private:
    int m_framesSeen = 0;
    bool m_started = false;
};

}  // namespace content
