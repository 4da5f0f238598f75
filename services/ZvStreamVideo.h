#pragma once
// Plays a video file, or a packaged clip, into a raw image through the object's one video player.
// Every play request replaces the source and prepares it again. Preparing is bounded by the
// player (5 s of real time); a source that fails is left in m_failedPath for the owner to act on
// (a cache file is the owner's to delete), and the raw image is hidden.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"
#include "engine/video/VideoPlayback.h"

namespace Zv {

class ZvStreamVideo : public engine::Component {
public:
    engine::Ref<engine::ui::RawImage> m_frameImage;
    /// A packaged clip: a path under the resource folder; empty when none.
    std::string m_videoToPlay;
    std::string m_videoToPlayPath;
    engine::Ref<engine::VideoPlayback> m_videoPlayer;
    bool m_isPaused = false;
    bool m_firstRun = true;

    /// Size the frames are scaled to (pixels); 0 keeps the stream's size.
    int frameWidth = 0, frameHeight = 0;
    /// The source that failed last, with why; the owner clears it once it has acted.
    std::string m_failedPath, m_failedWhy;

    void LazySetup();
    void PlayVideo(const std::string& v, bool loop);
    void PlayClip(const std::string& v, bool loop);
    void Play();
    void PlayPause();
    void Toggle() { PlayPause(); }
    /// Ends playback and its routine; the image keeps its last frame.
    void Stop();
    void SetVideoSource(const std::string& url);
    void SetClipSource(const std::string& clip);
    /// Routine: plays a packaged clip once (the clip set before when `v` is empty).
    engine::Routine PlayVideo(const std::string& v);

    engine::VideoState State() const;
    long long FramesShown() const;

private:
    engine::Routine playVideo();
    engine::Routine WaitPrepared();
    bool Failed();
    std::string ClipPath(const std::string& clip) const;
    std::string Source() const;

    bool m_loop = false;
    engine::RoutineId m_routine = 0;
};

}  // namespace Zv
