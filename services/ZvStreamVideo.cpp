/*
 * Plays a video file or a bundled clip through a VideoPlayback component and shows it in a
 * RawImage. The start methods store the source in fields and then start the playVideo routine,
 * which reads them, opens the player, waits until it is prepared and follows it until it ends or
 * fails. Starting again stops the routine held in m_routine first, so two of them do not drive the
 * same player. LazySetup has to run before the player is used, since Failed and WaitPrepared do
 * not test for null.
 */
#include "services/ZvStreamVideo.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace Zv {

void ZvStreamVideo::LazySetup() {
    if (m_videoPlayer) return;
    // A player already on the object is reused, so a second component is not added next to it.
    engine::VideoPlayback* player = sceneObject().Get<engine::VideoPlayback>();
    if (!player) player = &sceneObject().Add<engine::VideoPlayback>();
    player->looping = false;
    m_videoPlayer = player;
}

void ZvStreamVideo::PlayVideo(const std::string& v, bool loop) {
    LazySetup();
    // Cleared because Source prefers a clip name over a path; a leftover clip would be played
    // instead of v. The fields must be set before the routine starts, as it reads them from the
    // object.
    m_videoToPlay.clear();
    m_videoToPlayPath = v;
    m_loop = loop;
    m_isPaused = false;
    StopRoutine(m_routine);
    m_routine = StartRoutine(playVideo());
}

void ZvStreamVideo::PlayClip(const std::string& v, bool loop) {
    LazySetup();
    m_videoToPlay = v;
    m_videoToPlayPath.clear();
    m_loop = loop;
    m_isPaused = false;
    StopRoutine(m_routine);
    m_routine = StartRoutine(playVideo());
}

void ZvStreamVideo::Play() {
    m_isPaused = false;
    StopRoutine(m_routine);
    m_routine = StartRoutine(playVideo());
}

void ZvStreamVideo::PlayPause() {
    // Until playVideo has run once there is nothing opened to pause, so the first press starts
    // playback. playVideo clears the flag, and later presses toggle between pause and play.
    if (m_firstRun) {
        StopRoutine(m_routine);
        m_routine = StartRoutine(playVideo());
        return;
    }
    LazySetup();
    if (!m_isPaused) {
        m_videoPlayer->Pause();
        m_isPaused = true;
    } else {
        m_videoPlayer->Play();
        m_isPaused = false;
    }
}

void ZvStreamVideo::Stop() {
    StopRoutine(m_routine);
    m_routine = 0;
    // Unlike the start methods this does not create a player, so stopping before the first use
    // leaves the object unchanged.
    if (engine::VideoPlayback* player = m_videoPlayer.Get()) player->Stop();
}

// Only stores the path; a video that is already open keeps playing, and the next playVideo picks
// the source up.
void ZvStreamVideo::SetVideoSource(const std::string& url) {
    LazySetup();
    m_videoToPlayPath = url;
}

void ZvStreamVideo::SetClipSource(const std::string& clip) {
    LazySetup();
    m_videoToPlay = clip;
}

// Before LazySetup there is no player; asking then reports Idle and does not create one.
engine::VideoState ZvStreamVideo::State() const {
    const engine::VideoPlayback* player = m_videoPlayer.Get();
    return player ? player->state() : engine::VideoState::Idle;
}

long long ZvStreamVideo::FramesShown() const {
    const engine::VideoPlayback* player = m_videoPlayer.Get();
    return player ? player->framesShown() : 0;
}

std::string ZvStreamVideo::ClipPath(const std::string& clip) const { return engine::Assets::Folder() + "/" + clip; }

// A clip name wins over a path and is looked up in the assets folder, while a path is passed on as
// given.
std::string ZvStreamVideo::Source() const { return m_videoToPlay.empty() ? m_videoToPlayPath : ClipPath(m_videoToPlay); }

// Copies the path and the reason out of the player, so they stay readable after it opens something
// else, and hides the image. It is asked after preparing and again after playing, because an error
// can end either loop.
bool ZvStreamVideo::Failed() {
    if (m_videoPlayer->state() != engine::VideoState::Error) return false;
    m_failedPath = m_videoPlayer->source();
    m_failedWhy = m_videoPlayer->error();
    engine::Log::Warning("Video failed " + m_failedPath + ": " + m_failedWhy);
    if (engine::ui::RawImage* image = m_frameImage.Get()) image->SetEnabled(false);
    return true;
}

engine::Routine ZvStreamVideo::WaitPrepared() {
    // The player bounds preparing, so this ends: prepared, or failed.
    while (!m_videoPlayer->IsPrepared() && m_videoPlayer->state() != engine::VideoState::Error)
        co_await engine::Wait::NextFrame();
}

// The closing loop accepts Paused as well as playing: without that, PlayPause would end the
// routine at the first pause and log the video as done.
engine::Routine ZvStreamVideo::playVideo() {
    m_firstRun = false;
    LazySetup();
    const std::string path = Source();
    m_videoPlayer->target = m_frameImage;
    m_videoPlayer->outputWidth = frameWidth;
    m_videoPlayer->outputHeight = frameHeight;
    engine::Log::Info("Video path " + path);
    m_videoPlayer->Open(path);
    co_await WaitPrepared();
    if (Failed()) co_return;
    engine::Log::Info("Done Preparing Video");
    // The picture is taken from the player only after preparing has succeeded.
    if (engine::ui::RawImage* image = m_frameImage.Get()) image->texture = m_videoPlayer->image();
    m_videoPlayer->looping = true;
    m_videoPlayer->Play();
    engine::Log::Info("Playing Video");
    while (m_videoPlayer->IsPlaying() || m_videoPlayer->state() == engine::VideoState::Paused) co_await engine::Wait::NextFrame();
    if (Failed()) co_return;
    engine::Log::Info("Done Playing Video");
}

// Plays clips only and ignores m_videoToPlayPath. An empty v repeats the last clip name. v is a
// reference, so it is copied to the field before the first wait and later steps use the field.
engine::Routine ZvStreamVideo::PlayVideo(const std::string& v) {
    LazySetup();
    if (!v.empty()) m_videoToPlay = v;
    if (m_videoToPlay.empty()) {
        engine::Log::Info("No video to play");
        co_return;
    }
    m_videoPlayer->target = m_frameImage;
    m_videoPlayer->outputWidth = frameWidth;
    m_videoPlayer->outputHeight = frameHeight;
    const std::string path = ClipPath(m_videoToPlay);
    m_videoPlayer->Open(path);
    co_await WaitPrepared();
    if (Failed()) co_return;
    engine::Log::Info("Done Preparing Video");
    if (engine::ui::RawImage* image = m_frameImage.Get()) image->texture = m_videoPlayer->image();
    m_videoPlayer->Play();
    engine::Log::Info("Playing Video");
    while (m_videoPlayer->IsPlaying()) co_await engine::Wait::NextFrame();
    if (Failed()) co_return;
    engine::Log::Info("Done Playing Video");
}

}  // namespace Zv
