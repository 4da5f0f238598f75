/*
 * Plays clips through OpenAL Soft, to a sound card or, for a loopback device, into memory that the
 * caller pulls with Render. Play picks a slot, finds or fills the clip's buffer, sets up the
 * slot's source and returns an id, which Adjust, Stop and IsPlaying turn back into the slot
 * through Find. Tick must be called regularly, as it frees slots whose sound has ended and buffers
 * whose clip is gone. The factory functions run Open first, and the other calls rely on the
 * context it makes current.
 */
#include "al/OpenALDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine::al {

struct OpenALDevice::State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    struct Buffer {
        const AudioClip* clip = nullptr;  // null: a free slot
        // Tells the clip that filled the buffer from a new one at the same address; being weak, it
        // keeps no clip alive.
        std::weak_ptr<const AudioClip> owner;
        ALuint id = 0;
    };
    std::array<Buffer, kMaxBuffers> buffers{};
    bool warnedFull = false;
};

OpenALDevice::OpenALDevice() : m_state(std::make_unique<State>()) {}

OpenALDevice::~OpenALDevice() {
    if (!m_state->context) return;
    alcMakeContextCurrent(m_state->context);
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    for (Voice& v : m_voices) {
        if (!v.source) continue;
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (State::Buffer& b : m_state->buffers)
        if (b.id) alDeleteBuffers(1, &b.id);
    // The context is let go before it is destroyed, and the device closes last because the context
    // lives on it.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_state->context);
    if (m_state->device) alcCloseDevice(m_state->device);
}

bool OpenALDevice::Open(bool loopback, int sampleRate, std::string& error) {
    m_loopback = loopback;
    // A 0 ends an attribute list, so all zeros ask for nothing and a sound card keeps its
    // defaults.
    ALCint attributes[8] = {0};
    if (loopback) {
        // Extension functions are looked up at run time, since an OpenAL library without the
        // extension does not have them.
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
    // A sound card runs at its own rate, and CreateOpenALDevice passes 0, so the real rate is read
    // back.
    if (!loopback) alcGetIntegerv(m_state->device, ALC_FREQUENCY, 1, &rate);
    m_sampleRate = rate;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

// 0 when every buffer slot holds a clip still in use (logged once).
ALuint OpenALDevice::BufferFor(const AudioClipPtr& clip) {
    State::Buffer* entry = nullptr;
    State::Buffer* free = nullptr;
    for (State::Buffer& b : m_state->buffers) {
        if (b.clip == clip.get()) {
            entry = &b;
            break;
        }
        // The search goes on past a free slot, because the clip may already have its buffer
        // further along.
        if (!free && (!b.clip || b.owner.expired())) free = &b;
    }
    // An address match whose owner is not this clip means the old clip died and a new one took its
    // address; the slot is then refilled below.
    if (entry && entry->owner.lock() == clip) return entry->id;
    if (!entry) entry = free;
    if (!entry) {
        if (!m_state->warnedFull) Log::Warning("sound: more than " + std::to_string(kMaxBuffers) + " clips at once, a clip stays silent");
        m_state->warnedFull = true;
        return 0;
    }
    // A recycled slot keeps its buffer name. Refilling it is allowed because voices hold their
    // clips: an expired owner means that no voice still has this buffer attached.
    if (!entry->id) alGenBuffers(1, &entry->id);
    entry->clip = clip.get();
    entry->owner = clip;
    // The size is in bytes: 22050 mono samples make 44100.
    alBufferData(entry->id, AL_FORMAT_MONO16, clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)),
                 std::max(1, clip->sampleRate));
    return entry->id;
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
        // Placed at zero distance relative to the listener, the sound does not fade or pan as the
        // listener moves.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
}

OpenALDevice::Voice* OpenALDevice::Find(uint32_t id) {
    // Id 0x0302 gives index 1 and generation 3. A low byte of 0 wraps round to a huge index, which
    // the range test turns away.
    const uint32_t index = (id & 0xffu) - 1;
    if (id == 0 || index >= kMaxVoices) return nullptr;
    Voice& v = m_voices[index];
    return v.busy && v.generation == id >> 8 ? &v : nullptr;
}

// A free slot, else the oldest voice that does not loop makes way; null when all loop.
OpenALDevice::Voice* OpenALDevice::FreeSlot() {
    Voice* oldest = nullptr;
    for (Voice& v : m_voices) {
        if (!v.busy) return &v;
        ALint looping = AL_FALSE;
        alGetSourcei(v.source, AL_LOOPING, &looping);
        // Play numbers its voices upwards, so the smallest `started` is the oldest.
        if (looping == AL_FALSE && (!oldest || v.started < oldest->started)) oldest = &v;
    }
    if (oldest) Release(*oldest);
    return oldest;
}

uint32_t OpenALDevice::Play(const AudioClipPtr& clip, const VoiceSettings& settings) {
    if (!clip || clip->samples.empty()) return 0;
    Voice* slot = FreeSlot();
    if (!slot) return 0;
    if (!slot->source) {
        alGenSources(1, &slot->source);
        // A failed source is put back to 0, so the slot stays free and the next Play to get it
        // tries again.
        if (alGetError() != AL_NO_ERROR) slot->source = 0;
        if (!slot->source) return 0;
    }
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return 0;
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    Apply(slot->source, settings);
    alSourcePlay(slot->source);
    if (m_paused) alSourcePause(slot->source);  // starts once the pause ends
    slot->clip = clip;
    slot->started = ++m_started;
    // Kept to 24 bits so that it fits above the 8-bit slot number. The first voice in slot 0 gets
    // (1 << 8) | 1 = 257; index + 1 keeps an id from ever being 0, which means that nothing plays.
    slot->generation = (slot->generation + 1) & 0xffffffu;
    slot->busy = true;
    const auto index = static_cast<uint32_t>(slot - m_voices.data());
    return (slot->generation << 8) | (index + 1);
}

void OpenALDevice::Adjust(uint32_t voice, const VoiceSettings& settings) {
    if (Voice* v = Find(voice)) Apply(v->source, settings);
}

// Stopping comes first, as OpenAL does not let a playing source change its buffer. Detaching it
// lets Tick delete the buffer later, and the source itself stays for the slot's next voice.
void OpenALDevice::Release(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip.reset();
    v.busy = false;
}

void OpenALDevice::Stop(uint32_t voice) {
    if (Voice* v = Find(voice)) Release(*v);
}

bool OpenALDevice::IsPlaying(uint32_t voice) const {
    const Voice* v = Find(voice);
    if (!v) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // A paused voice still counts as playing, so a pause does not look like the end of a sound.
    return state == AL_PLAYING || state == AL_PAUSED;
}

size_t OpenALDevice::VoiceCount() const {
    return static_cast<size_t>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.busy; }));
}

void OpenALDevice::SetPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    for (const Voice& v : m_voices) {
        if (!v.busy) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Only sources that are playing get paused; one that has already played out stays stopped
        // for Tick to release.
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }
}

void OpenALDevice::SetMasterVolume(float volume) { alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f)); }

void OpenALDevice::SetListenerPosition(const Vector3& p) { alListener3f(AL_POSITION, p.x, p.y, -p.z); }

void OpenALDevice::Tick(double) {
    // Sources that played out are free again.
    for (Voice& v : m_voices) {
        if (!v.busy) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Paused sources are not AL_STOPPED, so they keep their slots through a pause.
        if (state == AL_STOPPED) Release(v);
    }
    // Buffers of clips nobody holds any more.
    for (State::Buffer& b : m_state->buffers) {
        // This runs after the voices, since releasing one can drop the last hold on its clip,
        // whose buffer then goes in the same tick.
        if (!b.clip || !b.owner.expired()) continue;
        alDeleteBuffers(1, &b.id);
        b = State::Buffer{};
    }
}

void OpenALDevice::Render(float* out, int frames) {
    // Loopback sound moves on only as it is rendered: at 48000 Hz, 480 frames advance it by 10 ms
    // and write 960 floats.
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
