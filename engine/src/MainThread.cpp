#include "engine/MainThread.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine::MainThread {
namespace {
constexpr std::size_t kRoom = 64;

// Two lists that trade places each frame, so both keep their room.
struct Queue {
    Queue() {
        posted.reserve(kRoom);
        running.reserve(kRoom);
    }
    std::mutex mutex;
    std::vector<Work> posted;
    std::vector<Work> running;
    bool inRun = false;  // main thread only
};

Queue& Q() {
    static Queue queue;
    return queue;
}

void RunAll(std::vector<Work>& batch) {
    for (Work& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("posted work failed: ") + e.what());
        }
    }
    batch.clear();
}
}  // namespace

void Post(Work work) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.posted.push_back(std::move(work));
}

void RunPosted() {
    Queue& q = Q();
    // Posted work that runs the queue itself gets a list of its own.
    std::vector<Work> nested;
    std::vector<Work>& batch = q.inRun ? nested : q.running;
    {
        std::lock_guard lock(q.mutex);
        if (q.posted.empty()) return;
        batch.swap(q.posted);
    }
    if (&batch == &nested) {
        RunAll(batch);
        return;
    }
    q.inRun = true;
    try {
        RunAll(batch);
    } catch (...) {
        q.inRun = false;
        batch.clear();
        throw;
    }
    q.inRun = false;
}

}  // namespace engine::MainThread
