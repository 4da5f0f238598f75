// The logo jingle and the two music loops, rendered note by note into a bus
// that wraps round: a note still ringing at the end of a loop goes on at its
// start, so the loop is periodic and joins without a click.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

#include "content/procedural/Noise.h"
#include "content/procedural/Sounds.h"
#include "content/procedural/Synth.h"

namespace content::procedural {

using namespace synth;

namespace {

class Bus {
public:
    Bus(size_t length, bool wraps) : m_s(length, 0.0f), m_wraps(wraps) {}

    /// Adds `note` at sample `at`; on a wrapping bus what runs past the end
    /// continues at the start.
    void Add(size_t at, const Signal& note, float gain) {
        const size_t n = m_s.size();
        if (at >= n && !m_wraps) return;
        at %= n;
        size_t k = 0;
        while (k < note.size()) {
            const size_t run = std::min(note.size() - k, n - at);
            float* out = &m_s[at];
            const float* in = &note[k];
            for (size_t i = 0; i < run; ++i) out[i] += gain * in[i];
            k += run;
            if (!m_wraps) break;
            at = 0;
        }
    }
    void Mix(const Bus& other, float gain) { Add(0, other.m_s, gain); }
    Signal& Data() { return m_s; }
    bool Wraps() const { return m_wraps; }

private:
    Signal m_s;
    bool m_wraps;
};

// One cycle of a few harmonics, read with a 32-bit fixed-point phase: the
// cheapest oscillator that still sounds warm.
class WaveTable {
public:
    WaveTable(std::initializer_list<float> harmonics) {
        float peak = 0;
        for (size_t i = 0; i < kSize; ++i) {
            float y = 0;
            int h = 1;
            for (float a : harmonics) y += a * std::sin(2 * kPi * static_cast<float>(h++) * static_cast<float>(i) / kSize);
            m_table[i] = y;
            peak = std::fmax(peak, std::fabs(y));
        }
        for (float& y : m_table) y /= peak;
        m_table[kSize] = m_table[0];
    }
    float At(uint32_t phase) const {
        const uint32_t i = phase >> kFracBits;
        const float frac = static_cast<float>(phase & ((1u << kFracBits) - 1)) * (1.0f / (1u << kFracBits));
        return m_table[i] + (m_table[i + 1] - m_table[i]) * frac;
    }

private:
    static constexpr size_t kSize = 2048;
    static constexpr int kFracBits = 21;  // 32 bits of phase minus 11 bits of index
    std::array<float, kSize + 1> m_table{};
};

uint32_t PhaseStep(float hz) { return static_cast<uint32_t>(static_cast<double>(hz) / kSampleRate * 4294967296.0); }

// The instruments. A loop plays the same few dozen notes over and over, so
// each distinct note is rendered once and then only mixed in.
class Band {
public:
    /// Soft chord note: two slightly detuned voices, slow attack, gentle release.
    const Signal& Pad(size_t length, int midi) {
        return Cached(Kind::Pad, midi, length, 0, [&](Signal& s) {
            const float hz = NoteHz(midi);
            uint32_t p1 = 0, p2 = 0x40000000u;
            const uint32_t s1 = PhaseStep(hz * 1.003f), s2 = PhaseStep(hz * 0.997f);
            const size_t attack = SamplesFor(0.12f), release = SamplesFor(0.3f);
            s.resize(length + release);
            for (size_t k = 0; k < s.size(); ++k) {
                float env = k < attack ? static_cast<float>(k) / static_cast<float>(attack) : 1.0f;
                if (k > length) env *= 1.0f - static_cast<float>(k - length) / static_cast<float>(release);
                s[k] = env * 0.5f * (m_pad.At(p1) + m_pad.At(p2));
                p1 += s1;
                p2 += s2;
            }
        });
    }

    const Signal& Bass(size_t length, int midi) {
        return Cached(Kind::Bass, midi, length, 0, [&](Signal& s) {
            const uint32_t step = PhaseStep(NoteHz(midi));
            uint32_t phase = 0;
            const size_t attack = SamplesFor(0.004f), release = SamplesFor(0.03f);
            const float decay = std::exp(-1.0f / (0.12f * kSampleRate));
            float punch = 1.0f;
            s.resize(length + release);
            for (size_t k = 0; k < s.size(); ++k) {
                float env = (k < attack ? static_cast<float>(k) / static_cast<float>(attack) : 1.0f) * (0.55f + 0.45f * punch);
                if (k > length) env *= 1.0f - static_cast<float>(k - length) / static_cast<float>(release);
                s[k] = env * m_bass.At(phase);
                phase += step;
                punch *= decay;
            }
        });
    }

    /// Plucked note: bright at the strike, darkening and fading as a string
    /// does. The darkening crossfades two tables rather than running a filter,
    /// which keeps the loop free of a sample-to-sample dependency.
    const Signal& Pluck(int midi, float tau) {
        return Cached(Kind::Pluck, midi, 0, tau, [&](Signal& s) {
            const uint32_t step = PhaseStep(NoteHz(midi));
            uint32_t phase = 0;
            const size_t length = SamplesFor(4.0f * tau), attack = SamplesFor(0.003f), tail = length / 10;
            ExpDecay env(tau), brightness(0.08f);
            s.resize(length);
            for (size_t k = 0; k < length; ++k) {
                const float a = k < attack ? static_cast<float>(k) / static_cast<float>(attack) : 1.0f;
                // Fade the last tenth so the note ends on silence, not on a step.
                const float end = k + tail > length ? static_cast<float>(length - k) / static_cast<float>(tail) : 1.0f;
                const float dull = m_pluckDull.At(phase);
                s[k] = a * end * env.Next() * (dull + brightness.Next() * (m_pluck.At(phase) - dull));
                phase += step;
            }
        });
    }

    const Signal& Kick() {
        return Cached(Kind::Kick, 0, 0, 0, [](Signal& s) {
            float phase = 0;
            s.resize(SamplesFor(0.3f));
            for (size_t k = 0; k < s.size(); ++k) {
                const float t = TimeOf(k);
                phase += 2 * kPi * (48.0f + 110.0f * std::exp(-t / 0.025f)) / kSampleRate;
                s[k] = std::min(1.0f, t / 0.001f) * std::exp(-t / 0.12f) * (1.0f - t / 0.3f) * std::sin(phase);
            }
        });
    }

    /// A few takes of each hat so repeats do not sound stamped out.
    const Signal& Hat(int take, float tau) {
        return Cached(Kind::Hat, take, 0, tau, [&](Signal& s) {
            Rng rng(0x4A70u + static_cast<uint64_t>(take));
            OnePole a(7000), b(7000);
            s.resize(SamplesFor(5.0f * tau));
            for (size_t k = 0; k < s.size(); ++k) {
                const float t = TimeOf(k);
                const float env = std::min(1.0f, t / 0.0005f) * std::exp(-t / tau) * (1.0f - static_cast<float>(k) / static_cast<float>(s.size()));
                s[k] = env * b.High(a.High(rng.Signed()));
            }
        });
    }

    const Signal& Clap() {
        return Cached(Kind::Clap, 0, 0, 0, [](Signal& s) {
            Rng rng(0xC1A9u);
            Svf band;
            band.Set(1500, 1.2f);
            s.resize(SamplesFor(0.3f));
            for (size_t k = 0; k < s.size(); ++k) {
                const float t = TimeOf(k);
                // Three quick slaps, then the room.
                const float slaps = t < 0.024f ? std::exp(-std::fmod(t, 0.008f) / 0.002f) : std::exp(-(t - 0.024f) / 0.06f);
                const float body = 0.4f * std::sin(2 * kPi * 190.0f * t) * std::exp(-t / 0.04f);
                const float env = std::min(1.0f, t / 0.0005f) * (1.0f - t / 0.3f);
                s[k] = env * (band.Process(rng.Signed()).band * 2.0f * slaps + body);
            }
        });
    }

private:
    enum class Kind { Pad, Bass, Pluck, Kick, Hat, Clap };
    using Key = std::tuple<Kind, int, size_t, int>;

    template <typename Render>
    const Signal& Cached(Kind kind, int midi, size_t length, float tau, Render&& render) {
        const Key key{kind, midi, length, static_cast<int>(std::lround(tau * 1e4f))};
        auto [it, added] = m_notes.try_emplace(key);
        if (added) render(it->second);
        return it->second;
    }

    WaveTable m_pad{1.0f, 0.35f, 0.12f, 0.05f};
    WaveTable m_bass{1.0f, 0.45f, 0.15f, 0.05f};
    WaveTable m_pluck{1.0f, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f};
    WaveTable m_pluckDull{1.0f, 0.3f, 0.08f};
    std::map<Key, Signal> m_notes;
};

// Feedback echo. On a wrapping bus it runs two laps and keeps the second, so
// the repeats of the end carry over into the start.
void Echo(Bus& bus, size_t delay, float feedback, float wet) {
    Signal& s = bus.Data();
    std::vector<float> line(delay, 0.0f);
    size_t at = 0;
    for (int lap = bus.Wraps() ? 0 : 1; lap < 2; ++lap) {
        for (size_t i = 0; i < s.size(); ++i) {
            const float dry = s[i], echoed = line[at];
            if (lap == 1) s[i] = dry + wet * echoed;
            line[at] = dry + feedback * echoed;
            if (++at == delay) at = 0;
        }
    }
}

void SoftLimit(Bus& bus, float drive) {
    for (float& x : bus.Data()) x = SoftClip(drive * x);
}

using Chord = std::array<int, 3>;

}  // namespace

SampleBuffer MakeLogoJingle() {
    Band band;
    Bus bells(SamplesFor(1.6f), false);
    Bus bed(SamplesFor(1.6f), false);
    constexpr std::array<int, 4> kUp{72, 76, 79, 84};  // C major, climbing
    for (size_t k = 0; k < kUp.size(); ++k) {
        const size_t at = SamplesFor(0.09f * static_cast<float>(k));
        bells.Add(at, band.Pluck(kUp[k], 0.28f), 0.5f);
        bells.Add(at, band.Pluck(kUp[k] + 12, 0.08f), 0.12f);  // a glint an octave up
    }
    const size_t chordAt = SamplesFor(0.42f);
    for (int midi : {72, 76, 79, 84}) bells.Add(chordAt, band.Pluck(midi, 0.36f), 0.32f);
    bells.Add(chordAt, band.Pluck(96, 0.2f), 0.1f);
    bed.Add(chordAt, band.Bass(SamplesFor(0.9f), 48), 0.35f);
    for (int midi : {60, 64, 67}) bed.Add(chordAt, band.Pad(SamplesFor(0.8f), midi), 0.1f);
    Echo(bells, SamplesFor(0.14f), 0.25f, 0.3f);
    bells.Mix(bed, 1.0f);
    SoftLimit(bells, 1.1f);
    return FinishOneShot(std::move(bells.Data()), 0.85f, 1.0f, 250.0f);
}

SampleBuffer MakeMenuMusic() {
    // 100 bpm, four bars of I - vi - IV - V in C.
    Band band;
    constexpr size_t kBeat = kSampleRate * 60 / 100;
    constexpr size_t kBars = 4;
    const size_t length = kBeat * 4 * kBars;
    Bus mix(length, true), plucks(length, true);
    constexpr std::array<Chord, kBars> kChords{{{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}}};
    constexpr std::array<int, kBars> kRoots{36, 33, 41, 43};
    constexpr std::array<int, 8> kArp{0, 1, 2, 3, 2, 1, 2, 1};
    for (size_t bar = 0; bar < kBars; ++bar) {
        const size_t at = bar * 4 * kBeat;
        const Chord& chord = kChords[bar];
        for (int midi : chord) mix.Add(at, band.Pad(4 * kBeat - kBeat / 4, midi), 0.1f);
        mix.Add(at, band.Bass(kBeat * 3 / 2, kRoots[bar]), 0.4f);
        mix.Add(at + 2 * kBeat, band.Bass(kBeat, kRoots[bar]), 0.35f);
        mix.Add(at + 3 * kBeat + kBeat / 2, band.Bass(kBeat / 2, kRoots[bar] + 7), 0.3f);
        const std::array<int, 4> tones{chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[0] + 24};
        for (size_t e = 0; e < 8; ++e) {
            const float accent = e % 2 == 0 ? 1.0f : 0.75f;
            plucks.Add(at + e * kBeat / 2, band.Pluck(tones[static_cast<size_t>(kArp[e])], 0.35f), 0.2f * accent);
        }
        plucks.Add(at, band.Pluck(chord[2] + 24, 0.8f), 0.1f);  // a bell on each downbeat
        for (size_t s = 0; s < 16; ++s) mix.Add(at + s * kBeat / 4, band.Hat(static_cast<int>(s % 3), 0.03f), s % 4 == 2 ? 0.07f : 0.025f);
    }
    Echo(plucks, kBeat * 3 / 4, 0.3f, 0.3f);
    mix.Mix(plucks, 1.0f);
    SoftLimit(mix, 1.2f);
    return FinishLoop(std::move(mix.Data()), 0.8f);
}

SampleBuffer MakeRoundMusic() {
    // 120 bpm, eight bars of vi - IV - I - V in C, with a beat and a lead.
    Band band;
    constexpr size_t kBeat = kSampleRate * 60 / 120;
    constexpr size_t kBars = 8;
    const size_t length = kBeat * 4 * kBars;
    Bus mix(length, true), lead(length, true);
    constexpr std::array<Chord, 4> kChords{{{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}}};
    constexpr std::array<int, 4> kRoots{45, 41, 48, 43};
    constexpr std::array<int, 8> kBassLine{0, 0, 12, 0, 0, 0, 12, 7};
    struct Note {
        float beat;
        int midi;
    };
    // A minor pentatonic hook; the second half answers the first.
    const std::array<std::vector<Note>, kBars> melody{{
        {{0, 76}, {1, 72}, {1.5f, 74}, {2, 76}, {3, 79}},
        {{0, 72}, {0.5f, 74}, {1, 76}, {2.5f, 74}, {3, 72}},
        {{0, 79}, {1, 76}, {1.5f, 74}, {2, 76}, {3, 72}},
        {{0, 74}, {1, 71}, {2, 74}, {3, 79}},
        {{0, 76}, {1, 72}, {1.5f, 74}, {2, 76}, {3, 79}},
        {{0, 81}, {0.5f, 79}, {1, 76}, {2.5f, 74}, {3, 72}},
        {{0, 79}, {1, 76}, {1.5f, 74}, {2, 76}, {3, 72}},
        {{0, 74}, {1, 76}, {2, 79}, {3, 81}},
    }};
    for (size_t bar = 0; bar < kBars; ++bar) {
        const size_t at = bar * 4 * kBeat;
        const Chord& chord = kChords[bar % 4];
        const int root = kRoots[bar % 4];
        for (int midi : chord) mix.Add(at, band.Pad(4 * kBeat - kBeat / 4, midi), 0.07f);
        for (size_t e = 0; e < 8; ++e) mix.Add(at + e * kBeat / 2, band.Bass(kBeat * 9 / 20, root + kBassLine[e]), e % 2 == 0 ? 0.34f : 0.28f);
        for (const Note& n : melody[bar]) lead.Add(at + static_cast<size_t>(n.beat * kBeat), band.Pluck(n.midi, 0.25f), 0.22f);
        if (bar >= 4) {  // the second half lifts with a soft sixteenth arpeggio
            for (size_t s = 0; s < 16; ++s) lead.Add(at + s * kBeat / 4, band.Pluck(chord[s % 3] + 12, 0.1f), 0.06f);
        }
        for (size_t b = 0; b < 4; ++b) {
            const size_t beat = at + b * kBeat;
            mix.Add(beat, band.Kick(), 0.8f);
            if (b % 2 == 1) mix.Add(beat, band.Clap(), 0.4f);
            mix.Add(beat + kBeat / 2, band.Hat(static_cast<int>(b % 3), 0.025f), 0.12f);
            mix.Add(beat + kBeat / 4, band.Hat(static_cast<int>((b + 1) % 3), 0.015f), 0.04f);
            mix.Add(beat + 3 * kBeat / 4, band.Hat(static_cast<int>((b + 2) % 3), 0.015f), 0.04f);
        }
    }
    Echo(lead, kBeat * 3 / 4, 0.3f, 0.28f);
    mix.Mix(lead, 1.0f);
    SoftLimit(mix, 1.2f);
    return FinishLoop(std::move(mix.Data()), 0.8f);
}

}  // namespace content::procedural
