#include "engine/AppPause.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine::App {
namespace {

struct Listeners {
    Listeners() { calling.reserve(16); }
    // Shared, so that a notification takes its snapshot of the list without copying the listeners.
    std::vector<std::pair<int, std::shared_ptr<const PauseListener>>> list;
    std::vector<std::shared_ptr<const PauseListener>> calling;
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
    s.list.emplace_back(s.nextId, std::make_shared<const PauseListener>(std::move(listener)));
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
    // A snapshot: a listener may remove itself or add another. A listener that notifies again
    // gets a snapshot of its own.
    std::vector<std::shared_ptr<const PauseListener>> nested;
    auto& listeners = s.calling.empty() ? s.calling : nested;
    for (const auto& entry : s.list) listeners.push_back(entry.second);
    for (const auto& listener : listeners) {
        try {
            if (*listener) (*listener)(paused);
        } catch (const std::exception& e) {
            Log::Error(std::string("application pause listener: ") + e.what());
        }
    }
    listeners.clear();
}

bool IsPaused() { return State().paused; }

}  // namespace engine::App
