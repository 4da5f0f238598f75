/*
 * Plays named sounds through one shared manager that survives scene changes, varying volume and
 * pitch at random. OnCreate claims the instance or removes a duplicate, and OnFirstFrame gives
 * each description its own audio source; until then its Play does nothing. The static Play takes
 * the first description with exactly the given name and stays silent without a manager or with
 * sound switched off.
 */
#include "core/ZvAudioManager.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "shell/ZvMusicSave.h"

namespace Zv {

void SoundDesc::Play(float vFactor) {
    engine::AudioSource* audio = source.Get();
    if (!audio) return;
    // Half the variance applies to either side: 0.2 gives a volume factor between 0.9 and 1.1.
    const float r1 = engine::Random::Range(-volumeVariance / 2, volumeVariance / 2);
    const float r2 = engine::Random::Range(-pitchVariance / 2, pitchVariance / 2);
    audio->volume = volume * (1 + r1) * vFactor;
    audio->pitch = pitch * (1 + r2);
    audio->Play();
}

void ZvAudioManager::Play(std::string_view sound, float factor) {
    ZvAudioManager* manager = instance.Get();
    if (!ZvMusicSave::SoundIsOn || !manager) return;
    for (SoundDesc& desc : manager->sounds) {
        if (desc.name == sound) {
            desc.Play(m_volumeFactor * factor);
            return;
        }
    }
}

void ZvAudioManager::ButtonClicked() { Play("click", 1); }

void ZvAudioManager::OnCreate() {
    if (!instance) {
        instance = this;
        engine::KeepAcrossScenes(sceneObject());
    } else if (instance.Get() != this) {
        // Off first, so that the duplicate makes no sources before it goes at the end of the frame.
        SetEnabled(false);
        engine::Destroy(sceneObject());
    }
}

void ZvAudioManager::OnFirstFrame() {
    if (!instance) instance = this;
    for (SoundDesc& desc : sounds) {
        engine::AudioSource& audio = sceneObject().Add<engine::AudioSource>();
        audio.playOnCreate = false;
        audio.clip = desc.clip;
        desc.source = audio;
    }
}

void ZvAudioManager::OnDestroyed() {
    // A duplicate being destroyed must not clear the registration of the manager in use.
    if (instance.Get() == this) instance.Reset();
}

namespace ZvSoundManager {
void Click() { ZvAudioManager::Play("Click", 1); }
}  // namespace ZvSoundManager

}  // namespace Zv
