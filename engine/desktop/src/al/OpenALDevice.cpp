#include "al/OpenALDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine::al {
namespace {

// Enough for every sound of a busy round; past this the oldest one-shot gives its source up.
constexpr size_t kMaxSources = 48;

}  // namespace

struct OpenALDevice::State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    struct Buffer {
        std::weak_ptr<const AudioClip> owner;
        ALuint id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::vector<ALuint> allSources;
    std::vector<uint32_t> order;  // voices oldest first, for stealing
};

OpenALDevice::OpenALDevice() : m_state(std::make_unique<State>()) {}

OpenALDevice::~OpenALDevice() {
    if (!m_state->context) return;
    alcMakeContextCurrent(m_state->context);
    for (ALuint s : m_state->allSources) alSourceStop(s);
    if (!m_state->allSources.empty())
        alDeleteSources(static_cast<ALsizei>(m_state->allSources.size()), m_state->allSources.data());
    for (auto& [clip, b] : m_state->buffers) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_state->context);
    if (m_state->device) alcCloseDevice(m_state->device);
}

bool OpenALDevice::Open(bool loopback, int sampleRate, std::string& error) {
    m_loopback = loopback;
    ALCint attributes[8] = {0};
    if (loopback) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported =
            reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        m_state->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !m_state->renderSamples) {
            error = "OpenAL has no loopback rendering (ALC_SOFT_loopback)";
            return false;
        }
        m_state->device = open(nullptr);
        if (!m_state->device || !supported(m_state->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            error = "OpenAL loopback cannot mix stereo float at " + std::to_string(sampleRate) + " Hz";
            return false;
        }
        const ALCint a[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, sampleRate, 0};
        std::copy(std::begin(a), std::end(a), attributes);
    } else {
        m_state->device = alcOpenDevice(nullptr);
        if (!m_state->device) {
            error = "no sound device opens (with no sound card, ALSOFT_DRIVERS=null gives a silent one)";
            return false;
        }
    }
    m_state->context = alcCreateContext(m_state->device, attributes);
    if (!m_state->context || !alcMakeContextCurrent(m_state->context)) {
        error = "OpenAL cannot make a context on its device";
        return false;
    }
    ALCint rate = sampleRate;
    if (!loopback) alcGetIntegerv(m_state->device, ALC_FREQUENCY, 1, &rate);
    m_sampleRate = rate;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

ALuint OpenALDevice::BufferFor(const AudioClipPtr& clip) {
    auto& entry = m_state->buffers[clip.get()];
    if (entry.id && entry.owner.lock() == clip) return entry.id;
    if (!entry.id) alGenBuffers(1, &entry.id);
    entry.owner = clip;
    alBufferData(entry.id, AL_FORMAT_MONO16, clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)),
                 std::max(1, clip->sampleRate));
    return entry.id;
}

void OpenALDevice::Apply(ALuint source, const VoiceSettings& s) {
    alSourcef(source, AL_GAIN, s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f));
    // OpenAL takes no pitch of zero or below; the silent device's floor keeps them alike.
    alSourcef(source, AL_PITCH, std::max(0.01f, s.pitch));
    alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    if (s.positional) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, s.position.x, s.position.y, -s.position.z);
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
}

uint32_t OpenALDevice::Play(const AudioClipPtr& clip, const VoiceSettings& settings) {
    if (!clip || clip->samples.empty()) return 0;
    ALuint source = 0;
    if (!m_freeSources.empty()) {
        source = m_freeSources.back();
        m_freeSources.pop_back();
    } else if (m_state->allSources.size() < kMaxSources) {
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) source = 0;
        if (source) m_state->allSources.push_back(source);
    }
    if (!source) {
        // Out of sources: the oldest voice that does not loop makes way.
        auto it = std::find_if(m_state->order.begin(), m_state->order.end(), [&](uint32_t v) {
            ALint looping = AL_FALSE;
            alGetSourcei(m_voices[v].source, AL_LOOPING, &looping);
            return looping == AL_FALSE;
        });
        if (it == m_state->order.end()) return 0;
        const uint32_t victim = *it;
        Stop(victim);
        source = m_freeSources.back();
        m_freeSources.pop_back();
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
    Apply(source, settings);
    alSourcePlay(source);
    if (m_paused) alSourcePause(source);  // starts once the pause ends
    const uint32_t id = m_nextVoice++;
    if (m_nextVoice == 0) m_nextVoice = 1;
    m_voices[id] = Voice{source, clip};
    m_state->order.push_back(id);
    return id;
}

void OpenALDevice::Adjust(uint32_t voice, const VoiceSettings& settings) {
    if (auto it = m_voices.find(voice); it != m_voices.end()) Apply(it->second.source, settings);
}

void OpenALDevice::Release(uint32_t voice) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    m_freeSources.push_back(it->second.source);
    m_voices.erase(it);
    std::erase(m_state->order, voice);
}

void OpenALDevice::Stop(uint32_t voice) { Release(voice); }

bool OpenALDevice::IsPlaying(uint32_t voice) const {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenALDevice::SetPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    for (const auto& [id, v] : m_voices) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }
}

void OpenALDevice::SetMasterVolume(float volume) { alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f)); }

void OpenALDevice::SetListenerPosition(const Vector3& p) { alListener3f(AL_POSITION, p.x, p.y, -p.z); }

void OpenALDevice::Tick(double) {
    // Sources that played out go back to the pool.
    m_finished.clear();
    for (const auto& [id, v] : m_voices) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) m_finished.push_back(id);
    }
    for (uint32_t id : m_finished) Release(id);
    // Buffers of clips nobody holds any more.
    for (auto it = m_state->buffers.begin(); it != m_state->buffers.end();) {
        if (it->second.owner.expired()) {
            alDeleteBuffers(1, &it->second.id);
            it = m_state->buffers.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenALDevice::Render(float* out, int frames) {
    if (m_loopback && frames > 0) m_state->renderSamples(m_state->device, out, frames);
}

std::unique_ptr<AudioDevice> CreateOpenALDevice(std::string& error) {
    std::unique_ptr<OpenALDevice> device(new OpenALDevice());
    if (!device->Open(false, 0, error)) return nullptr;
    return device;
}

std::unique_ptr<OpenALDevice> CreateOpenALLoopbackDevice(int sampleRate, std::string& error) {
    std::unique_ptr<OpenALDevice> device(new OpenALDevice());
    if (!device->Open(true, sampleRate, error)) return nullptr;
    return device;
}

}  // namespace engine::al
