/*
 * Any stored value other than 1 reads as off, and each toggle is written back at once as 1 or 0;
 * only the sound switch ever reaches the audio output, through Init.
 */
#include "shell/ZvMusicSave.h"

#include "engine/Preferences.h"
#include "engine/audio/Audio.h"

namespace {
constexpr const char* kSoundOn = "SOUND_ON";
constexpr const char* kMusicOn = "MUSIC_ON";
}  // namespace

void ZvMusicSave::Init() {
    SoundIsOn = engine::Preferences::GetInt(kSoundOn, 1) == 1;
    MusicIsOn = engine::Preferences::GetInt(kMusicOn, 1) == 1;
    engine::Audio::SetPaused(!SoundIsOn);
}

void ZvMusicSave::ToggleSound() {
    SoundIsOn = !SoundIsOn;
    engine::Preferences::SetInt(kSoundOn, SoundIsOn ? 1 : 0);
}

void ZvMusicSave::ToggleMusic() {
    MusicIsOn = !MusicIsOn;
    engine::Preferences::SetInt(kMusicOn, MusicIsOn ? 1 : 0);
}
