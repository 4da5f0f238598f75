// Sound effects. Music and the jingle are in Music.cpp.
#include "content/procedural/Sounds.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "content/procedural/Noise.h"
#include "content/procedural/Synth.h"

namespace content::procedural {

using namespace synth;

namespace {

float Decay(float t, float tau) { return std::exp(-t / tau); }

// ---- whoosh ---------------------------------------------------------------------------

struct WhooshShape {
    // The three frequencies are the band's sweep in Hz and q sets its resonance. peakAt is a
    // fraction of the length, strictly between 0 and 1, since Whoosh divides by it and by 1 -
    // peakAt.
    float seconds, startHz, peakHz, endHz, peakAt, q;
};

constexpr std::array<WhooshShape, kWhooshVariants> kWhooshes{{
    {0.30f, 350, 2400, 600, 0.45f, 1.6f},
    {0.38f, 250, 1800, 420, 0.50f, 1.3f},
    {0.26f, 500, 3200, 900, 0.40f, 2.0f},
    {0.44f, 220, 1500, 360, 0.55f, 1.2f},
}};

SampleBuffer Whoosh(int variant) {
    const WhooshShape& w = kWhooshes[static_cast<size_t>(variant)];
    Rng rng(0x3000u + static_cast<uint64_t>(variant));
    const size_t n = SamplesFor(w.seconds);
    Signal s(n);
    Svf band, body;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // Retuning on every 16th sample saves work, and i = 0 sets the filters before their first
        // use. The sweep moves by equal ratios: variant 0 climbs from 350 to 2400 Hz and halfway
        // there is at about 917 Hz, not at the mean.
        if (i % 16 == 0) {
            // The band sweeps up to the peak and back down, as air past a blade.
            const float hz = t < w.peakAt ? w.startHz * std::pow(w.peakHz / w.startHz, t / w.peakAt)
                                          : w.peakHz * std::pow(w.endHz / w.peakHz, (t - w.peakAt) / (1 - w.peakAt));
            band.Set(hz, w.q);
            body.Set(hz * 0.5f, 0.8f);
        }
        const float noise = rng.Signed();
        // Both branches give 1 at peakAt, so the loudest moment meets the highest pitch and the
        // curve has no step.
        const float env = t < w.peakAt ? std::pow(t / w.peakAt, 1.5f) : std::pow((1 - t) / (1 - w.peakAt), 2.0f);
        s[i] = (band.Process(noise).band + 0.5f * body.Process(noise).band) * env;
    }
    return FinishOneShot(std::move(s), 0.8f);
}

// ---- splat ------------------------------------------------------------------------------

SampleBuffer Splat(int variant) {
    Rng rng(0x4000u + static_cast<uint64_t>(variant));
    const float seconds = 0.42f + 0.05f * static_cast<float>(variant);
    const size_t n = SamplesFor(seconds);
    // Zeroed because the thump, burst and bubbles are each added on top.
    Signal s(n, 0.0f);

    // Low thump of the fruit giving way.
    float phase = 0;
    const float thumpHz = 50.0f + 8.0f * static_cast<float>(variant);
    ExpDecay sweep(0.04f), thumpEnv(0.07f);
    for (size_t i = 0; i < n; ++i) {
        const float t = TimeOf(i);
        // The phase is summed sample by sample because the pitch changes; sin(2 pi f t) with a
        // moving f would give the wrong pitch.
        phase += 2 * kPi * (thumpHz + 90.0f * sweep.Next()) / kSampleRate;
        // The 2 ms ramp starts the thump from silence, without a click.
        s[i] += std::sin(phase) * thumpEnv.Next() * std::min(1.0f, t / 0.002f);
    }
    // Wet burst: noise whose brightness drains away, gurgling a little.
    Svf wet;
    const float gurgleHz = 22.0f + 9.0f * static_cast<float>(variant);
    ExpDecay brightness(0.06f), wetEnv(0.09f);
    for (size_t i = 0; i < n; ++i) {
        const float t = TimeOf(i);
        const float bright = brightness.Next();
        if (i % 16 == 0) wet.Set(600.0f + 3400.0f * bright, 0.9f);
        // Swings between 0.2 and 1, so the burst never cuts out fully. The inner 7 Hz sine makes
        // the rate uneven.
        const float gurgle = 0.6f + 0.4f * std::sin(2 * kPi * gurgleHz * t + 1.3f * std::sin(2 * kPi * 7.0f * t));
        s[i] += 0.9f * wet.Process(rng.Signed()).low * wetEnv.Next() * gurgle;
    }
    // A few bubbles: short rising chirps.
    const int bubbles = 4 + variant;
    for (int b = 0; b < bubbles; ++b) {
        // The same generator has already fed the burst, so a change in splat length also changes
        // these bubbles.
        const size_t start = SamplesFor(rng.Range(0.02f, 0.22f));
        const float hz = rng.Range(700.0f, 1500.0f), amp = rng.Range(0.12f, 0.25f);
        float ph = 0;
        ExpDecay env(0.012f);
        // The latest start, 0.22 s, plus 60 ms ends at 0.28 s, well inside the shortest splat of
        // 0.42 s. The test against n matters only if those numbers change.
        for (size_t k = 0; start + k < n && k < SamplesFor(0.06f); ++k) {
            const float t = TimeOf(k);
            // The pitch rises by 40 percent over the first 25 ms and then holds: 1000 Hz ends at
            // 1400.
            ph += 2 * kPi * hz * (1.0f + 0.4f * std::min(1.0f, t / 0.025f)) / kSampleRate;
            s[start + k] += amp * std::sin(ph) * env.Next() * std::min(1.0f, t / 0.001f);
        }
    }
    for (float& x : s) x = SoftClip(1.3f * x);
    return FinishOneShot(std::move(s), 0.85f, 1.0f, 40.0f);
}

// ---- bombs -------------------------------------------------------------------------------

struct BoomShape {
    // The taus are decay times in seconds. sweepHz is added to baseHz at the start and dies away.
    // Callers fill the struct by position, so the order matters.
    float seconds, baseHz, sweepHz, boomTau, rumbleTau, rumbleHz;
    uint64_t seed;
};

SampleBuffer Boom(const BoomShape& b) {
    Rng rng(b.seed);
    const size_t n = SamplesFor(b.seconds);
    Signal s(n, 0.0f);
    float phase = 0;
    Svf rumble;
    OnePole crackFilter(1500);
    ExpDecay sweep(0.08f), boomEnv(b.boomTau), crackEnv(0.012f), rumbleSweep(0.25f), rumbleEnv(b.rumbleTau), rumbleOnset(0.01f);
    for (size_t i = 0; i < n; ++i) {
        const float t = TimeOf(i);
        phase += 2 * kPi * (b.baseHz + b.sweepHz * sweep.Next()) / kSampleRate;
        // Keeps the phase small so float precision holds over the whole sound. One subtraction is
        // enough at these low pitches.
        if (phase > 2 * kPi) phase -= 2 * kPi;
        const float boom = SoftClip(2.5f * std::sin(phase)) * boomEnv.Next() * std::min(1.0f, t / 0.003f);
        const float noise = rng.Signed();
        const float crack = crackFilter.High(noise) * crackEnv.Next();
        // The decay has to step on every sample although the filter is retuned on every 16th;
        // inside the if below it would run sixteen times slower.
        const float rumbleHz = b.rumbleHz + 500.0f * rumbleSweep.Next();
        if (i % 16 == 0) rumble.Set(rumbleHz, 0.7f);
        // The last factor fades the rumble in, leaving the first moments to the crack.
        const float tail = rumble.Process(noise).low * rumbleEnv.Next() * (1.0f - rumbleOnset.Next());
        s[i] = boom + 0.8f * crack + 1.8f * tail;
    }
    // Debris: sparse pops, thinning out.
    OnePole popFilter(2500);
    for (int k = 0; k < 40; ++k) {
        // The product of two uniform numbers leans towards 0, so pops crowd near the start. For a
        // 1.6 s boom they fall between 0.05 and 0.93 s, on average at about 0.27 s.
        const float at = 0.05f + b.seconds * 0.55f * rng.Uniform() * rng.Uniform();
        const size_t start = SamplesFor(at);
        const float amp = 0.35f * Decay(at, 0.3f) * rng.Range(0.3f, 1.0f);
        for (size_t j = 0; j < SamplesFor(0.003f) && start + j < n; ++j) s[start + j] += amp * popFilter.High(rng.Signed()) * Decay(TimeOf(j), 0.001f);
    }
    for (float& x : s) x = SoftClip(x);
    return FinishOneShot(std::move(s), 0.92f, 0.5f, 150.0f);
}

// ---- small ones -----------------------------------------------------------------------------

SampleBuffer Fail() {
    const size_t n = SamplesFor(0.55f);
    Signal s(n);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = TimeOf(i);
        // The pitch drops an octave each 0.45 s, from 392 Hz to about 168 Hz at the end, with a 6
        // Hz vibrato of 1.5 percent.
        const float hz = 392.0f * std::exp2(-t / 0.45f) * (1.0f + 0.015f * std::sin(2 * kPi * 6.0f * t));
        phase += 2 * kPi * hz / kSampleRate;
        const float tone = std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase);
        const float env = std::min(1.0f, t / 0.008f) * (1.0f - 0.4f * t / 0.55f);
        s[i] = tone * env;
    }
    return FinishOneShot(std::move(s), 0.75f, 2.0f, 120.0f);
}

SampleBuffer Click() {
    Rng rng(0x6000u);
    const size_t n = SamplesFor(0.04f);
    Signal s(n);
    OnePole tick(3000);
    for (size_t i = 0; i < n; ++i) {
        const float t = TimeOf(i);
        // The pitches are constant here, so the sines can be taken straight from the time. After
        // 40 ms the tone has decayed to about 0.0003.
        s[i] = (std::sin(2 * kPi * 2200.0f * t) + 0.4f * std::sin(2 * kPi * 1100.0f * t)) * Decay(t, 0.005f) +
               0.6f * tick.High(rng.Signed()) * Decay(t, 0.0015f);
    }
    return FinishOneShot(std::move(s), 0.7f, 0.3f, 5.0f);
}

// Band-limited saw (polyBLEP): a naive saw aliases audibly as it slides down.
class Saw {
public:
    explicit Saw(float phase) : m_phase(phase) {}
    // The phase counts cycles from 0 to 1, not radians. hz must stay below the sample rate for the
    // single wrap to be enough.
    float Next(float hz) {
        const float dt = hz / kSampleRate;
        m_phase += dt;
        if (m_phase >= 1) m_phase -= 1;
        float y = 2 * m_phase - 1;
        // Smooths the jump from 1 to -1 over one sample on either side. Right at the wrap both
        // corrections bring y to 0, and one step dt away they vanish, so the rest of the ramp is
        // untouched.
        if (m_phase < dt) {
            const float x = m_phase / dt;
            y -= x + x - x * x - 1;
        } else if (m_phase > 1 - dt) {
            const float x = (m_phase - 1) / dt;
            y -= x * x + x + x + 1;
        }
        return y;
    }

private:
    float m_phase;
};

SampleBuffer SlowMotion() {
    Rng rng(0x7000u);
    const float seconds = 1.4f;
    const size_t n = SamplesFor(seconds);
    Signal s(n);
    // Different starting phases keep the three saws from jumping together at the start.
    std::array<Saw, 3> saws{Saw(0.0f), Saw(0.33f), Saw(0.71f)};
    constexpr std::array<float, 3> detune{1.0f, 1.0041f, 0.9959f};  // about +-7 cents
    Svf tone, air;
    float subPhase = 0;
    float hz = 660.0f;
    // The ratio for one sample. Applied n times it gives 2 to the power -2.5, so 660 Hz ends near
    // 117 Hz.
    const float glide = std::exp2(-2.5f / static_cast<float>(n));  // two and a half octaves down over the sound
    for (size_t i = 0; i < n; ++i, hz *= glide) {
        const float t = TimeOf(i);
        const float slide = t / seconds;
        if (i % 16 == 0) {
            tone.Set(200.0f + 5000.0f * std::exp2(-3.0f * slide), 1.2f);
            air.Set(3000.0f * std::exp2(-2.0f * slide) + 300.0f, 1.5f);
        }
        float saw = 0;
        for (size_t v = 0; v < saws.size(); ++v) saw += saws[v].Next(hz * detune[v]);
        subPhase += 2 * kPi * hz * 0.5f / kSampleRate;
        const float body = tone.Process(saw / 3.0f).low + 0.4f * std::sin(subPhase);
        const float whoosh = air.Process(rng.Signed()).band;
        // Rises over 40 ms, then follows half a cosine through the last 0.5 s: 1 at 0.9 s, 0.5 at
        // 1.15 s and 0 at 1.4 s.
        const float env = std::min(1.0f, t / 0.04f) * (t > seconds - 0.5f ? 0.5f + 0.5f * std::cos(kPi * (t - (seconds - 0.5f)) / 0.5f) : 1.0f);
        s[i] = (body + 0.5f * whoosh * (1.0f - slide)) * env;
    }
    return FinishOneShot(std::move(s), 0.8f, 2.0f, 30.0f);
}

SampleBuffer FuseHiss() {
    Rng rng(0x8000u);
    const size_t n = SamplesFor(1.0f);
    Signal noise(n);
    // The noise is stored first because both laps below must hear exactly the same input.
    for (float& x : noise) x = rng.Signed();
    Signal s(n);
    OnePole hp(1800);
    Svf sizzle;
    sizzle.Set(5500, 0.8f);
    // Run the filters round the loop twice and keep the second lap: their state
    // at the end then matches the start, so the loop joins without a step.
    for (int lap = 0; lap < 2; ++lap) {
        for (size_t i = 0; i < n; ++i) {
            const float h = hp.High(noise[i]);
            const float y = sizzle.Process(h).band + 0.45f * h;
            if (lap == 1) s[i] = y;
        }
    }
    // Flutter with whole cycles per loop, so it is periodic too.
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // The gain stays between 0.5 and 1.
        s[i] *= 0.75f + 0.15f * std::sin(2 * kPi * 7.0f * t) + 0.1f * std::sin(2 * kPi * 13.0f * t + 1.0f);
    }
    // Crackles, wrapped round the end.
    OnePole popFilter(2000);
    // Added after the flutter, so the crackles keep their own level.
    for (int k = 0; k < 28; ++k) {
        const size_t start = static_cast<size_t>(rng.Uniform() * static_cast<float>(n));
        const float amp = rng.Range(0.4f, 1.4f);
        for (size_t j = 0; j < SamplesFor(0.0025f); ++j)
            s[(start + j) % n] += amp * popFilter.High(rng.Signed()) * Decay(TimeOf(j), 0.0006f);
    }
    return FinishLoop(std::move(s), 0.7f);
}

}  // namespace

SampleBuffer MakeWhoosh(int variant) {
    // Checked here because Whoosh uses the variant as a table index.
    assert(variant >= 0 && variant < kWhooshVariants);
    return Whoosh(variant);
}

SampleBuffer MakeSplat(int variant) {
    assert(variant >= 0 && variant < kSplatVariants);
    return Splat(variant);
}

// The impact is shorter and higher than the explosion below: 1.6 s settling at 38 Hz against 2.4 s
// at 30 Hz.
SampleBuffer MakeBombImpact() { return Boom({1.6f, 38, 60, 0.35f, 0.55f, 90, 0x5000u}); }
SampleBuffer MakeBombExplosion() { return Boom({2.4f, 30, 55, 0.6f, 0.9f, 70, 0x5001u}); }
SampleBuffer MakeFail() { return Fail(); }
SampleBuffer MakeClick() { return Click(); }
SampleBuffer MakeSlowMotion() { return SlowMotion(); }
SampleBuffer MakeFuseHiss() { return FuseHiss(); }

// The table is built on the first call and lives until the program ends, so the span stays valid.
// It holds functions rather than samples: listing the catalog synthesizes nothing. The lambdas fix
// a variant so that each entry can be called without arguments.
std::span<const SoundEntry> SoundCatalog() {
    // For the effects built above, the last number is the length in seconds times 44100: whoosh_0
    // lasts 0.30 s, which gives 13230. A changed duration has to be carried over here. The flag is
    // true for the fuse hiss, which is made to loop, and for the two music tracks.
    static const std::array<SoundEntry, 16> kCatalog{{
        {"whoosh_0", [] { return MakeWhoosh(0); }, false, 13230},
        {"whoosh_1", [] { return MakeWhoosh(1); }, false, 16758},
        {"whoosh_2", [] { return MakeWhoosh(2); }, false, 11466},
        {"whoosh_3", [] { return MakeWhoosh(3); }, false, 19404},
        {"splat_0", [] { return MakeSplat(0); }, false, 18522},
        {"splat_1", [] { return MakeSplat(1); }, false, 20727},
        {"splat_2", [] { return MakeSplat(2); }, false, 22932},
        {"bomb_impact", MakeBombImpact, false, 70560},
        {"bomb_explosion", MakeBombExplosion, false, 105840},
        {"fail", MakeFail, false, 24255},
        {"click", MakeClick, false, 1764},
        {"slow_motion", MakeSlowMotion, false, 61740},
        {"fuse_hiss", MakeFuseHiss, true, 44100},
        {"logo_jingle", MakeLogoJingle, false, 70560},
        {"music_menu", MakeMenuMusic, true, 423360},
        {"music_round", MakeRoundMusic, true, 705600},
    }};
    return kCatalog;
}

}  // namespace content::procedural
