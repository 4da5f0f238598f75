#include "content/Ahead.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "content/EngineAssets.h"
#include "content/procedural/Textures.h"
#include "content/scenes/ArenaDressing.h"
#include "content/scenes/MainMenuScene.h"
#include "content/templates/GameplayTemplates.h"
#include "content/templates/ShellTemplates.h"

namespace content {

namespace {

// Two workers: the menu's three fruit and its background are ready within the logo's first
// second on a loaded machine, and the rest of the 3 s covers the rounds.
constexpr int kWorkers = 2;

class Workers {
public:
    explicit Workers(std::vector<std::function<void()>> jobs) : m_jobs(std::move(jobs)) {
        for (int i = 0; i < kWorkers; ++i)
            m_threads.emplace_back([this](std::stop_token stop) {
                for (size_t job = m_next++; job < m_jobs.size() && !stop.stop_requested(); job = m_next++) m_jobs[job]();
            });
    }
    // Each worker finishes the job in hand; the rest is made on demand if ever asked for.
    ~Workers() { Stop(); }
    void Stop() {
        for (std::jthread& t : m_threads) t.request_stop();
        for (std::jthread& t : m_threads)
            if (t.joinable()) t.join();
    }

private:
    std::vector<std::function<void()>> m_jobs;
    std::atomic<size_t> m_next{0};
    std::vector<std::jthread> m_threads;
};

std::unique_ptr<Workers> g_workers;
std::atomic<bool> g_enabled{false};

}  // namespace

void SetMakingAhead(bool on) { g_enabled = on; }

void StartMakingAhead() {
    if (g_workers || !g_enabled) return;
    // Read here: the preference store is the engine's, and workers stay out of it.
    const int background = StoredBackgroundKind();
    std::vector<std::function<void()>> jobs;
    jobs.emplace_back([] { PregenerateMainMenuFruit(); });
    jobs.emplace_back([background] { PregenerateBackground(background); });
    jobs.emplace_back([] { PregenerateSound("music_menu"); });
    jobs.emplace_back([] { PregenerateThrownAssets(); });
    for (const char* name : {"music_round", "bomb_impact", "bomb_explosion", "fail", "click", "slow_motion"})
        jobs.emplace_back([name] { PregenerateSound(name); });
    // Every store a job fills exists before the workers do, so none is destroyed under them.
    TakeOneMadeAhead();
    g_workers = std::make_unique<Workers>(std::move(jobs));
    // Registered after those stores were made, so it runs before they are destroyed.
    std::atexit(StopMakingAhead);
}

bool TakeOneMadeAhead() { return TakeThrownMadeAhead() || TakeBackgroundMadeAhead() || TakeSoundMadeAhead(); }

void StopMakingAhead() {
    if (g_workers) g_workers->Stop();
}

void MakeAheadDuringLogo::OnFrame() {
    // From the second frame: the first one, which opens the window, gets the machine to itself.
    if (!m_started) {
        m_started = m_framesSeen++ > 0;
        if (m_started) StartMakingAhead();
        return;
    }
    TakeOneMadeAhead();
}

}  // namespace content
