#include "engine/audio/Audio.h"

#include <algorithm>
#include <map>

#include "engine/SceneObject.h"

namespace engine {
namespace {

class SilentAudioDevice : public AudioDevice {
public:
    uint32_t Play(const AudioClipPtr& clip, const VoiceSettings& s) override {
        if (!clip || clip->samples.empty()) return 0;
        const uint32_t id = m_next++;
        m_voices[id] = Voice{static_cast<double>(clip->length()), 0, s};
        return id;
    }
    void Adjust(uint32_t voice, const VoiceSettings& s) override {
        if (auto it = m_voices.find(voice); it != m_voices.end()) it->second.settings = s;
    }
    void Stop(uint32_t voice) override { m_voices.erase(voice); }
    bool IsPlaying(uint32_t voice) const override { return m_voices.count(voice) != 0; }
    void SetPaused(bool paused) override { m_paused = paused; }
    void SetMasterVolume(float) override {}
    void SetListenerPosition(const Vector3&) override {}
    void Tick(double realDelta) override {
        if (m_paused) return;
        for (auto it = m_voices.begin(); it != m_voices.end();) {
            Voice& v = it->second;
            v.played += realDelta * std::max(0.01f, v.settings.pitch);
            if (v.played >= v.length && !v.settings.loop)
                it = m_voices.erase(it);
            else
                ++it;
        }
    }

private:
    struct Voice {
        double length, played;
        VoiceSettings settings;
    };
    std::map<uint32_t, Voice> m_voices;
    uint32_t m_next = 1;
    bool m_paused = false;
};

std::unique_ptr<AudioDevice>& DeviceSlot() {
    static std::unique_ptr<AudioDevice> device = CreateSilentAudioDevice();
    return device;
}

bool g_paused = false;
float g_volume = 1;

}  // namespace

std::unique_ptr<AudioDevice> CreateSilentAudioDevice() { return std::make_unique<SilentAudioDevice>(); }

AudioDevice& AudioDevice::Current() { return *DeviceSlot(); }

void AudioDevice::Install(std::unique_ptr<AudioDevice> device) {
    DeviceSlot() = device ? std::move(device) : CreateSilentAudioDevice();
    DeviceSlot()->SetPaused(g_paused);
    DeviceSlot()->SetMasterVolume(g_volume);
}

AudioDevice::VoiceSettings AudioSource::Settings(float volumeScale) const {
    AudioDevice::VoiceSettings s;
    s.volume = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    s.pitch = pitch;
    s.mute = mute;
    s.loop = loop;
    s.positional = spatialMix > 0.5f;
    s.position = transform().Position();
    return s;
}

void AudioSource::Play() {
    Stop();
    if (clip) m_voice = AudioDevice::Current().Play(clip, Settings());
}

void AudioSource::Stop() {
    if (m_voice) AudioDevice::Current().Stop(m_voice);
    m_voice = 0;
}

bool AudioSource::IsPlaying() const { return m_voice && AudioDevice::Current().IsPlaying(m_voice); }

void AudioSource::PlayOnce(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || mute) return;
    AudioDevice::VoiceSettings s = Settings(volumeScale);
    s.loop = false;
    AudioDevice::Current().Play(oneShot, s);
}

void AudioSource::Apply() {
    if (m_voice) AudioDevice::Current().Adjust(m_voice, Settings());
}

void Audio::PlayAt(const AudioClipPtr& oneShot, const Vector3& position, float vol) {
    if (!oneShot) return;
    AudioDevice::VoiceSettings s;
    s.volume = std::clamp(vol, 0.0f, 1.0f);
    s.positional = true;
    s.position = position;
    AudioDevice::Current().Play(oneShot, s);
}

void AudioSource::OnActivate() {
    if (playOnCreate && clip) Play();
}

void AudioSource::OnDeactivate() { Stop(); }

namespace Audio {
void SetPaused(bool paused) {
    g_paused = paused;
    AudioDevice::Current().SetPaused(paused);
}
bool Paused() { return g_paused; }
void SetVolume(float volume) {
    g_volume = std::clamp(volume, 0.0f, 1.0f);
    AudioDevice::Current().SetMasterVolume(g_volume);
}
float Volume() { return g_volume; }
}  // namespace Audio

}  // namespace engine
