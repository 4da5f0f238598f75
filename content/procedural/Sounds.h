#pragma once
// Sound effects and music synthesised at start-up.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace content::procedural {

/// Mono signed 16-bit PCM. Peaks stay below full scale (never clipped);
/// one-shots start and end in silence, loops join their end to their start.
struct SampleBuffer {
    int sampleRate = 44100;
    std::vector<int16_t> samples;

    float Seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
};

inline constexpr int kWhooshVariants = 4;
inline constexpr int kSplatVariants = 3;

/// Blade or throw swish, 0.25 to 0.45 s; variants 0..3.
SampleBuffer MakeWhoosh(int variant);
/// Juicy cut, about 0.4 s; variants 0..2.
SampleBuffer MakeSplat(int variant);
/// Minus-ten bomb hit: a boom with a rumbling tail, about 1.6 s.
SampleBuffer MakeBombImpact();
/// Game-over bomb: deeper and longer than the impact, about 2.4 s.
SampleBuffer MakeBombExplosion();
/// A fruit falls uncut: a short descending "bwomp".
SampleBuffer MakeFail();
/// UI button, 40 ms.
SampleBuffer MakeClick();
/// Freeze power-up: a tone sliding down over about 1.4 s.
SampleBuffer MakeSlowMotion();
/// Burning fuse, 1 s, loops seamlessly.
SampleBuffer MakeFuseHiss();
/// Logo jingle, about 1.6 s.
SampleBuffer MakeLogoJingle();
/// Main menu music, 9.6 s, loops seamlessly. Takes 10 to 20 ms: make it when a scene needs it.
SampleBuffer MakeMenuMusic();
/// In-round music, 16 s, loops seamlessly. Takes about 10 ms: make it when a scene needs it.
SampleBuffer MakeRoundMusic();

/// Every sound by resource name; `make` builds it on demand. All generators are
/// pure (no shared state), so a loader may also run them on worker threads.
struct SoundEntry {
    const char* name;
    SampleBuffer (*make)();
    bool loops;
    /// What `make` returns, at 44.1 kHz: a silent device plays the length without the sound.
    size_t sampleCount;
};
std::span<const SoundEntry> SoundCatalog();

}  // namespace content::procedural
