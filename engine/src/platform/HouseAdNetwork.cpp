/*
 * Serves ads out of a fill source given in the settings and reports what becomes of them to their
 * listeners. An ad goes from Create through Load, whose answer lands in Filled, to Show; Tick, Tap
 * and Close then act on the one full-screen creative that may be up, while a banner just carries a
 * visible flag. Events go through Raise, which queues them on the worker, so a listener does not
 * run inside the call that caused its event. The free functions at the end work on the installed
 * network and answer with neutral defaults when it is not the house one.
 */
#include "engine/platform/HouseAdNetwork.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/AppPause.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "engine/Screen.h"

// One worker thread runs the fill source and raises every event, in the order they were caused,
// as a real network's callback thread would. Ad state is read from any thread, so it sits behind
// one mutex; listeners are called without it held. Tasks, events and the creative on screen keep
// their room, so showing an interstitial and handing on its events does not allocate.

namespace engine::ads {
namespace {

using Task = MainThread::Work;

// Post may be called from a running task too: that work lands in m_tasks and runs in a later
// batch, after everything already taken.
class Worker {
public:
    static constexpr size_t kRoom = 32;
    Worker() : m_thread([this] { Run(); }) {}
    // Run returns only when m_tasks is empty, so work still queued here, and work that those tasks
    // post in turn, is done before the join returns. A task must not destroy its own worker, since
    // a thread cannot join itself.
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Post(Task task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }
    // Checks m_busy as well as the list, because Run empties m_tasks before the batch has run. A
    // task that called this would wait for itself.
    void WaitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
    }

private:
    // Takes every waiting task at once and runs them in order; the two lists trade places.
    void Run() {
        std::vector<Task> batch;
        batch.reserve(kRoom);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty()) return;
            batch.swap(m_tasks);
            m_busy = true;
            // Unlocked while the batch runs, so that tasks and other threads can Post; new work
            // goes to the empty list just swapped in.
            lock.unlock();
            for (Task& task : batch) task();
            // Destroys the tasks with everything they captured, still outside the lock; the
            // capacity stays for the next swap.
            batch.clear();
            lock.lock();
            m_busy = false;
            if (m_tasks.empty()) m_idle.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::vector<Task> m_tasks = Reserved();
    static std::vector<Task> Reserved() {
        std::vector<Task> tasks;
        tasks.reserve(kRoom);
        return tasks;
    }
    bool m_busy = false, m_stop = false;
    std::thread m_thread;  // last: starts after the fields it uses
};

AdEventInfo Event(AdEvent event, std::string_view message = {}) {
    AdEventInfo info;
    info.event = event;
    info.message = message;
    return info;
}

// Room for a creative's texts, so that copying one in does not allocate.
void Reserve(Creative& c) {
    c.art.reserve(64);
    c.clickUrl.reserve(256);
}

// The two load flags are independent: during a reload `loaded` stays set, so the earlier creative
// can still be shown until Filled overwrites it.
struct AdObject {
    AdKind kind = AdKind::Banner;
    std::string unitId;
    std::shared_ptr<const AdListener> listener;  // shared, so an event is raised without copying it
    bool loaded = false, loading = false, visible = false;
    Creative creative;
};

// Fill sources, listeners, App::OpenURL and App::NotifyPause are called with m_mutex released: it
// is not recursive, and such code may call back into this class.
class HouseNetwork final : public AdNetwork {
public:
    explicit HouseNetwork(HouseSettings settings) : m_settings(std::move(settings)) {
        Reserve(m_shownCreative);
        Reserve(m_fillCreative);
        m_fillUnit.reserve(128);
        m_fillError.reserve(64);
    }

    void Initialize(const std::string&) override {}

    AdId Create(AdKind kind, const std::string& unitId, AdListener listener) override {
        std::lock_guard lock(m_mutex);
        const AdId id = m_nextId++;
        AdObject ad;
        ad.kind = kind;
        ad.unitId = unitId;
        ad.listener = std::make_shared<const AdListener>(std::move(listener));
        Reserve(ad.creative);
        m_ads[id] = std::move(ad);
        return id;
    }

    // Marks the ad as loading and asks one of two sources: asyncFill when set, which answers
    // through a callback, or else `fill`, called on the worker. Both end in Filled. A second Load
    // before the answer is ignored, so one request gives one Loaded or FailedToLoad.
    void Load(AdId id) override {
        AdKind kind;
        std::string unit;
        {
            // Kind and unit are copied out under the lock, because the ad may be destroyed while
            // the source is being asked.
            std::lock_guard lock(m_mutex);
            auto it = m_ads.find(id);
            if (it == m_ads.end() || it->second.loading) return;
            it->second.loading = true;
            kind = it->second.kind;
            unit = it->second.unitId;
        }
        if (m_settings.asyncFill) {
            // The answer may come after this network was replaced: it is then dropped.
            std::weak_ptr<bool> alive = m_alive;
            m_settings.asyncFill(kind, unit, [this, alive, id](bool filled, const Creative& creative, const std::string& error) {
                if (!alive.lock()) return;
                Filled(id, filled, creative, error.empty() && !filled ? "no fill" : error);
            });
            return;
        }
        m_worker.Post([this, id, kind] {
            // The worker's own creative, unit and error texts keep their room from fill to fill.
            {
                std::lock_guard lock(m_mutex);
                auto it = m_ads.find(id);
                if (it == m_ads.end()) return;
                m_fillUnit = it->second.unitId;
            }
            // Wipes what the previous fill left behind, since the source may leave a field
            // untouched.
            m_fillCreative.art.clear();
            m_fillCreative.clickUrl.clear();
            m_fillCreative.durationSeconds = Creative{}.durationSeconds;
            m_fillError = "no fill";
            // Without a fill source the load fails with the preset "no fill"; a source that
            // refuses may put its own reason there.
            const bool filled = m_settings.fill && m_settings.fill(kind, m_fillUnit, m_fillCreative, m_fillError);
            Filled(id, filled, m_fillCreative, m_fillError);
        });
    }

    bool IsLoaded(AdId id) const override {
        std::lock_guard lock(m_mutex);
        auto it = m_ads.find(id);
        // A full-screen creative cannot be shown over another, so none counts as ready meanwhile.
        if (it == m_ads.end() || !it->second.loaded) return false;
        return it->second.kind == AdKind::Banner || m_shown == 0;
    }

    void Show(AdId id) override {
        std::unique_lock lock(m_mutex);
        auto it = m_ads.find(id);
        if (it == m_ads.end() || !it->second.loaded) return;
        AdObject& ad = it->second;
        if (ad.kind == AdKind::Banner) {
            ad.visible = true;
            return;
        }
        if (m_shown != 0) return;  // one full-screen creative at a time
        ad.loaded = false;         // a creative is shown once
        m_shown = id;
        // A copy, so that loading the same ad again while it is on screen does not change what is
        // being shown.
        m_shownCreative = ad.creative;
        m_shownKind = ad.kind;
        m_shownSeconds = 0;
        lock.unlock();
        Raise(id, Event(AdEvent::Opening));
        if (m_shownKind == AdKind::Rewarded) Raise(id, Event(AdEvent::Started));
        App::NotifyPause(true);
    }

    const Creative* VisibleBanner() const {
        std::lock_guard lock(m_mutex);
        // Ids grow and the map is sorted by them, so of several visible banners the earliest
        // created one wins, here as in TapBanner.
        for (const auto& [id, ad] : m_ads)
            if (ad.kind == AdKind::Banner && ad.visible) return &ad.creative;
        return nullptr;
    }

    bool TapBanner() {
        AdId banner = 0;
        std::string link;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [id, ad] : m_ads)
                if (ad.kind == AdKind::Banner && ad.visible) {
                    banner = id;
                    link = ad.creative.clickUrl;
                    break;
                }
        }
        if (banner == 0) return false;
        if (!link.empty()) App::OpenURL(link);
        // Raised for a banner without a link as well; the return value says that a banner was
        // there to tap, not that a page was opened.
        Raise(banner, Event(AdEvent::LeavingApplication));
        return true;
    }

    void Hide(AdId id) override {
        std::lock_guard lock(m_mutex);
        auto it = m_ads.find(id);
        if (it != m_ads.end()) it->second.visible = false;
    }

    // Events of this ad that are still queued are dropped, because Raise looks the id up again
    // when its task runs.
    void Destroy(AdId id) override {
        std::lock_guard lock(m_mutex);
        m_ads.erase(id);
        if (m_shown == id) m_shown = 0;
    }

    int VisibleBannerHeight() const override {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, ad] : m_ads)
            if (ad.kind == AdKind::Banner && ad.visible) return BannerHeight();
        return 0;
    }

    // The creative on screen, main thread only.
    const Creative* Shown() const { return m_shown ? &m_shownCreative : nullptr; }
    // This and ShownSeconds keep the last creative's values after a Close; Shown() being null is
    // what tells that nothing is up.
    AdKind ShownKind() const { return m_shownKind; }
    double ShownSeconds() const { return m_shownSeconds; }

    // Clears m_shown before raising anything, so a listener that reacts to Closed already finds
    // other full-screen ads ready. The reward is queued ahead of Closed and the worker keeps that
    // order. False when nothing was on screen.
    bool Close(bool rewarded) {
        const AdId id = m_shown;
        if (id == 0) return false;
        {
            std::lock_guard lock(m_mutex);
            m_shown = 0;
        }
        if (rewarded) {
            AdEventInfo reward = Event(AdEvent::Rewarded);
            reward.rewardType = "coins";
            reward.rewardAmount = 1;
            Raise(id, reward);
        }
        Raise(id, Event(AdEvent::Closed));
        App::NotifyPause(false);
        return true;
    }

    bool Tap() {
        if (m_shown == 0) return false;
        if (!m_shownCreative.clickUrl.empty()) App::OpenURL(m_shownCreative.clickUrl);
        Raise(m_shown, Event(AdEvent::LeavingApplication));
        return true;
    }

    // Adds up screen time and closes what is due. A rewarded creative closes with its reward once
    // its duration is reached, headless or not; an interstitial waits for Close unless the run is
    // headless.
    void Tick(double seconds, bool headless) {
        if (m_shown == 0) return;
        m_shownSeconds += seconds;
        const double end = m_shownCreative.durationSeconds;
        const bool rewarded = m_shownKind == AdKind::Rewarded;
        if (rewarded && m_shownSeconds >= end) {
            Close(true);
            return;
        }
        if (!headless) return;
        // A negative rule waits for the creative's own duration, otherwise the rule is the time in
        // seconds. With a duration of 30 and a rule of 5, a rewarded creative closes at 5 without
        // a reward; with a rule of 40 the check above has already closed it at 30 with one.
        const double rule = m_settings.autoCloseSeconds;
        if ((rule < 0 && m_shownSeconds >= end) || (rule >= 0 && m_shownSeconds >= rule)) Close(rewarded && m_shownSeconds >= end);
    }

    void WaitIdle() { m_worker.WaitIdle(); }

private:
    // A height from the settings wins. Otherwise it steps with the screen: 400 gives 32, 401 to
    // 720 give 50, and 721 gives 90.
    int BannerHeight() const {
        if (m_settings.bannerHeight > 0) return m_settings.bannerHeight;
        const int screen = Screen::Height();
        return screen <= 400 ? 32 : screen <= 720 ? 50 : 90;
    }

    // Takes the source's answer, on the worker or on whichever thread asyncFill calls back from.
    // Clearing `loading` lets the next Load through, and a failed answer also takes away an
    // earlier creative's loaded state. An ad destroyed meanwhile gets no event.
    void Filled(AdId id, bool filled, const Creative& creative, const std::string& error) {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_ads.find(id);
            if (it == m_ads.end()) return;
            it->second.loading = false;
            it->second.loaded = filled;
            it->second.creative = creative;
        }
        Raise(id, filled ? Event(AdEvent::Loaded) : Event(AdEvent::FailedToLoad, error));
    }

    // The listener is looked up when the task runs, not when it is posted. Holding the shared
    // pointer keeps it alive through the call even if another thread destroys the ad meanwhile.
    void Raise(AdId id, AdEventInfo info) {
        m_worker.Post([this, id, info = std::move(info)] {
            std::shared_ptr<const AdListener> listener;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_ads.find(id);
                if (it == m_ads.end()) return;
                listener = it->second.listener;
            }
            if (listener && *listener) (*listener)(info);
        });
    }

    HouseSettings m_settings;
    // Async fill callbacks hold a weak pointer to this, which expires with the network; the value
    // itself is never read.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    mutable std::mutex m_mutex;
    std::map<AdId, AdObject> m_ads;
    // Starts at 1, so that 0 can mean "no ad" in m_shown and in TapBanner.
    AdId m_nextId = 1;
    AdId m_shown = 0;
    Creative m_shownCreative;
    AdKind m_shownKind = AdKind::Interstitial;
    double m_shownSeconds = 0;
    // Worker thread only.
    Creative m_fillCreative;
    std::string m_fillUnit, m_fillError;
    Worker m_worker;  // last: stopped (joined) before the state its tasks use goes
};

std::unique_ptr<AdNetwork>& Installed() {
    static std::unique_ptr<AdNetwork> network;
    return network;
}

// Null when nothing is installed yet or another kind of network is, so each caller below has to
// check.
HouseNetwork* House() { return dynamic_cast<HouseNetwork*>(Installed().get()); }

}  // namespace

// Creates a house network with default settings on first use. The reference is good only until the
// next InstallNetwork or UseHouseNetwork.
AdNetwork& Network() {
    if (!Installed()) Installed() = std::make_unique<HouseNetwork>(HouseSettings{});
    return *Installed();
}

// The old network is destroyed here, which first runs what its worker still has queued. Installing
// null makes the next Network() call create a default house network.
void InstallNetwork(std::unique_ptr<AdNetwork> network) { Installed() = std::move(network); }

void UseHouseNetwork(HouseSettings settings) { Installed() = std::make_unique<HouseNetwork>(std::move(settings)); }

const Creative* ShownCreative() { return House() ? House()->Shown() : nullptr; }
AdKind ShownKind() { return House() ? House()->ShownKind() : AdKind::Interstitial; }
double ShownSeconds() { return House() ? House()->ShownSeconds() : 0; }
// Closes without a reward, even for a rewarded creative; the reward comes from Tick alone.
bool CloseCreative() { return House() && House()->Close(false); }
bool TapCreative() { return House() && House()->Tap(); }
const Creative* VisibleBanner() { return House() ? House()->VisibleBanner() : nullptr; }
bool TapBanner() { return House() && House()->TapBanner(); }
void Tick(double realSeconds, bool headless) {
    if (House()) House()->Tick(realSeconds, headless);
}
// Waits for queued fills and events, including events that those fills raise. An asyncFill answer
// that has not arrived yet is not waited for. Must not be called from a listener, which runs on
// the worker itself.
void WaitForEvents() {
    if (House()) House()->WaitIdle();
}

}  // namespace engine::ads
