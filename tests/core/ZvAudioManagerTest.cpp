/*
 * Drives the sound manager through its static calls and judges the result by the volume, pitch and
 * playing state of the audio sources it owns. Most tests start from Manager(), which fills the
 * sound list and runs one engine frame, and then address the sounds by their index in that list.
 * The sound switch, the volume factor and the manager instance are static, so the fixture resets
 * the first two around each test.
 */
#include "core/ZvAudioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "shell/ZvMusicSave.h"

namespace {

using Zv::SoundDesc;
using Zv::ZvAudioManager;

engine::AudioClipPtr Clip() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->samples.assign(44100, 0);  // one second
    return clip;
}

// The variances default to zero, so a test can expect an exact volume and pitch unless it asks for
// variation.
SoundDesc Sound(const char* name, float volume = 1, float pitch = 1, float volumeVariance = 0, float pitchVariance = 0) {
    SoundDesc desc;
    desc.name = name;
    desc.clip = Clip();
    desc.volume = volume;
    desc.pitch = pitch;
    desc.volumeVariance = volumeVariance;
    desc.pitchVariance = pitchVariance;
    return desc;
}

class ZvAudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZvMusicSave::SoundIsOn = true;
        ZvAudioManager::SetVolumeFactor(1);
    }
    // Runs even after a failed assertion, so a factor of 2 or a switched-off sound cannot leak
    // into later tests in the same process.
    void TearDown() override {
        ZvMusicSave::SoundIsOn = true;
        ZvAudioManager::SetVolumeFactor(1);
    }

    // A manager with "click", "Click" and a varied "whoosh", past its first frame.
    ZvAudioManager& Manager() {
        ZvAudioManager& manager = engine::CreateObject("AudioManager").Add<ZvAudioManager>();
        // The list is filled before the frame because the tests expect each entry to have its
        // source once that frame has run. Tests rely on this order: 0 is "click", 1 is "Click", 2
        // is "whoosh".
        manager.sounds = {
            Sound("click", 0.8f, 1.2f),
            Sound("Click", 0.5f),
            Sound("whoosh", 0.6f, 1, 0.5f, 0.2f),
        };
        m_engine.Frame();
        return manager;
    }

    // Dereferences the source unchecked, so call it only for a manager whose first frame has
    // passed.
    static engine::AudioSource& Source(ZvAudioManager& manager, size_t i) { return *manager.sounds[i].source; }
    static int Playing(ZvAudioManager& manager) {
        return static_cast<int>(std::count_if(manager.sounds.begin(), manager.sounds.end(),
                                              [](const SoundDesc& d) { return d.source && d.source->IsPlaying(); }));
    }

    engine::Engine m_engine;
};

TEST_F(ZvAudioManagerTest, PlaysTheNamedSoundAtItsVolumeTimesTheFactors) {
    ZvAudioManager& manager = Manager();
    ASSERT_EQ(&manager, ZvAudioManager::instance.Get());
    EXPECT_EQ(manager.sounds[0].clip, Source(manager, 0).clip);
    EXPECT_EQ(0, Playing(manager)) << "nothing plays on start";

    ZvAudioManager::SetVolumeFactor(2);
    // 0.8 x 2 x 0.25 gives a volume of 0.4; the pitch is not touched by either factor.
    ZvAudioManager::Play("click", 0.25f);
    EXPECT_TRUE(Source(manager, 0).IsPlaying());
    EXPECT_FLOAT_EQ(0.8f * 2 * 0.25f, Source(manager, 0).volume) << "no variance: exactly volume x factors";
    EXPECT_FLOAT_EQ(1.2f, Source(manager, 0).pitch);
    EXPECT_EQ(1, Playing(manager));
}

TEST_F(ZvAudioManagerTest, NamesAreCaseSensitiveAndUnknownNamesPlayNothing) {
    ZvAudioManager& manager = Manager();
    ZvAudioManager::Play("CLICK");
    ZvAudioManager::Play("");
    EXPECT_EQ(0, Playing(manager));

    Zv::ZvSoundManager::Click();
    EXPECT_TRUE(Source(manager, 1).IsPlaying());
    // Checked before ButtonClicked(), which starts source 0 and would hide a wrong match here.
    EXPECT_FALSE(Source(manager, 0).IsPlaying());
    ZvAudioManager::ButtonClicked();
    EXPECT_TRUE(Source(manager, 0).IsPlaying());
}

TEST_F(ZvAudioManagerTest, SilentWhileSoundIsOffOrWithoutAManager) {
    ZvAudioManager& manager = Manager();
    ZvMusicSave::SoundIsOn = false;
    ZvAudioManager::Play("click");
    Zv::ZvSoundManager::Click();
    EXPECT_EQ(0, Playing(manager));

    ZvMusicSave::SoundIsOn = true;
    engine::Destroy(manager.sceneObject());
    // The instance is expected to be empty once this frame has run. From here on the manager
    // reference is dangling, so the last step can only call the static Play.
    m_engine.Frame();
    EXPECT_FALSE(ZvAudioManager::instance);
    ZvAudioManager::Play("click");  // must not reach the destroyed sources
}

// With volume 0.6 and variance 0.5 the factor runs from 0.75 to 1.25, so volumes lie in 0.45 to
// 0.75. Pitch 1 with variance 0.2 lies in 0.9 to 1.1.
TEST_F(ZvAudioManagerTest, VariationStaysWithinHalfTheVarianceEitherWay) {
    ZvAudioManager& manager = Manager();
    std::vector<float> volumes, pitches;
    for (int i = 0; i < 200; ++i) {
        ZvAudioManager::Play("whoosh");
        volumes.push_back(Source(manager, 2).volume);
        pitches.push_back(Source(manager, 2).pitch);
    }
    const auto [vMin, vMax] = std::minmax_element(volumes.begin(), volumes.end());
    const auto [pMin, pMax] = std::minmax_element(pitches.begin(), pitches.end());
    EXPECT_GE(*vMin, 0.6f * 0.75f - 1e-6f);
    EXPECT_LE(*vMax, 0.6f * 1.25f + 1e-6f);
    EXPECT_GE(*pMin, 0.9f - 1e-6f);
    EXPECT_LE(*pMax, 1.1f + 1e-6f);
    // Spread over most of the range, not stuck at one value.
    EXPECT_GT(*vMax - *vMin, 0.2f);
    // The full pitch range is 0.2 wide, so 200 draws are asked to cover three quarters of it.
    EXPECT_GT(*pMax - *pMin, 0.15f);
}

TEST_F(ZvAudioManagerTest, ALaterManagerGoesAndTheFirstIsKept) {
    ZvAudioManager& first = Manager();
    EXPECT_EQ(m_engine.keptScene(), first.sceneObject().scene());
    engine::SceneObject& secondObject = engine::CreateObject("AudioManager (2)");
    ZvAudioManager& second = secondObject.Add<ZvAudioManager>();
    second.sounds = {Sound("click")};
    // A Ref can be tested after the object is gone, which the plain reference cannot.
    engine::Ref<engine::SceneObject> secondRef(secondObject);
    m_engine.Frame();

    EXPECT_FALSE(secondRef);
    EXPECT_EQ(&first, ZvAudioManager::instance.Get());
    ZvAudioManager::Play("click");
    EXPECT_TRUE(Source(first, 0).IsPlaying());
}

}  // namespace
