/*
 * Stays silent when sound is off or the object has no audio source.
 */
#include "shell/VennorLogo.h"

#include "engine/audio/Audio.h"
#include "shell/ZvMusicSave.h"

void VennorLogo::OnFirstFrame() {
    if (!ZvMusicSave::SoundIsOn) return;
    if (engine::AudioSource* jingle = Get<engine::AudioSource>()) jingle->Play();
}
