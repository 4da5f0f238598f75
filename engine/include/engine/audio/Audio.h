#pragma once
// Sound: clips of generated samples, sources on scene objects, one-shot clips at a point,
// and the global pause. Sources talk to an AudioDevice: OpenAL on the desktop, a silent
// one that keeps time when there is no sound device.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono
    /// Length in samples of a clip whose samples were never made: a silent device needs only
    /// its length. Ignored while `samples` holds any.
    std::size_t lengthOnlySamples = 0;
    std::size_t SampleCount() const { return samples.empty() ? lengthOnlySamples : samples.size(); }
    float length() const { return sampleRate > 0 ? static_cast<float>(SampleCount()) / static_cast<float>(sampleRate) : 0; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// What the platform's sound device does for the sources. Voice ids are > 0; 0 is "none".
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    struct VoiceSettings {
        float volume = 1, pitch = 1;
        bool mute = false, loop = false;
        bool positional = false;
        Vector3 position{0};
    };
    virtual uint32_t Play(const AudioClipPtr& clip, const VoiceSettings& settings) = 0;
    virtual void Adjust(uint32_t voice, const VoiceSettings& settings) = 0;
    virtual void Stop(uint32_t voice) = 0;
    virtual bool IsPlaying(uint32_t voice) const = 0;
    /// Pauses or resumes every voice.
    virtual void SetPaused(bool paused) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetListenerPosition(const Vector3& position) = 0;
    /// Called once per frame with real seconds (the silent device keeps time here).
    virtual void Tick(double realDelta) = 0;
    /// True when nothing is heard, so clips may be length-only.
    virtual bool IsSilent() const { return false; }

    /// The device in use; a silent one until a backend installs another.
    static AudioDevice& Current();
    static void Install(std::unique_ptr<AudioDevice> device);
};

/// Keeps voices "playing" for as long as their clip lasts at their pitch, without sound.
std::unique_ptr<AudioDevice> CreateSilentAudioDevice();

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool mute = false;
    bool loop = false;
    bool playOnCreate = false;
    /// 0: plays at full volume wherever it is; 1: fades with distance to the listener.
    float spatialMix = 0;

    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Plays a clip once over whatever this source plays, with this source's settings.
    void PlayOnce(const AudioClipPtr& clip, float volumeScale = 1);
    /// Pushes changed volume, pitch or mute to the playing voice.
    void Apply();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnLateFrame() override { Apply(); }

private:
    AudioDevice::VoiceSettings Settings(float volumeScale = 1) const;
    uint32_t m_voice = 0;
};

namespace Audio {
/// Pauses every sound (the pause menu, a minimised window).
void SetPaused(bool paused);
/// A one-shot clip at a world point, on a voice of its own.
void PlayAt(const AudioClipPtr& clip, const Vector3& position, float volume = 1);
bool Paused();
void SetVolume(float volume);
float Volume();
}  // namespace Audio

}  // namespace engine
