#include "shell/VennorLogo.h"

#include "engine/audio/Audio.h"
#include "shell/ZvMusicSave.h"

void VennorLogo::Start() {
    if (!ZvMusicSave::SoundIsOn) return;
    if (engine::AudioSource* jingle = GetComponent<engine::AudioSource>()) jingle->Play();
}
