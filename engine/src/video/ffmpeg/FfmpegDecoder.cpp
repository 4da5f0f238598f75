// The video module: FFmpeg decoding behind the plain table of VideoModule.h. Built as its own
// shared library so that only runs that open a video map FFmpeg and the codecs it pulls in.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "video/VideoModule.h"

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Holds FFmpeg's objects for one file. Open comes first and once; Next then gives frames until it
// returns 0, after which Rewind allows another pass.
class Decoder {
public:
    // Also runs after an Open that failed halfway: FFmpeg's free functions accept the null
    // pointers left by steps not reached.
    ~Decoder() {
        sws_freeContext(m_sws);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    bool Open(const char* path, int maxWidth, int maxHeight, int wantWidth, int wantHeight, int (*interrupt)(void*), void* opaque,
              std::string& error) {
        m_maxWidth = maxWidth;
        m_maxHeight = maxHeight;
        // Allocated by hand because the interrupt callback has to be in place before
        // avformat_open_input starts reading.
        m_format = avformat_alloc_context();
        if (!m_format) return (error = "out of memory"), false;
        if (interrupt) {
            m_format->interrupt_callback.callback = interrupt;
            m_format->interrupt_callback.opaque = opaque;
        }
        // Probing by content would let a playlist saved as .mp4 open network addresses.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const AVInputFormat* mp4 = av_find_input_format("mp4");
        // On failure this frees the context and sets m_format to null, so the destructor has
        // nothing left to close. Entries it did not use stay in options, which is freed either
        // way.
        int rc = avformat_open_input(&m_format, path, mp4, &options);
        av_dict_free(&options);
        if (rc < 0) return (error = "cannot open: " + AvError(rc)), false;
        if ((rc = avformat_find_stream_info(m_format, nullptr)) < 0) return (error = "no stream info: " + AvError(rc)), false;
        const AVCodec* codec = nullptr;
        m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_streamIndex < 0 || !codec) return (error = "no video stream"), false;
        AVStream* stream = m_format->streams[m_streamIndex];
        const int w = stream->codecpar->width, h = stream->codecpar->height;
        if (w <= 0 || h <= 0) return (error = "video stream without a size"), false;
        // Refused before the decoder is set up, so an oversized stream does not get that far.
        if (!Fits(w, h)) return (error = "video of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than allowed"), false;
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) return (error = "cannot set up the decoder"), false;
        m_codec->thread_count = 2;
        if ((rc = avcodec_open2(m_codec, codec, nullptr)) < 0) return (error = "cannot open the decoder: " + AvError(rc)), false;
        m_timeBase = av_q2d(stream->time_base);
        // Used for frames without a timestamp and for the gap between loops. A rate of 25 gives
        // 0.04 s; a stream that states none counts as 30 frames per second.
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : AVRational{30, 1};
        m_frameSeconds = 1.0 / av_q2d(rate);
        // Some streams do not start at 0; taking this off makes the first frame's time count from
        // zero.
        m_startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // Each side is capped on its own, so the picture's proportions are the caller's concern: a
        // wanted width of 4000 with a limit of 1920 gives 1920 and leaves the height alone.
        width = wantWidth > 0 ? std::min(wantWidth, maxWidth) : w;
        height = wantHeight > 0 ? std::min(wantHeight, maxHeight) : h;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_packet || !m_frame) return (error = "out of memory"), false;
        return true;
    }

    // Asks the decoder for a frame first and reads a packet only when it needs more input, since a
    // packet need not match one frame.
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
                // A null packet tells the decoder that the input is over, so it hands out the
                // frames it still holds back before reporting the end.
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            if (rc < 0) return (error = "reading failed: " + AvError(rc)), -1;
            // Packets of other streams, such as sound, are read and dropped; rc then keeps the
            // success of the read.
            if (m_packet->stream_index == m_streamIndex) rc = avcodec_send_packet(m_codec, m_packet);
            // Each packet read holds a reference that has to be released before the next read,
            // whether or not it was sent.
            av_packet_unref(m_packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) return (error = "decoding failed: " + AvError(rc)), -1;
        }
    }

    bool Rewind(std::string& error) {
        // Puts the next pass one frame after the last: with the last frame at 9.96 s and 0.04 s
        // per frame, the first one comes again at 10.0 s. Times keep rising, so the player's clock
        // needs no reset.
        m_loopOffset = m_lastSeconds + m_frameSeconds;
        const int rc = av_seek_frame(m_format, m_streamIndex, m_startPts, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) return (error = "cannot go back to the start: " + AvError(rc)), false;
        // Drops what is left of the old position and ends draining; without it the decoder would
        // take no more packets. m_drained must be cleared along with it.
        avcodec_flush_buffers(m_codec);
        m_drained = false;
        return true;
    }

    int width = 0, height = 0;

private:
    bool Fits(int w, int h) const { return w <= m_maxWidth && h <= m_maxHeight; }

    int Convert(uint8_t* rgba, double& seconds, std::string& error) {
        // Checked for each frame because the size can change within a stream, whatever its header
        // said.
        if (!Fits(m_frame->width, m_frame->height)) return (error = "a frame is larger than allowed"), -1;
        // Reuses the converter while frame size and format stay the same and makes a new one when
        // they change. The output size is fixed, so the caller's buffer fits either way.
        m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format), width, height,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_sws) return (error = "cannot convert the frames"), -1;
        uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
        // Rows are packed without padding: 640 pixels take 2560 bytes.
        int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        const int64_t pts = m_frame->best_effort_timestamp;
        // With a time base of 1/12800 and a start of 512, a timestamp of 1024 gives 512 / 12800 =
        // 0.04 s. A frame without a timestamp is placed one frame after the one before.
        const double local = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - m_startPts) * m_timeBase : m_lastLocal + m_frameSeconds;
        m_lastLocal = local;
        av_frame_unref(m_frame);
        // Frames stamped before the stream's start count as time 0 of their pass.
        seconds = m_loopOffset + std::max(0.0, local);
        m_lastSeconds = seconds;
        return 1;
    }

    int m_maxWidth = 0, m_maxHeight = 0;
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

void CopyError(const std::string& error, char* out, int size) {
    // Cuts a long message to fit and always ends it with a zero. A null or empty buffer is left
    // alone.
    if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", error.c_str());
}

// On success the caller owns the decoder and must hand it to Close. On failure it is deleted here,
// and width and height are not written.
void* Open(const char* path, int maxWidth, int maxHeight, int wantWidth, int wantHeight, int (*interrupt)(void*), void* opaque,
           int* width, int* height, char* error, int errorSize) {
    // The engine's own log line says what went wrong; FFmpeg's lines would only repeat it.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    auto* decoder = new Decoder;
    std::string why;
    if (!decoder->Open(path, maxWidth, maxHeight, wantWidth, wantHeight, interrupt, opaque, why)) {
        delete decoder;
        CopyError(why, error, errorSize);
        return nullptr;
    }
    *width = decoder->width;
    *height = decoder->height;
    return decoder;
}

int Next(void* decoder, uint8_t* rgba, double* seconds, char* error, int errorSize) {
    std::string why;
    const int got = static_cast<Decoder*>(decoder)->Next(rgba, *seconds, why);
    if (got < 0) CopyError(why, error, errorSize);
    return got;
}

int Rewind(void* decoder, char* error, int errorSize) {
    std::string why;
    if (static_cast<Decoder*>(decoder)->Rewind(why)) return 1;
    CopyError(why, error, errorSize);
    return 0;
}

void Close(void* decoder) { delete static_cast<Decoder*>(decoder); }

// Filled by position, so the order must follow the fields of PomvanderVideoApi.
constexpr PomvanderVideoApi kApi{engine::video::kVideoModuleAbi, Open, Next, Rewind, Close};

}  // namespace

// C linkage keeps the name unmangled and the visibility keeps it exported, as the engine looks it
// up by the text in kVideoEntry. The table is static, so the pointer holds while the module stays
// loaded.
extern "C" __attribute__((visibility("default"))) const PomvanderVideoApi* pomvander_video_api(void) { return &kApi; }
