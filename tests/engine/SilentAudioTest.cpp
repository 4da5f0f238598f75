/*
 * Drives the silent audio device, which makes no sound but keeps track of voices, by advancing its
 * time through Tick. The tests cover how long a voice lasts, what an outdated id may do and which
 * voice gives way when no slot is free.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {
namespace {

AudioClipPtr LengthOnly(double seconds) {
    auto clip = std::make_shared<AudioClip>();
    // Gives a length in samples without any sound data; 0.1 seconds become 4410.
    clip->lengthOnlySamples = static_cast<size_t>(seconds * 44100);
    return clip;
}

TEST(SilentAudioTest, ALengthOnlyClipPlaysForItsLengthAtItsPitch) {
    auto device = CreateSilentAudioDevice();
    EXPECT_TRUE(device->IsSilent());
    const uint32_t normal = device->Play(LengthOnly(1.0), {});
    // At pitch 2 one second of clip lasts 0.5 seconds, so it has ended at 0.6 while the normal one
    // runs on until 1.0.
    const uint32_t fast = device->Play(LengthOnly(1.0), {.pitch = 2});
    const uint32_t looped = device->Play(LengthOnly(0.1), {.loop = true});
    EXPECT_EQ(device->Play(std::make_shared<AudioClip>(), {}), 0u) << "an empty clip has no voice";
    device->Tick(0.6);
    EXPECT_TRUE(device->IsPlaying(normal));
    EXPECT_FALSE(device->IsPlaying(fast));
    device->Tick(0.5);
    EXPECT_FALSE(device->IsPlaying(normal));
    EXPECT_TRUE(device->IsPlaying(looped));
}

// Slots are reused: an id of a finished voice must not reach the voice now in its slot.
TEST(SilentAudioTest, AStaleIdNeitherPlaysNorStopsTheVoiceThatReusedItsSlot) {
    auto device = CreateSilentAudioDevice();
    const uint32_t old = device->Play(LengthOnly(0.1), {});
    device->Tick(0.2);
    const uint32_t fresh = device->Play(LengthOnly(1.0), {});
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(device->IsPlaying(old));
    device->Stop(old);
    // If this reached the new voice, its one second would be over after 0.01 and the Tick below
    // would end it.
    device->Adjust(old, {.pitch = 100});
    device->Tick(0.5);
    EXPECT_TRUE(device->IsPlaying(fresh));
}

TEST(SilentAudioTest, WhenEverySlotIsBusyTheVoiceStartedFirstMakesWay) {
    auto device = CreateSilentAudioDevice();
    std::vector<uint32_t> voices;
    // Fills the 128 slots; without a Tick none of these voices can end by itself.
    for (int i = 0; i < 128; ++i) voices.push_back(device->Play(LengthOnly(5), {}));
    for (uint32_t v : voices) ASSERT_NE(v, 0u);
    const uint32_t extra = device->Play(LengthOnly(5), {});
    EXPECT_NE(extra, 0u);
    EXPECT_TRUE(device->IsPlaying(extra));
    EXPECT_FALSE(device->IsPlaying(voices.front()));
    for (size_t i = 1; i < voices.size(); ++i) EXPECT_TRUE(device->IsPlaying(voices[i])) << i;
}

}  // namespace
}  // namespace engine
