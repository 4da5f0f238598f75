#pragma once
// The sound device on OpenAL Soft: one OpenAL buffer per clip, a fixed set of voice slots each
// with its own source. Voice ids carry their slot's generation, so a stale id finds nothing.
// A loopback device mixes into memory instead of a sound card, so tests can hear what plays.
// The world is left-handed and OpenAL right-handed: positions go over with z negated.
#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine::al {

class OpenALDevice final : public AudioDevice {
public:
    ~OpenALDevice() override;

    uint32_t Play(const AudioClipPtr& clip, const VoiceSettings& settings) override;
    void Adjust(uint32_t voice, const VoiceSettings& settings) override;
    void Stop(uint32_t voice) override;
    bool IsPlaying(uint32_t voice) const override;
    void SetPaused(bool paused) override;
    void SetMasterVolume(float volume) override;
    void SetListenerPosition(const Vector3& position) override;
    void Tick(double realDelta) override;

    bool IsLoopback() const { return m_loopback; }
    int SampleRate() const { return m_sampleRate; }
    /// Loopback only: mixes the next `frames` frames of interleaved stereo float into `out`.
    void Render(float* out, int frames);
    size_t VoiceCount() const;

    /// Voices heard at once; past this the oldest one-shot makes way.
    static constexpr size_t kMaxVoices = 48;
    /// Clips with a buffer at once; a clip nobody holds gives its buffer up at the next tick.
    static constexpr size_t kMaxBuffers = 256;

private:
    friend std::unique_ptr<AudioDevice> CreateOpenALDevice(std::string& error);
    friend std::unique_ptr<OpenALDevice> CreateOpenALLoopbackDevice(int sampleRate, std::string& error);
    struct State;
    struct Voice {
        unsigned source = 0;  // made on the slot's first use
        AudioClipPtr clip;    // keeps the samples alive while they play
        uint64_t started = 0;
        uint32_t generation = 0;
        bool busy = false;
    };
    OpenALDevice();
    bool Open(bool loopback, int sampleRate, std::string& error);
    unsigned BufferFor(const AudioClipPtr& clip);
    void Apply(unsigned source, const VoiceSettings& settings);
    Voice* Find(uint32_t id);
    const Voice* Find(uint32_t id) const { return const_cast<OpenALDevice*>(this)->Find(id); }
    Voice* FreeSlot();
    void Release(Voice& voice);

    std::unique_ptr<State> m_state;
    std::array<Voice, kMaxVoices> m_voices{};
    uint64_t m_started = 0;
    bool m_paused = false;
    bool m_loopback = false;
    int m_sampleRate = 0;
};

/// The default output device. Null with a one-line reason when none opens (no sound card:
/// ALSOFT_DRIVERS=null gives a silent one that still works).
std::unique_ptr<AudioDevice> CreateOpenALDevice(std::string& error);
/// A loopback device mixing stereo float at `sampleRate`; null with a reason when unsupported.
std::unique_ptr<OpenALDevice> CreateOpenALLoopbackDevice(int sampleRate, std::string& error);

}  // namespace engine::al
