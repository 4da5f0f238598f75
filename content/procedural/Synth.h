#pragma once
// Building blocks shared by the sound effects and the music (not for callers
// outside content/procedural): float signals, filters, oscillators, finishing.
#include <cmath>
#include <cstddef>
#include <vector>

#include "content/procedural/Noise.h"
#include "content/procedural/Sounds.h"

namespace content::procedural::synth {

inline constexpr int kSampleRate = 44100;

using Signal = std::vector<float>;

inline size_t SamplesFor(float seconds) { return static_cast<size_t>(seconds * kSampleRate + 0.5f); }
inline float TimeOf(size_t i) { return static_cast<float>(i) / kSampleRate; }

/// Scales the peak to `peak` (of full scale), fades both ends so nothing
/// clicks, and converts to 16 bits.
SampleBuffer FinishOneShot(Signal s, float peak = 0.9f, float fadeInMs = 2.0f, float fadeOutMs = 25.0f);
/// Scales the peak to `peak` and converts; the signal must already be periodic.
SampleBuffer FinishLoop(Signal s, float peak = 0.85f);

/// Saturates softly towards -1..1, for warmth on booms and mixes. A rational
/// fit of tanh: whole loops go through it and tanhf is a slow library call.
inline float SoftClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

/// Zavalishin's state-variable filter (trapezoidal): stable under fast sweeps.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    void Set(float cutoffHz, float q) {
        const float f = std::fmin(cutoffHz, 0.45f * kSampleRate);
        m_g = std::tan(kPi * f / kSampleRate);
        m_k = 1.0f / q;
        m_a1 = 1.0f / (1.0f + m_g * (m_g + m_k));
    }
    Out Process(float x) {
        const float a2 = m_g * m_a1, a3 = m_g * a2;
        const float v3 = x - m_ic2;
        const float v1 = m_a1 * m_ic1 + a2 * v3;
        const float v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        m_ic1 = 2 * v1 - m_ic1;
        m_ic2 = 2 * v2 - m_ic2;
        return {v2, v1, x - m_k * v1 - v2};
    }

private:
    float m_g = 0, m_k = 1, m_a1 = 1, m_ic1 = 0, m_ic2 = 0;
};

/// One-pole low-pass; the high-pass is the input minus it.
class OnePole {
public:
    explicit OnePole(float cutoffHz = 1000) { Set(cutoffHz); }
    void Set(float cutoffHz) { m_a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / kSampleRate); }
    float Low(float x) { return m_y += m_a * (x - m_y); }
    float High(float x) { return x - Low(x); }

private:
    float m_a = 0, m_y = 0;
};

/// Sine by a rotating phasor: a multiply per sample instead of a sin() call.
class Phasor {
public:
    Phasor(float hz, float phase = 0) : m_re(std::cos(phase)), m_im(std::sin(phase)) { SetFrequency(hz); }
    void SetFrequency(float hz) {
        const float w = 2.0f * kPi * hz / kSampleRate;
        m_cw = std::cos(w);
        m_sw = std::sin(w);
    }
    float Next() {
        const float out = m_im;
        const float re = m_re * m_cw - m_im * m_sw;
        m_im = m_re * m_sw + m_im * m_cw;
        m_re = re;
        if (++m_count == 1024) {  // keep the length at 1 against rounding drift
            const float len = 1.0f / std::sqrt(m_re * m_re + m_im * m_im);
            m_re *= len;
            m_im *= len;
            m_count = 0;
        }
        return out;
    }

private:
    float m_re, m_im, m_cw = 1, m_sw = 0;
    int m_count = 0;
};

/// exp(-t / tau) for t stepping one sample per call: a multiply, not an exp().
class ExpDecay {
public:
    explicit ExpDecay(float tau) : m_k(std::exp(-1.0f / (tau * kSampleRate))) {}
    float Next() {
        const float v = m_v;
        m_v *= m_k;
        return v;
    }

private:
    float m_v = 1, m_k;
};

/// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float NoteHz(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

}  // namespace content::procedural::synth
