/*
 * Turns a finished float signal into 16-bit PCM through one shared peak scaler; one-shots are
 * faded before it, while loops go in unfaded because a fade would leave a dip at the seam.
 */
#include "content/procedural/Synth.h"

#include <algorithm>

namespace content::procedural::synth {

namespace {

SampleBuffer ToPcm(const Signal& s, float peak) {
    float maxAbs = 0;
    for (float x : s) maxAbs = std::max(maxAbs, std::fabs(x));
    // An empty or all-zero signal gets gain 0, which avoids a division by zero and yields silence
    // of the same length.
    const float gain = maxAbs > 0 ? peak * 32767.0f / maxAbs : 0.0f;
    SampleBuffer out;
    out.sampleRate = kSampleRate;
    out.samples.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const float y = s[i] * gain;
        out.samples[i] = static_cast<int16_t>(y < 0 ? y - 0.5f : y + 0.5f);  // round half away, as lround but inline
    }
    return out;
}

}  // namespace

SampleBuffer FinishOneShot(Signal s, float peak, float fadeInMs, float fadeOutMs) {
    // Each ramp takes at most half the signal, so on a very short sound the two fades do not
    // overlap.
    const size_t fadeIn = std::min(s.size() / 2, SamplesFor(fadeInMs / 1000.0f));
    const size_t fadeOut = std::min(s.size() / 2, SamplesFor(fadeOutMs / 1000.0f));
    // Raised-cosine ramps; the very first and last samples land on zero.
    for (size_t i = 0; i < fadeIn; ++i) s[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(fadeIn));
    for (size_t i = 0; i < fadeOut; ++i) {
        const float g = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(fadeOut));
        s[s.size() - 1 - i] *= g;
    }
    return ToPcm(s, peak);
}

SampleBuffer FinishLoop(Signal s, float peak) { return ToPcm(s, peak); }

}  // namespace content::procedural::synth
