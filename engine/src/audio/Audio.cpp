/*
 * Plays clips through one replaceable AudioDevice, at first a silent one that makes no sound but
 * keeps time, so voices still end. AudioSource remembers the id of its main voice and uses it to
 * stop, query or adjust that voice; one-shot sounds are started and not remembered. Pause and
 * master volume are kept here as well as sent to the device, so that a newly installed device can
 * be given them.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <array>

#include "engine/SceneObject.h"

namespace engine {
namespace {

// Voices live in fixed slots, so playing a sound never allocates. An id carries its slot and
// the slot's generation: a stale id (its voice ended and the slot was reused) finds nothing.
class SilentAudioDevice : public AudioDevice {
public:
    static constexpr uint32_t kSlots = 128;

    uint32_t Play(const AudioClipPtr& clip, const VoiceSettings& s) override {
        // Nothing to play gives id 0, which stands for no voice.
        if (!clip || clip->SampleCount() == 0) return 0;
        Voice* slot = nullptr;
        for (Voice& v : m_voices)
            if (!v.busy) {
                slot = &v;
                break;
            }
        // All busy: the voice started first makes way, as a mixer with few channels would.
        if (!slot)
            slot = &*std::min_element(m_voices.begin(), m_voices.end(),
                                      [](const Voice& a, const Voice& b) { return a.started < b.started; });
        const auto index = static_cast<uint32_t>(slot - m_voices.data());
        *slot = Voice{static_cast<double>(clip->length()), 0, s, ++m_started, (slot->generation + 1) & 0xffffffu, true};
        // The low byte is the slot plus one, so no id is ever 0: slot 0 gives 1 * 256 + 1 = 257 on
        // its first use and 513 on its second.
        return (slot->generation << 8) | (index + 1);
    }
    void Adjust(uint32_t voice, const VoiceSettings& s) override {
        if (Voice* v = Find(voice)) v->settings = s;
    }
    void Stop(uint32_t voice) override {
        if (Voice* v = Find(voice)) v->busy = false;
    }
    bool IsPlaying(uint32_t voice) const override { return const_cast<SilentAudioDevice*>(this)->Find(voice) != nullptr; }
    void SetPaused(bool paused) override { m_paused = paused; }
    void SetMasterVolume(float) override {}
    void SetListenerPosition(const Vector3&) override {}
    void Tick(double realDelta) override {
        if (m_paused) return;
        for (Voice& v : m_voices) {
            if (!v.busy) continue;
            // Pitch scales the speed: a 2 s clip at pitch 2 ends after 1 s. The floor of 0.01
            // keeps time moving at zero or negative pitch, where the same clip ends after 200 s.
            v.played += realDelta * std::max(0.01f, v.settings.pitch);
            if (v.played >= v.length && !v.settings.loop) v.busy = false;
        }
    }
    bool IsSilent() const override { return true; }

private:
    struct Voice {
        double length = 0, played = 0;
        VoiceSettings settings;
        uint64_t started = 0;
        uint32_t generation = 0;
        bool busy = false;
    };
    Voice* Find(uint32_t id) {
        const uint32_t index = (id & 0xffu) - 1;
        // A low byte of 0 wraps round to a huge index, which the range test refuses.
        if (id == 0 || index >= kSlots) return nullptr;
        Voice& v = m_voices[index];
        return v.busy && v.generation == id >> 8 ? &v : nullptr;
    }
    std::array<Voice, kSlots> m_voices{};
    uint64_t m_started = 0;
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
    // Null brings back the silent device.
    DeviceSlot() = device ? std::move(device) : CreateSilentAudioDevice();
    // The new device has not seen the earlier settings, so they are sent again.
    DeviceSlot()->SetPaused(g_paused);
    DeviceSlot()->SetMasterVolume(g_volume);
}

AudioDevice::VoiceSettings AudioSource::Settings(float volumeScale) const {
    AudioDevice::VoiceSettings s;
    s.volume = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    s.pitch = pitch;
    s.mute = mute;
    s.loop = loop;
    // The mix is reduced to yes or no; exactly 0.5 is still not positional.
    s.positional = spatialMix > 0.5f;
    s.position = transform().Position();
    return s;
}

void AudioSource::Play() {
    // Ends the earlier voice first, since m_voice holds only one id and the old voice could no
    // longer be reached.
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
    // The id is dropped, so Stop and Apply do not reach this voice.
    AudioDevice::Current().Play(oneShot, s);
}

// Sends the source's present fields to its main voice; the device was given only a snapshot of
// them at Play.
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

// Stops the main voice only; one-shots are left to play on.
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
