#pragma once
// Plays the particle systems of an object and its children as one effect, optionally following
// another object, and switches its object off once every system has finished.
#include <vector>

#include "core/ZvOnValidate.h"
#include "engine/Math.h"
#include "engine/render/Renderers.h"

namespace Zv {

class CombineEffect : public ZvOnValidate {
public:
    bool m_isPlaying = false;
    std::vector<engine::Ref<engine::ParticleSystem>> m_particles;
    engine::Ref<engine::SceneObject> m_followObj;
    engine::Vector3 m_offsetPos{0};

    /// Collects the particle systems of the object and its children (inactive ones too).
    bool OnValidate() override;

    /// Plays at `pos`, or at `pos` from `followObj` while following it; ignored while playing.
    void Play(const engine::Vector3& pos, engine::SceneObject* followObj);
    /// Plays where it stands; ignored while playing.
    void Play();
    void Stop(bool reset);
    bool IsPlaying() const { return m_isPlaying; }
    bool IsAnyParticlePlaying() const;
    /// Forgets the followed object, clears every system and switches the object off.
    void ResetMe();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void CollectParticles();
    void PlayAll();
};

}  // namespace Zv
