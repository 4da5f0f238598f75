// The OpenAL device on a loopback mix: what plays is heard for as long as its pitch says, at
// its volume, and not while muted or paused.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "al/OpenALDevice.h"
#include "engine/audio/Audio.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;

AudioClipPtr Tone(int samples, int16_t amplitude = 12000) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sampleRate = kRate;
    clip->samples.resize(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        clip->samples[static_cast<size_t>(i)] = static_cast<int16_t>(amplitude * std::sin(i * 2 * 3.14159265 * 441.0 / kRate));
    return clip;
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        device = al::CreateOpenALLoopbackDevice(kRate, error);
        if (!device) GTEST_SKIP() << error;
    }

    // Mixes `frames` frames; returns the frames in which something was heard and the peak.
    struct Heard {
        int lastLoud = -1;
        float peak = 0;
    };
    Heard Listen(int frames, int offset = 0) {
        Heard h;
        std::vector<float> buffer(2 * 256);
        for (int done = 0; done < frames; done += 256) {
            device->Render(buffer.data(), 256);
            for (int i = 0; i < 256; ++i) {
                const float v = std::max(std::fabs(buffer[2 * i]), std::fabs(buffer[2 * i + 1]));
                h.peak = std::max(h.peak, v);
                if (v > 1e-3f) h.lastLoud = offset + done + i;
            }
        }
        return h;
    }

    std::unique_ptr<al::OpenALDevice> device;
};

TEST_F(Loopback, PitchShortensTheClipInProportion) {
    const int length = kRate / 2;  // half a second
    for (float pitch : {1.0f, 1.2f, 0.8f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        AudioDevice::VoiceSettings s;
        s.pitch = pitch;
        const uint32_t voice = device->Play(Tone(length), s);
        ASSERT_NE(voice, 0u);
        const Heard h = Listen(kRate);
        const float expected = length / pitch;
        // A few milliseconds of resampler and mixing latency either way.
        EXPECT_NEAR(h.lastLoud, expected, 0.01 * kRate);
        device->Tick(0);
        EXPECT_FALSE(device->IsPlaying(voice));
        EXPECT_EQ(device->VoiceCount(), 0u) << "played-out voices give their source back";
    }
}

TEST_F(Loopback, VolumeMuteAndMasterVolumeScaleWhatIsHeard) {
    AudioDevice::VoiceSettings s;
    s.loop = true;
    const uint32_t voice = device->Play(Tone(kRate / 10), s);
    Listen(2048);  // let the gain settle
    const float full = Listen(4096).peak;
    ASSERT_GT(full, 0.1f);
    s.volume = 0.5f;
    device->Adjust(voice, s);
    Listen(2048);
    EXPECT_NEAR(Listen(4096).peak / full, 0.5f, 0.05f);
    s.mute = true;
    device->Adjust(voice, s);
    Listen(2048);
    EXPECT_LT(Listen(4096).peak, 1e-3f);
    EXPECT_TRUE(device->IsPlaying(voice)) << "muted is still playing";
    s.mute = false;
    s.volume = 1;
    device->Adjust(voice, s);
    device->SetMasterVolume(0.25f);
    Listen(2048);
    EXPECT_NEAR(Listen(4096).peak / full, 0.25f, 0.05f);
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
}

TEST_F(Loopback, PauseHoldsEveryVoiceAndResumesWhereItWas) {
    const int length = kRate / 4;
    const uint32_t voice = device->Play(Tone(length), {});
    Listen(kRate / 8);
    device->SetPaused(true);
    const uint32_t later = device->Play(Tone(length), {});  // started during the pause: waits for it
    EXPECT_LT(Listen(kRate).peak, 1e-3f);
    EXPECT_TRUE(device->IsPlaying(voice));
    EXPECT_TRUE(device->IsPlaying(later));
    device->SetPaused(false);
    // The first has an eighth of a second left, the second all of its quarter.
    const Heard h = Listen(kRate, 0);
    EXPECT_NEAR(h.lastLoud, length, 0.01 * kRate);
}

TEST_F(Loopback, SourcesPlayThroughTheEngineAndKeepTheirSettings) {
    al::OpenALDevice* mixer = device.get();
    AudioDevice::Install(std::move(device));
    {
        Engine engine;
        auto& source = CreateObject("speaker").Add<AudioSource>();
        source.clip = Tone(kRate / 2);
        source.pitch = 2;
        source.Play();
        engine.Frame();
        EXPECT_TRUE(source.IsPlaying());
        std::vector<float> buffer(2 * 256);
        int lastLoud = -1;
        for (int done = 0; done < kRate; done += 256) {
            mixer->Render(buffer.data(), 256);
            for (int i = 0; i < 256; ++i)
                if (std::fabs(buffer[2 * i]) > 1e-3f) lastLoud = done + i;
        }
        EXPECT_NEAR(lastLoud, kRate / 4, 0.01 * kRate);
        engine.Frame();
        EXPECT_FALSE(source.IsPlaying());
    }
    AudioDevice::Install(nullptr);
}

}  // namespace

// Voices live in a fixed set of slots. With every slot busy the oldest one-shot makes way
// (a looping voice keeps its slot), and an id of a voice that went away never reaches the
// voice that took its slot over.
TEST_F(Loopback, AFullDeviceStealsTheOldestOneShotAndStaleIdsFindNothing) {
    AudioDevice::VoiceSettings loop;
    loop.loop = true;
    const auto clip = Tone(kRate);
    const uint32_t looping = device->Play(clip, loop);
    std::vector<uint32_t> shots;
    for (size_t i = 1; i < al::OpenALDevice::kMaxVoices; ++i) shots.push_back(device->Play(clip, {}));
    ASSERT_EQ(device->VoiceCount(), al::OpenALDevice::kMaxVoices);

    const uint32_t newest = device->Play(clip, {});
    ASSERT_NE(newest, 0u);
    EXPECT_EQ(device->VoiceCount(), al::OpenALDevice::kMaxVoices);
    EXPECT_TRUE(device->IsPlaying(looping)) << "a looping voice is never the one stolen";
    EXPECT_FALSE(device->IsPlaying(shots.front())) << "the oldest one-shot made way";
    EXPECT_TRUE(device->IsPlaying(shots[1]));

    device->Stop(shots.front());  // stale: must not stop the voice now in that slot
    EXPECT_TRUE(device->IsPlaying(newest));
    device->Stop(newest);
    EXPECT_FALSE(device->IsPlaying(newest));
    EXPECT_EQ(device->VoiceCount(), al::OpenALDevice::kMaxVoices - 1);
}
