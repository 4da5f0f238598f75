#include "shell/ZvMusicSave.h"

#include "engine/PlayerPrefs.h"
#include "engine/audio/Audio.h"

namespace {
constexpr const char* kSoundOn = "SOUND_ON";
constexpr const char* kMusicOn = "MUSIC_ON";
}  // namespace

void ZvMusicSave::Init() {
    SoundIsOn = engine::PlayerPrefs::GetInt(kSoundOn, 1) == 1;
    MusicIsOn = engine::PlayerPrefs::GetInt(kMusicOn, 1) == 1;
    engine::AudioListener::SetPause(!SoundIsOn);
}

void ZvMusicSave::ToggleSound() {
    SoundIsOn = !SoundIsOn;
    engine::PlayerPrefs::SetInt(kSoundOn, SoundIsOn ? 1 : 0);
}

void ZvMusicSave::ToggleMusic() {
    MusicIsOn = !MusicIsOn;
    engine::PlayerPrefs::SetInt(kMusicOn, MusicIsOn ? 1 : 0);
}
