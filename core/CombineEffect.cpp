#include "core/CombineEffect.h"

#include "engine/SceneObject.h"

namespace Zv {

bool CombineEffect::OnValidate() {
    if (!ZvOnValidate::OnValidate()) return false;
    CollectParticles();
    return true;
}

// A scene that never validated the effect would leave the list empty, and an empty effect counts
// as finished and hides itself every frame: collect the systems here instead.
void CombineEffect::OnCreate() {
    if (m_particles.empty()) CollectParticles();
}

void CombineEffect::CollectParticles() {
    std::vector<engine::ParticleSystem*> found;
    sceneObject().GetAllInChildren(found, true);
    m_particles.assign(found.begin(), found.end());
}

void CombineEffect::OnFrame() {
    if (!IsAnyParticlePlaying()) {
        ResetMe();
        return;
    }
    if (engine::SceneObject* followed = m_followObj.Get())
        transform().SetPosition(followed->transform().Position() + m_offsetPos);
    else
        m_followObj.Reset();  // destroyed meanwhile: stay where it last was
}

void CombineEffect::Play(const engine::Vector3& pos, engine::SceneObject* followObj) {
    if (m_isPlaying) return;
    m_followObj.Reset(followObj);
    m_offsetPos = pos;
    transform().SetPosition(followObj ? followObj->transform().Position() + pos : pos);
    PlayAll();
}

void CombineEffect::Play() {
    if (m_isPlaying) return;
    m_followObj.Reset();
    m_offsetPos = engine::Vector3(0);
    PlayAll();
}

void CombineEffect::PlayAll() {
    sceneObject().SetActive(true);
    m_isPlaying = true;
    // Systems that play on activation have just started: a second Play would burst twice.
    for (const auto& p : m_particles)
        if (auto* ps = p.Get(); ps && !ps->IsPlaying()) ps->Play();
}

void CombineEffect::Stop(bool reset) {
    if (!m_isPlaying && !reset) return;
    m_isPlaying = false;
    for (const auto& p : m_particles)
        if (auto* ps = p.Get()) ps->Stop();
}

bool CombineEffect::IsAnyParticlePlaying() const {
    for (const auto& p : m_particles)
        if (const auto* ps = p.Get(); ps && ps->IsPlaying()) return true;
    return false;
}

void CombineEffect::ResetMe() {
    m_followObj.Reset();
    m_isPlaying = false;
    for (const auto& p : m_particles)
        if (auto* ps = p.Get()) ps->Clear();
    sceneObject().SetActive(false);
}

}  // namespace Zv
