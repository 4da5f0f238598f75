#include "engine/AppPause.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine::App {
namespace {

struct Listeners {
    std::vector<std::pair<int, PauseListener>> list;
    int nextId = 1;
    bool paused = false;
};

Listeners& State() {
    static Listeners state;
    return state;
}

}  // namespace

int OnPause(PauseListener listener) {
    Listeners& s = State();
    s.list.emplace_back(s.nextId, std::move(listener));
    return s.nextId++;
}

void RemovePauseListener(int id) {
    auto& list = State().list;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

void NotifyPause(bool paused) {
    Listeners& s = State();
    if (s.paused == paused) return;
    s.paused = paused;
    // A copy: a listener may remove itself or add another.
    const auto listeners = s.list;
    for (const auto& [id, listener] : listeners) {
        try {
            listener(paused);
        } catch (const std::exception& e) {
            Log::Error(std::string("application pause listener: ") + e.what());
        }
    }
}

bool IsPaused() { return State().paused; }

}  // namespace engine::App
