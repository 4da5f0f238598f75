#include "engine/video/VideoPlayback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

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
#include "engine/Time.h"

namespace engine {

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

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One open file and its decoder, used by the worker and by Probe.
class Decoder {
public:
    ~Decoder() {
        sws_freeContext(m_sws);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    bool Open(const std::string& path, const VideoLimits& limits, int wantWidth, int wantHeight,
              const std::atomic<bool>* stop, std::string& error) {
        m_limits = limits;
        // A pipe or device would block the open call where no stop request reaches it.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return (error = "not a file"), false;
        m_format = avformat_alloc_context();
        if (!m_format) return (error = "out of memory"), false;
        if (stop) {
            m_format->interrupt_callback.callback = [](void* flag) -> int {
                return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
            };
            m_format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
        }
        // Probing by content would let a playlist saved as .mp4 open network addresses.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const AVInputFormat* mp4 = av_find_input_format("mp4");
        int rc = avformat_open_input(&m_format, path.c_str(), mp4, &options);
        av_dict_free(&options);
        if (rc < 0) return (error = "cannot open: " + AvError(rc)), false;
        if ((rc = avformat_find_stream_info(m_format, nullptr)) < 0) return (error = "no stream info: " + AvError(rc)), false;
        const AVCodec* codec = nullptr;
        m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_streamIndex < 0 || !codec) return (error = "no video stream"), false;
        AVStream* stream = m_format->streams[m_streamIndex];
        const int w = stream->codecpar->width, h = stream->codecpar->height;
        if (w <= 0 || h <= 0) return (error = "video stream without a size"), false;
        if (!FitsLimits(w, h)) return (error = "video of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than allowed"), false;
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) return (error = "cannot set up the decoder"), false;
        m_codec->thread_count = 2;
        if ((rc = avcodec_open2(m_codec, codec, nullptr)) < 0) return (error = "cannot open the decoder: " + AvError(rc)), false;
        m_timeBase = av_q2d(stream->time_base);
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : AVRational{30, 1};
        m_frameSeconds = 1.0 / av_q2d(rate);
        m_startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        width = wantWidth > 0 ? std::min(wantWidth, limits.maxWidth) : w;
        height = wantHeight > 0 ? std::min(wantHeight, limits.maxHeight) : h;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_packet || !m_frame) return (error = "out of memory"), false;
        return true;
    }

    // 1: a frame went into `rgba` (width * height * 4 bytes); 0: end of the file; -1: error.
    int Next(uint8_t* rgba, double& seconds, std::string& error) {
        for (;;) {
            int rc = avcodec_receive_frame(m_codec, m_frame);
            if (rc == 0) return Convert(rgba, seconds, error);
            if (rc == AVERROR_EOF) return 0;
            if (rc != AVERROR(EAGAIN)) return (error = "decoding failed: " + AvError(rc)), -1;
            if (m_drained) return 0;
            rc = av_read_frame(m_format, m_packet);
            if (rc == AVERROR_EOF) {
                m_drained = true;
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            if (rc < 0) return (error = "reading failed: " + AvError(rc)), -1;
            if (m_packet->stream_index == m_streamIndex) rc = avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) return (error = "decoding failed: " + AvError(rc)), -1;
        }
    }

    // Back to the first frame; later frames carry on the clock after the last one.
    bool Rewind(std::string& error) {
        m_loopOffset = m_lastSeconds + m_frameSeconds;
        const int rc = av_seek_frame(m_format, m_streamIndex, m_startPts, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) return (error = "cannot go back to the start: " + AvError(rc)), false;
        avcodec_flush_buffers(m_codec);
        m_drained = false;
        return true;
    }

    int width = 0, height = 0;

private:
    bool FitsLimits(int w, int h) const { return w <= m_limits.maxWidth && h <= m_limits.maxHeight; }

    int Convert(uint8_t* rgba, double& seconds, std::string& error) {
        if (!FitsLimits(m_frame->width, m_frame->height)) return (error = "a frame is larger than allowed"), -1;
        m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format), width, height,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_sws) return (error = "cannot convert the frames"), -1;
        uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        const int64_t pts = m_frame->best_effort_timestamp;
        const double local = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - m_startPts) * m_timeBase : m_lastLocal + m_frameSeconds;
        m_lastLocal = local;
        av_frame_unref(m_frame);
        seconds = m_loopOffset + std::max(0.0, local);
        m_lastSeconds = seconds;
        return 1;
    }

    VideoLimits m_limits;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_sws = nullptr;
    int m_streamIndex = -1;
    double m_timeBase = 0, m_frameSeconds = 1.0 / 30, m_loopOffset = 0, m_lastSeconds = 0, m_lastLocal = 0;
    int64_t m_startPts = 0;
    bool m_drained = false;
};

void QuietFfmpeg() {
    // Our own log line says what went wrong; FFmpeg's lines would only repeat it on stderr.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace

// A few decoded frames ahead of the clock; the buffers are made once, at preparing.
struct VideoPlayback::Shared {
    static constexpr int kSlots = 4;
    struct Slot {
        std::vector<uint8_t> rgba;
        double seconds = 0;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};
    std::atomic<bool> looping{false};
    // Under the mutex:
    std::array<Slot, kSlots> slots;
    std::array<int, kSlots> queue{};  // ring of filled slot indexes, oldest first
    int head = 0, count = 0;
    std::array<bool, kSlots> busy{};  // filled or being filled
    bool prepared = false, finished = false;
    std::string error;
    int width = 0, height = 0;
};

VideoPlayback::~VideoPlayback() { JoinWorker(); }

bool VideoPlayback::Probe(const std::string& path, const VideoLimits& limits, std::string& error) {
    QuietFfmpeg();
    Decoder decoder;
    if (!decoder.Open(path, limits, 0, 0, nullptr, error)) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(decoder.width) * static_cast<size_t>(decoder.height) * 4);
    double seconds = 0;
    const int got = decoder.Next(rgba.data(), seconds, error);
    if (got == 0) error = "no frames";
    return got == 1;
}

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

void VideoPlayback::Play() {
    if (m_state == VideoState::Ready || m_state == VideoState::Paused)
        m_state = VideoState::Playing;
    else if (m_state == VideoState::Preparing)
        m_playWhenReady = true;
}

void VideoPlayback::Pause() {
    if (m_state == VideoState::Playing || m_state == VideoState::Ready) m_state = VideoState::Paused;
    m_playWhenReady = false;
}

void VideoPlayback::Stop() {
    JoinWorker();
    m_source.clear();
    m_playWhenReady = false;
    if (m_state != VideoState::Error) m_state = VideoState::Idle;
}

void VideoPlayback::StartWorker() {
    QuietFfmpeg();
    auto shared = std::make_shared<Shared>();
    shared->looping = looping;
    m_shared = shared;
    const std::string path = m_source;
    const VideoLimits lim = limits;
    const int wantW = outputWidth, wantH = outputHeight;
    m_worker = std::thread([shared, path, lim, wantW, wantH] {
        Decoder decoder;
        std::string error;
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
                shared->queue[static_cast<size_t>((shared->head + shared->count) % Shared::kSlots)] = slot;
                ++shared->count;
                shared->prepared = true;
                shared->changed.notify_all();
                continue;
            }
            shared->busy[static_cast<size_t>(slot)] = false;
            if (got < 0 || decoded == 0) {
                shared->error = got < 0 ? error : "no frames";
                shared->changed.notify_all();
                return;
            }
            if (!shared->looping) {
                shared->finished = true;
                shared->changed.notify_all();
                return;
            }
            lock.unlock();
            if (!decoder.Rewind(error)) return fail(error);
        }
    });
}

void VideoPlayback::JoinWorker() {
    if (m_shared) {
        {
            std::lock_guard lock(m_shared->mutex);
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
        if (headless)
            sh.changed.wait_until(lock, m_preparingSince + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(limits.prepareSeconds)),
                                  [&] { return sh.prepared || !sh.error.empty(); });
        if (!sh.error.empty()) {
            const std::string why = sh.error;
            lock.unlock();
            return Fail(why);
        }
        if (!sh.prepared) {
            if (SteadyClock::now() - m_preparingSince < std::chrono::duration<double>(limits.prepareSeconds)) return;
            lock.unlock();
            return Fail("not prepared within " + std::to_string(static_cast<int>(limits.prepareSeconds)) + " s");
        }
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
    if (m_state != VideoState::Playing) return;
    m_clock += Time::RealDelta();
    ShowDueFrame(headless);
}

void VideoPlayback::ShowDueFrame(bool headless) {
    Shared& sh = *m_shared;
    std::unique_lock lock(sh.mutex);
    if (headless) sh.changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return sh.count > 0 || sh.finished || !sh.error.empty(); });
    // Frames the clock has already passed are dropped; only the newest due one is copied.
    int shown = -1;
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
        sh.changed.notify_all();
        return;
    }
    if (!sh.error.empty()) {
        const std::string why = sh.error;
        lock.unlock();
        return Fail(why);
    }
    if (sh.count == 0 && sh.finished) {
        lock.unlock();
        JoinWorker();
        m_state = VideoState::Ended;
    }
}

void VideoPlayback::OnDeactivate() {
    JoinWorker();
    if (m_state != VideoState::Error) m_state = VideoState::Idle;
}

void VideoPlayback::OnDestroyed() { JoinWorker(); }

}  // namespace engine
