#include "engine/MainThread.h"

#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace engine::MainThread {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_posted;
}  // namespace

void Post(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    g_posted.push_back(std::move(work));
}

void RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        if (g_posted.empty()) return;
        batch.swap(g_posted);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("posted work failed: ") + e.what());
        }
    }
}

}  // namespace engine::MainThread
