// The game sound manager: one clip of the first entry of a kind, picked at random, on one source.
#include "shell/SoundManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Random.h"

namespace {

// The clips hold nothing but zero samples; the tests tell them apart by name alone.
engine::AudioClipPtr Clip(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->samples.assign(44100, 0);
    return clip;
}

struct Sounds : ::testing::Test {
    engine::Engine engine;
    SoundManager* sounds = nullptr;

    Sounds() {
        // A fixed seed makes the random picks, and so the counts checked below, the same on each
        // run.
        engine::Random::Seed(11);
        sounds = &engine::CreateObject("Sounds").Add<SoundManager>();
        // Two entries share Fail so that a test can see which one is taken. Click has an entry
        // without clips, while Grimcut has no entry at all.
        sounds->m_listSound = {
            {"throws", SoundType::WhooshThrow, {Clip("a"), Clip("b"), Clip("c")}},
            {"fail", SoundType::Fail, {Clip("fail")}},
            {"second fail entry", SoundType::Fail, {Clip("never")}},
            {"nothing", SoundType::Click, {}},
        };
        engine.Frame();
    }
    // Gives an empty string both for a stopped source and for one without a clip, so silence
    // compares equal to "".
    std::string Playing() const {
        const engine::AudioSource& source = *sounds->m_audioSource;
        return source.IsPlaying() && source.clip ? source.clip->name : "";
    }
};

}  // namespace

TEST_F(Sounds, EachOfThreeClipsPlaysAboutAThirdOfTheTime) {
    std::map<std::string, int> played;
    const int calls = 3000;
    for (int i = 0; i < calls; ++i) {
        sounds->PlaySound(SoundType::WhooshThrow, 0.8f, engine::Vector3(0, 0, -80));
        ++played[Playing()];
    }
    // A call that left the source silent would have added "" as a fourth key.
    ASSERT_EQ(played.size(), 3u);
    // The even share is 1000 of 3000. The standard deviation is about 26, so a margin of 100 is
    // nearly four of them.
    for (const auto& [name, n] : played) EXPECT_NEAR(n, calls / 3, 100) << name;
    EXPECT_FLOAT_EQ(sounds->m_audioSource->volume, 0.8f);
}

TEST_F(Sounds, TheFirstEntryOfAKindPlaysAndAKindWithoutClipsIsSilent) {
    struct Case {
        SoundType type;
        const char* plays;
    };
    for (const Case c : {Case{SoundType::Fail, "fail"}, Case{SoundType::Click, ""}, Case{SoundType::Grimcut, ""}}) {
        // Ends the previous case's clip, so a name read afterwards comes from this call.
        sounds->m_audioSource->Stop();
        sounds->PlaySound(c.type, 0.25f, engine::Vector3(0));
        EXPECT_EQ(Playing(), c.plays) << static_cast<int>(c.type);
    }
}
