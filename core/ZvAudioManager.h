#pragma once
// Named one-shot UI sounds with a little random variation in volume and pitch, silent while the
// player has switched sound off (ZvMusicSave).
//     Zv::ZvAudioManager::Play("click", 1);
// The first manager to wake up stays and is kept across scene loads; later ones destroy their
// own object. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"

namespace Zv {

/// One named sound, filled in the scene editor.
struct SoundDesc {
    std::string name;
    engine::AudioClipPtr clip;
    float volume = 1;
    /// Full width of the random spread: the volume varies by up to half of it either way.
    float volumeVariance = 0;
    float pitch = 1;
    float pitchVariance = 0;
    /// Made by the manager on its first frame.
    engine::Ref<engine::AudioSource> source;

    /// Plays the clip from the start with varied volume (times vFactor) and pitch; nothing
    /// without a source.
    void Play(float vFactor);
};

class ZvAudioManager : public engine::Component {
public:
    std::vector<SoundDesc> sounds;  // scene-set

    /// The registered manager; empty when there is none.
    static inline engine::Ref<ZvAudioManager> instance;

    /// Plays the first sound named exactly `sound` at VolumeFactor() x factor; nothing when sound is
    /// off, there is no manager or no sound has that name.
    static void Play(std::string_view sound, float factor = 1);
    /// Play("click", 1).
    static void ButtonClicked();

    /// Scale on the volume of every sound played through Play; 1 at start.
    static float VolumeFactor() { return m_volumeFactor; }
    static void SetVolumeFactor(float factor) { m_volumeFactor = factor; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    static inline float m_volumeFactor = 1;
};

/// The click of the framework's own dialogs.
namespace ZvSoundManager {
/// ZvAudioManager::Play("Click", 1): names are case-sensitive, so this needs its own entry beside
/// the "click" of ZvAudioManager::ButtonClicked().
void Click();
}  // namespace ZvSoundManager

}  // namespace Zv
