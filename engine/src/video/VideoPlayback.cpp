/*
 * Plays a video file into a texture. Open starts a worker thread that decodes into a small ring of
 * slots, and OnFrame advances m_clock and shows the newest frame that is due. The two sides meet
 * in Shared: the worker reports frames, the end and errors there, and the player alone changes
 * m_state from them. JoinWorker must run before Shared or the thread is replaced, and without the
 * mutex held.
 */
#include "engine/video/VideoPlayback.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Modules.h"
#include "engine/Time.h"
#include "video/VideoModule.h"

namespace engine {

// There is no default case, so a compiler can warn about a state without a name; "?" is left for a
// value outside the enum.
const char* ToString(VideoState state) {
    switch (state) {
        case VideoState::Idle: return "idle";
        case VideoState::Preparing: return "preparing";
        case VideoState::Ready: return "ready";
        case VideoState::Playing: return "playing";
        case VideoState::Paused: return "paused";
        case VideoState::Ended: return "ended";
        case VideoState::Error: return "error";
    }
    return "?";
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// The decoder lives in the video module, loaded on the first open: runs that never open a video
// never map FFmpeg.
const PomvanderVideoApi* DecoderModule(std::string& error) {
    using EntryFunction = const PomvanderVideoApi* (*)();
    std::string why;
    auto entry = reinterpret_cast<EntryFunction>(Modules::Entry("video", video::kVideoEntry, why));
    // The number is checked before any function in the table is used, since the rest of its layout
    // can be relied on only when it matches.
    const PomvanderVideoApi* api = entry ? entry() : nullptr;
    if (!entry) error = "video decoding is unavailable: " + why;
    else if (!api || api->abi != video::kVideoModuleAbi)
        error = "video decoding is unavailable: the video module comes from another build";
    return api && api->abi == video::kVideoModuleAbi ? api : nullptr;
}

// One open file and its decoder, used by the worker and by Probe.
class Decoder {
public:
    ~Decoder() {
        // A handle exists only after m_api was set, so one test covers both.
        if (m_handle) m_api->close(m_handle);
    }

    bool Open(const std::string& path, const VideoLimits& limits, int wantWidth, int wantHeight,
              const std::atomic<bool>* stop, std::string& error) {
        // A pipe or device would block the open call where no stop request reaches it.
        std::error_code ec;
        // With an error_code the check does not throw, so a missing path ends here as well.
        if (!std::filesystem::is_regular_file(path, ec)) return (error = "not a file"), false;
        if (!(m_api = DecoderModule(error))) return false;
        // Captures nothing, so the + below can turn it into the plain function pointer the table
        // takes. Without a stop flag, as in Probe, no callback is passed and the reads cannot be
        // cut short.
        const auto interrupt = [](void* flag) -> int { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; };
        char why[256] = {};
        // The module keeps the flag's address, so the flag must outlive this decoder. The cast
        // only fits it to void*; the callback just reads it.
        m_handle = m_api->open(path.c_str(), limits.maxWidth, limits.maxHeight, wantWidth, wantHeight, stop ? +interrupt : nullptr,
                               const_cast<std::atomic<bool>*>(stop), &width, &height, why, sizeof why);
        if (!m_handle) return (error = why), false;
        return true;
    }

    // 1: a frame went into `rgba` (width * height * 4 bytes); 0: end of the file; -1: error.
    int Next(uint8_t* rgba, double& seconds, std::string& error) {
        char why[256] = {};
        const int got = m_api->next(m_handle, rgba, &seconds, why, sizeof why);
        if (got < 0) error = why;
        return got;
    }

    // Back to the first frame; later frames carry on the clock after the last one.
    bool Rewind(std::string& error) {
        char why[256] = {};
        if (m_api->rewind(m_handle, why, sizeof why)) return true;
        error = why;
        return false;
    }

    // Size of the frames handed out, which can differ from the stream's; it decides how large the
    // buffer for Next must be.
    int width = 0, height = 0;

private:
    const PomvanderVideoApi* m_api = nullptr;
    void* m_handle = nullptr;
};

}  // namespace

// A few decoded frames ahead of the clock; the buffers are made once, at preparing.
struct VideoPlayback::Shared {
    // Bounds the memory: at 1280x720 a slot takes 3,686,400 bytes, so four take about 14.7 MB.
    static constexpr int kSlots = 4;
    struct Slot {
        std::vector<uint8_t> rgba;
        double seconds = 0;
    };

    std::mutex mutex;
    // Shared by both sides: the worker waits on it for a free slot, a headless OnFrame for a
    // frame. That is why the code notifies all.
    std::condition_variable changed;
    // Atomic because the decoder's interrupt callback reads it during a blocking read, without the
    // mutex.
    std::atomic<bool> stop{false};
    std::atomic<bool> looping{false};
    // Under the mutex:
    std::array<Slot, kSlots> slots;
    std::array<int, kSlots> queue{};  // ring of filled slot indexes, oldest first
    int head = 0, count = 0;
    // Covers more than the queue: a slot is taken from the moment the worker picks it until its
    // frame is shown or dropped.
    std::array<bool, kSlots> busy{};  // filled or being filled
    // prepared is set with the first queued frame. finished means the file ended without looping,
    // though frames may still be queued.
    bool prepared = false, finished = false;
    std::string error;
    int width = 0, height = 0;
};

// Destroying a std::thread that is still joinable ends the program, so the worker is joined first.
VideoPlayback::~VideoPlayback() { JoinWorker(); }

// Decodes one frame on the calling thread, at the stream's own size, to find out whether the file
// really plays. It blocks until that is done.
bool VideoPlayback::Probe(const std::string& path, const VideoLimits& limits, std::string& error) {
    Decoder decoder;
    if (!decoder.Open(path, limits, 0, 0, nullptr, error)) return false;
    // Widened before multiplying, as width * height * 4 could overflow an int.
    std::vector<uint8_t> rgba(static_cast<size_t>(decoder.width) * static_cast<size_t>(decoder.height) * 4);
    double seconds = 0;
    const int got = decoder.Next(rgba.data(), seconds, error);
    if (got == 0) error = "no frames";
    return got == 1;
}

// Returns before the file is touched; a bad path shows up as the Error state in a later OnFrame.
// The old worker is joined first because StartWorker assigns over m_worker and m_shared.
void VideoPlayback::Open(const std::string& path) {
    JoinWorker();
    m_source = path;
    m_error.clear();
    m_framesShown = 0;
    m_clock = 0;
    m_playWhenReady = false;
    m_state = VideoState::Preparing;
    m_preparingSince = std::chrono::steady_clock::now();
    StartWorker();
}

// While preparing, the wish to play is only noted and OnFrame acts on it. After the end, an error
// or Stop this does nothing: Open has to come first.
void VideoPlayback::Play() {
    if (m_state == VideoState::Ready || m_state == VideoState::Paused)
        m_state = VideoState::Playing;
    else if (m_state == VideoState::Preparing)
        m_playWhenReady = true;
}

// Also takes back a Play made while preparing. The clock is kept, so Play goes on from the same
// frame.
void VideoPlayback::Pause() {
    if (m_state == VideoState::Playing || m_state == VideoState::Ready) m_state = VideoState::Paused;
    m_playWhenReady = false;
}

void VideoPlayback::Stop() {
    JoinWorker();
    m_source.clear();
    m_playWhenReady = false;
    // An error stays visible until the next Open.
    if (m_state != VideoState::Error) m_state = VideoState::Idle;
}

// The thread gets copies and a share of Shared but not this object, so changing limits or the
// output size takes effect at the next Open. Only looping follows along, through the atomic that
// OnFrame updates.
void VideoPlayback::StartWorker() {
    auto shared = std::make_shared<Shared>();
    shared->looping = looping;
    m_shared = shared;
    const std::string path = m_source;
    const VideoLimits lim = limits;
    const int wantW = outputWidth, wantH = outputHeight;
    m_worker = std::thread([shared, path, lim, wantW, wantH] {
        Decoder decoder;
        std::string error;
        // Takes the mutex itself, so the caller must not hold it.
        const auto fail = [&](std::string why) {
            std::lock_guard lock(shared->mutex);
            shared->error = std::move(why);
            shared->changed.notify_all();
        };
        if (!decoder.Open(path, lim, wantW, wantH, &shared->stop, error)) return fail(error);
        {
            const size_t bytes = static_cast<size_t>(decoder.width) * static_cast<size_t>(decoder.height) * 4;
            std::lock_guard lock(shared->mutex);
            for (auto& slot : shared->slots) slot.rgba.resize(bytes);
            shared->width = decoder.width;
            shared->height = decoder.height;
        }
        long long decoded = 0;
        while (!shared->stop) {
            int slot = -1;
            {
                std::unique_lock lock(shared->mutex);
                // Picks the lowest free slot, or sleeps while all are busy, which keeps the
                // decoder from running further ahead. stop is tested first so that a request ends
                // the wait even with no slot free.
                shared->changed.wait(lock, [&] {
                    if (shared->stop) return true;
                    for (int i = 0; i < Shared::kSlots; ++i)
                        if (!shared->busy[static_cast<size_t>(i)]) return slot = i, true;
                    return false;
                });
                if (shared->stop) return;
                shared->busy[static_cast<size_t>(slot)] = true;
            }
            // The slot is ours alone while busy and not queued, so it is filled without the lock.
            Shared::Slot& s = shared->slots[static_cast<size_t>(slot)];
            const int got = decoder.Next(s.rgba.data(), s.seconds, error);
            std::unique_lock lock(shared->mutex);
            if (got == 1) {
                ++decoded;
                // The new entry goes behind the last one and wraps round: with head 3 and count 2
                // it lands in place 1.
                shared->queue[static_cast<size_t>((shared->head + shared->count) % Shared::kSlots)] = slot;
                ++shared->count;
                shared->prepared = true;
                shared->changed.notify_all();
                continue;
            }
            shared->busy[static_cast<size_t>(slot)] = false;
            // The decoded count matters when looping: a file without frames would otherwise be
            // rewound forever.
            if (got < 0 || decoded == 0) {
                shared->error = got < 0 ? error : "no frames";
                shared->changed.notify_all();
                return;
            }
            // Read at the end of each pass, so switching looping off lets the current pass play
            // out.
            if (!shared->looping) {
                shared->finished = true;
                shared->changed.notify_all();
                return;
            }
            // Rewinding can block on the file, and OnFrame needs the mutex meanwhile; fail also
            // locks it again.
            lock.unlock();
            if (!decoder.Rewind(error)) return fail(error);
        }
    });
}

// Ends the worker and throws away the frames not yet shown. A second call finds nothing to do.
void VideoPlayback::JoinWorker() {
    if (m_shared) {
        {
            std::lock_guard lock(m_shared->mutex);
            // Set under the mutex so that it cannot fall between the worker's test and its sleep,
            // where the notification would be missed.
            m_shared->stop = true;
        }
        m_shared->changed.notify_all();
    }
    if (m_worker.joinable()) m_worker.join();
    m_shared.reset();
}

void VideoPlayback::Fail(const std::string& why) {
    JoinWorker();
    m_error = why;
    m_state = VideoState::Error;
    Log::Warning("video " + m_source + ": " + why);
    if (ui::RawImage* image = target.Get()) image->SetEnabled(false);
}

void VideoPlayback::OnFrame() {
    if (!m_shared) return;
    Shared& sh = *m_shared;
    sh.looping = looping;
    // Headless frames run faster than the clock on the wall, so they wait for the decoder to keep
    // up with them; the desktop never waits and shows the frame when it arrives.
    Engine* engine = Engine::TryCurrent();
    const bool headless = !engine || engine->backend().IsHeadless();
    if (m_state == VideoState::Preparing) {
        std::unique_lock lock(sh.mutex);
        // The deadline is counted from Open, so waiting again in a later frame does not extend it.
        if (headless)
            sh.changed.wait_until(lock, m_preparingSince + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(limits.prepareSeconds)),
                                  [&] { return sh.prepared || !sh.error.empty(); });
        if (!sh.error.empty()) {
            // Copied because Fail drops Shared, and the string with it.
            const std::string why = sh.error;
            lock.unlock();
            return Fail(why);
        }
        if (!sh.prepared) {
            if (SteadyClock::now() - m_preparingSince < std::chrono::duration<double>(limits.prepareSeconds)) return;
            lock.unlock();
            return Fail("not prepared within " + std::to_string(static_cast<int>(limits.prepareSeconds)) + " s");
        }
        // Gives the texture the size of the slot buffers, which the swap in ShowDueFrame relies
        // on.
        if (m_texture->width != sh.width || m_texture->height != sh.height) {
            m_texture->width = sh.width;
            m_texture->height = sh.height;
            m_texture->rgba.assign(static_cast<size_t>(sh.width) * static_cast<size_t>(sh.height) * 4, 0);
            m_texture->name = "video";
        }
        m_state = m_playWhenReady ? VideoState::Playing : VideoState::Ready;
        m_playWhenReady = false;
        if (ui::RawImage* image = target.Get()) image->texture = m_texture;
    }
    // A video that became Playing just above goes on and can show its first frame in this same
    // call.
    if (m_state != VideoState::Playing) return;
    m_clock += Time::RealDelta();
    ShowDueFrame(headless);
}

void VideoPlayback::ShowDueFrame(bool headless) {
    Shared& sh = *m_shared;
    std::unique_lock lock(sh.mutex);
    // Bounded, so a slow decoder holds up a headless frame by a quarter of a second at most.
    if (headless) sh.changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return sh.count > 0 || sh.finished || !sh.error.empty(); });
    // Frames the clock has already passed are dropped; only the newest due one is copied.
    int shown = -1;
    // With the clock at 0.10 and frames at 0.00, 0.04, 0.08 and 0.12, the first three leave the
    // queue, 0.08 is shown and 0.12 stays.
    while (sh.count > 0) {
        const int index = sh.queue[static_cast<size_t>(sh.head)];
        if (sh.slots[static_cast<size_t>(index)].seconds > m_clock) break;
        if (shown >= 0) sh.busy[static_cast<size_t>(shown)] = false;
        shown = index;
        sh.head = (sh.head + 1) % Shared::kSlots;
        --sh.count;
    }
    if (shown >= 0) {
        // Same size both ways, so the swap moves no bytes and allocates nothing.
        m_texture->rgba.swap(sh.slots[static_cast<size_t>(shown)].rgba);
        sh.busy[static_cast<size_t>(shown)] = false;
        ++m_texture->version;
        ++m_framesShown;
        // Wakes the worker for the slots just freed, including those of dropped frames.
        sh.changed.notify_all();
        return;
    }
    if (!sh.error.empty()) {
        const std::string why = sh.error;
        lock.unlock();
        return Fail(why);
    }
    // The end counts only once the queue is empty. The lock goes first, because JoinWorker takes
    // the same mutex and then releases Shared, which holds it.
    if (sh.count == 0 && sh.finished) {
        lock.unlock();
        JoinWorker();
        m_state = VideoState::Ended;
    }
}

// Activating again does not resume playback, as the worker and its frames are gone; it takes a new
// Open.
void VideoPlayback::OnDeactivate() {
    JoinWorker();
    if (m_state != VideoState::Error) m_state = VideoState::Idle;
}

void VideoPlayback::OnDestroyed() { JoinWorker(); }

}  // namespace engine
