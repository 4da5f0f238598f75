#pragma once
// Plays the game's short sound effects, chosen by kind from a scene-filled table, on one
// audio source. The first instance stays registered; later ones remove themselves.
#include <string>
#include <vector>

#include "core/TSingleton.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"
#include "shell/SoundType.h"

struct SoundElement {
    std::string m_name;  // a label for the scene editor
    SoundType m_type = SoundType::Invalid;
    std::vector<engine::AudioClipPtr> m_listClip;
};

class SoundManager : public TSingleton<SoundManager> {
public:
    std::vector<SoundElement> m_listSound;      // scene-set
    engine::Ref<engine::AudioSource> m_audioSource;

    /// One clip of the first entry of that kind, picked at random; `pos` is not used.
    void PlaySound(SoundType type, float volume, const engine::Vector3& pos);
    /// Cuts whatever the source plays.
    void PlayClip(const engine::AudioClipPtr& clip, float volume);

protected:
    void OnFirstFrame() override;
};
