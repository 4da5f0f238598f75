/*
 * Drives a group of elements on one shared clock. OnCreate gathers and prepares them, Play rewinds
 * everything, and each OnUpdate first uses up the delay, then advances m_time and steps every
 * element. Elements call back to find each other by name and to record triggers, which other code
 * can poll with IsTriggerActivated. Finishing only sets a flag; it is Stop that hides the object.
 */
#include "core/MovEffect.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace Zv {

void MovEffect::OnCreate() {
    auto child = [this](const char* name) {
        engine::Transform* t = transform().FindChild(name);
        return t ? &t->sceneObject() : nullptr;
    };
    m_startMarker.Reset(child("StartPos"));
    m_endMarker.Reset(child("EndPos"));
    m_lookAtMarker.Reset(child("LookPos"));
    // An effect whose list was never filled would finish at once with nothing shown: take the
    // elements under it.
    if (m_spellHelpers.empty()) {
        std::vector<EffectHelper*> found;
        sceneObject().GetAllInChildren(found, true);
        m_spellHelpers.assign(found.begin(), found.end());
    }
    for (const auto& ref : m_spellHelpers) {
        EffectHelper* e = ref.Get();
        if (!e) continue;
        e->SetUp();
        // An element's own marker takes precedence: null is passed for it, which SetMarkers skips.
        // A child missing above also arrives as null.
        e->SetMarkers(e->m_startMarker ? nullptr : m_startMarker.Get(), e->m_endMarker ? nullptr : m_endMarker.Get(),
                      e->m_lookAtMarker ? nullptr : m_lookAtMarker.Get());
    }
}

// Stop has to come first, since it marks the effect finished and hides it; the lines after it undo
// both.
void MovEffect::Play(float delayTimer) {
    Stop();
    m_bTriggered = m_paused = m_bFinished = false;
    m_time = 0;
    m_fDelayTime = delayTimer;
    sceneObject().SetActive(true);
}

bool MovEffect::OnUpdate() {
    // True is returned for a paused effect as well, so it does not by itself mean finished.
    if (m_bFinished || m_paused) return true;
    const float dt = engine::Time::Delta();
    // The step that uses up the delay is not carried over: with 0.1 and steps of 0.04, three calls
    // only wait and the fourth starts m_time at 0.04.
    if (m_fDelayTime > 0) {
        m_fDelayTime -= dt;
        return false;
    }
    sceneObject().SetActive(true);
    m_time += dt;
    bool allFinished = true;
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get(); e && !e->OnUpdate(*this)) allFinished = false;
    // This step still returns false; the caller sees true on the next call. Destroyed elements do
    // not hold up the finish.
    if (allFinished) m_bFinished = true;
    return false;
}

void MovEffect::Stop() {
    m_paused = m_bTriggered = false;
    m_bFinished = true;
    m_activatedTriggers.clear();
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get()) e->Stop();
    sceneObject().SetActive(false);
}

void MovEffect::RecordTrigger(const EffectTrigger& trigger) {
    m_activatedTriggers.push_back(trigger);
    m_bTriggered = true;
}

// Takes out one record at a time, so an id recorded twice answers true to two removing calls.
bool MovEffect::IsTriggerActivated(int nIndex, bool bRemove) {
    auto it = std::find_if(m_activatedTriggers.begin(), m_activatedTriggers.end(),
                           [nIndex](const EffectTrigger& t) { return t.m_effectID == nIndex; });
    if (it == m_activatedTriggers.end()) return false;
    if (bRemove) m_activatedTriggers.erase(it);
    return true;
}

EffectHelper* MovEffect::GetEffectHelperByName(const std::string& sName) {
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get(); e && e->m_name == sName) return e;
    return nullptr;
}

EffectHelper* MovEffect::GetEffectHelperByIndex(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_spellHelpers.size())) return nullptr;
    return m_spellHelpers[static_cast<size_t>(nIndex)].Get();
}

void MovEffect::HideTestNodes() {
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get()) e->HideMarkers();
}

void MovEffect::SetFromToPos(const engine::Vector3& fromPos, const engine::Vector3& toPos) {
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get()) e->SetFromToPos(fromPos, toPos);
}

void MovEffect::SetFromPos(const engine::Vector3& pos) {
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get()) e->SetFromPos(pos);
}

void MovEffect::SetToPos(const engine::Vector3& pos) {
    for (const auto& ref : m_spellHelpers)
        if (EffectHelper* e = ref.Get()) e->SetToPos(pos);
}

// Destroys the whole scene object, not just this component, so the pointer must not be used
// afterwards.
void MovEffect::Unload(MovEffect* effect) {
    if (effect) engine::Destroy(effect->sceneObject());
}

}  // namespace Zv
