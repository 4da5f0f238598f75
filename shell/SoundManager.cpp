/*
 * Looks up the first table entry of the wanted kind and plays one of its clips on a single source.
 * Before the first frame sets that source PlaySound does nothing, while PlayClip requires it.
 */
#include "shell/SoundManager.h"

#include "engine/Random.h"

void SoundManager::OnFirstFrame() {
    engine::AudioSource* source = Get<engine::AudioSource>();
    if (!source) source = &sceneObject().Add<engine::AudioSource>();
    source->playOnCreate = false;
    m_audioSource = source;
}

void SoundManager::PlaySound(SoundType type, float volume, const engine::Vector3& /*pos*/) {
    if (!m_audioSource) return;
    for (const SoundElement& element : m_listSound) {
        if (element.m_type != type) continue;
        const auto& clips = element.m_listClip;
        // An empty entry ends the search; a later one of the same kind is not tried.
        if (clips.empty()) return;
        const size_t index = clips.size() == 1 ? 0 : static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())));
        PlayClip(clips[index], volume);
        return;
    }
}

void SoundManager::PlayClip(const engine::AudioClipPtr& clip, float volume) {
    engine::AudioSource& source = *m_audioSource;
    source.clip = clip;
    source.volume = volume;
    source.Play();
}
