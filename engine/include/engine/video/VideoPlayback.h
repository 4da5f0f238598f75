#pragma once
// Plays a video file into a raw image. Decoding runs on a worker thread of the component; frames
// reach the image's texture on the main thread, in OnFrame, and only when a new one is due.
// Only local MP4-family files are opened, through the file protocol alone: a downloaded file that
// is really a playlist or points elsewhere is refused instead of reaching the network.
//
// States: Idle -> Preparing -> Ready -> Playing <-> Paused -> Ended; any of them -> Error.
// Deactivating or destroying the component stops the worker and joins it.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/ui/UI.h"

namespace engine {

enum class VideoState { Idle, Preparing, Ready, Playing, Paused, Ended, Error };
const char* ToString(VideoState state);

struct VideoLimits {
    int maxWidth = 1920, maxHeight = 1080;  ///< a larger stream is refused
    double prepareSeconds = 5;              ///< real (wall-clock) seconds before preparing is an error
};

class VideoPlayback : public Component {
public:
    /// Shows the frames; hidden (disabled) when playback fails.
    Ref<ui::RawImage> target;
    bool looping = false;
    /// Size of the frames handed to the image; 0 keeps the stream's size.
    int outputWidth = 0, outputHeight = 0;
    VideoLimits limits;

    /// Starts preparing `path` on the worker; an earlier source is stopped first.
    void Open(const std::string& path);
    /// Plays once prepared (at once when already Ready or Paused).
    void Play();
    void Pause();
    /// Stops the worker and forgets the source; the texture keeps its last frame.
    void Stop();

    VideoState state() const { return m_state; }
    bool IsPrepared() const { return m_state == VideoState::Ready || m_state == VideoState::Playing || m_state == VideoState::Paused; }
    bool IsPlaying() const { return m_state == VideoState::Playing; }
    const std::string& source() const { return m_source; }
    /// Why the state is Error ("" otherwise).
    const std::string& error() const { return m_error; }
    /// Frames put into the texture since Open.
    long long framesShown() const { return m_framesShown; }
    /// The texture the frames go into; the same object for the component's life.
    const TexturePtr& image() const { return m_texture; }

    /// Opens `path` with the same restrictions and decodes its first frame: true when it plays.
    static bool Probe(const std::string& path, const VideoLimits& limits, std::string& error);

    ~VideoPlayback() override;

protected:
    void OnFrame() override;
    void OnDeactivate() override;
    void OnDestroyed() override;

private:
    struct Shared;  // what the worker and the main thread share, under its lock

    void StartWorker();
    void JoinWorker();
    void Fail(const std::string& why);
    void ShowDueFrame(bool headless);

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    TexturePtr m_texture = std::make_shared<Texture>();
    std::string m_source, m_error;
    VideoState m_state = VideoState::Idle;
    bool m_playWhenReady = false;
    double m_clock = 0;  // seconds of video played
    std::chrono::steady_clock::time_point m_preparingSince;
    long long m_framesShown = 0;
};

}  // namespace engine
