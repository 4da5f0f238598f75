/*
 * Steps one timeline element through waiting, running and dying out. OnUpdate begins it by the
 * owner's clock or by a trigger from another element, moves it while it runs, fires what has come
 * due, then stops the particle system when its end condition holds. It reports true only after the
 * remaining particles are gone too. Triggers reach other elements through the owner's lookup by
 * name, and Fire only sets flags there, which the target acts on in its own OnUpdate.
 */
#include "core/EffectHelper.h"

#include <algorithm>

#include "core/MovEffect.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace Zv {

void EffectHelper::OnCreate() {
    if (engine::ParticleSystem* ps = Effect()) ps->Stop();
    HideMarkers();
}

// Looked up on first use and kept; a reference that has become empty is looked up again at the
// next call.
engine::ParticleSystem* EffectHelper::Effect() {
    if (!m_effect) m_effect.Reset(Get<engine::ParticleSystem>());
    return m_effect.Get();
}

// An element without a particle system counts as one whose particles are all gone.
bool EffectHelper::EffectAlive() {
    const engine::ParticleSystem* ps = Effect();
    return ps && ps->IsAlive();
}

void EffectHelper::HideMarkers() {
    if (engine::SceneObject* m = m_startMarker.Get()) m->SetActive(false);
    if (engine::SceneObject* m = m_endMarker.Get()) m->SetActive(false);
}

// Multiplies the scale the object already has, so a second call would scale it again: with m_scale
// 2, a scale of 1 becomes 2, then 4. MovEffect::OnCreate calls it once; Stop leaves the scale
// alone.
void EffectHelper::SetUp() {
    const engine::Vector3 s = transform().LocalScale();
    transform().SetLocalScale(s * m_scale);
    m_movementFactor = m_vMovementFactor.x;
    m_movementFactorAcc = m_vMovementFactor.y;
    for (EffectTrigger& t : m_triggers) t.SetUp();
    for (EffectSoundTrigger& t : m_soundTriggers) t.SetUp();
}

// Rewinds the element for another run but leaves the object's active state as it is. Clear follows
// the stop because particles already emitted would otherwise live on.
void EffectHelper::Stop() {
    m_effect.Reset();
    m_timer = m_movementTimer = 0;
    m_started = m_running = m_triggered = m_endTriggered = false;
    m_movementFactor = m_vMovementFactor.x;
    m_movementFactorAcc = m_vMovementFactor.y;
    if (engine::ParticleSystem* ps = Effect()) {
        ps->Stop();
        ps->Clear();
    }
    for (EffectTrigger& t : m_triggers) t.ResetTrigger();
    for (EffectSoundTrigger& t : m_soundTriggers) t.m_triggered = false;
    HideMarkers();
}

void EffectHelper::SetFromToPos(const engine::Vector3& fromPos, const engine::Vector3& toPos) {
    m_fromPos = fromPos;
    m_toPos = toPos;
}

// Positions are read once, here: a marker that moves later does not shift the path. A null
// argument keeps the earlier marker and position.
void EffectHelper::SetMarkers(engine::SceneObject* start, engine::SceneObject* end, engine::SceneObject* lookAt) {
    if (start) {
        m_startMarker.Reset(start);
        m_fromPos = start->transform().Position();
    }
    if (end) {
        m_endMarker.Reset(end);
        m_toPos = end->transform().Position();
    }
    if (lookAt) m_lookAtMarker.Reset(lookAt);
}

// Only the crossed values change anything: ToPos with FromPos runs the path backwards, while ToPos
// with Invalid gives m_toPos twice and holds the element there.
bool EffectHelper::GetPositionFromLoc(engine::Vector3& fromPos, engine::Vector3& toPos) {
    fromPos = m_from == loc::ToPos ? m_toPos : m_fromPos;
    toPos = m_to == loc::FromPos ? m_fromPos : m_toPos;
    return true;
}

// m_timer changes its meaning here: before, it counted the wait since the trigger; from now on it
// counts the running time.
void EffectHelper::Begin() {
    sceneObject().SetActive(true);
    if (engine::ParticleSystem* ps = Effect()) ps->Play();
    m_started = m_running = true;
    m_timer = m_movementTimer = 0;
}

// A stop request is passed on only from the end of a run, and it ends a target whose m_endType is
// Trigger. Any other firing starts the target's wait from zero.
void EffectHelper::Fire(EffectTrigger& trigger, MovEffect& owner, bool atEnd) {
    trigger.m_effectTriggered = true;
    if (EffectHelper* target = owner.GetEffectHelperByName(trigger.m_effectName)) {
        if (atEnd && !trigger.m_startEffect) {
            target->m_endTriggered = true;
        } else {
            target->m_triggered = true;
            target->m_timer = 0;
        }
        if (trigger.m_inheritMovement) target->SetMarkers(m_startMarker.Get(), m_endMarker.Get(), nullptr);
    }
    if (trigger.m_effectID >= 0) {
        trigger.m_triggered = true;
        owner.RecordTrigger(trigger);
        m_triggered = true;
    }
}

bool EffectHelper::OnUpdate(MovEffect& owner) {
    const float dt = engine::Time::Delta();
    if (!m_started) {
        if (m_startType == START::Time && owner.m_time >= m_startTime) {
            Begin();
        } else if (m_startType == START::Trigger && m_triggered && m_timer >= m_stateTime) {
            // Fire zeroed m_timer, which then grows after this check. With m_stateTime 0.25 and
            // steps of 0.1 it reads 0, 0.1, 0.2 and 0.3, so the element begins on the fourth
            // update.
            m_triggered = false;
            Begin();
        }
    }
    if (m_running || m_triggered) m_timer += dt;
    // An element still waiting counts as unfinished and so keeps the whole effect going.
    if (!m_started) return false;

    if (m_running) {
        // Progress uses the speed from before this step's acceleration. With factor (1, 2) and
        // steps of 0.5 it goes to 0.5, then 1.5. The position is clamped to 1, but Move triggers
        // and the Move end see the raw value.
        m_movementTimer += dt * m_movementFactor;
        m_movementFactor += dt * m_movementFactorAcc;
        engine::Vector3 from, to;
        GetPositionFromLoc(from, to);
        transform().SetPosition(glm::mix(from, to, std::clamp(m_movementTimer, 0.0f, 1.0f)));
    }

    auto timerOf = [this](TRIGGER kind) { return kind == TRIGGER::Move ? m_movementTimer : m_timer; };
    for (EffectTrigger& t : m_triggers)
        if (!t.m_effectTriggered && t.m_nTriggerType != TRIGGER::End && t.m_startEffect && t.m_val <= timerOf(t.m_nTriggerType))
            Fire(t, owner, false);
    for (EffectSoundTrigger& s : m_soundTriggers)
        if (!s.m_triggered && s.m_nTriggerType != TRIGGER::End && s.m_startEffect && s.m_val <= timerOf(s.m_nTriggerType)) {
            s.m_triggered = true;
            s.m_bSoundTriggered = s.OnTrigger();
        }

    // Lets the end block below run just once, in the step where the run stops.
    const bool wasRunning = m_running;
    // Particles that die out early end the run whatever m_endType says.
    if (EffectAlive()) {
        bool ends = false;
        switch (m_endType) {
            case END::Move: ends = m_movementTimer >= 1; break;
            case END::Trigger: ends = m_endTriggered; m_endTriggered = false; break;
            case END::Time: ends = m_timer >= m_endTime; break;
        }
        if (ends && m_running) {
            if (engine::ParticleSystem* ps = Effect()) ps->Stop();
            m_running = false;
        }
    } else {
        m_running = false;
    }
    if (m_running) return false;

    if (wasRunning) {
        for (EffectSoundTrigger& s : m_soundTriggers) {
            if (s.m_triggered) continue;
            if (s.m_nTriggerType == TRIGGER::End || (s.m_nTriggerType == TRIGGER::Time && s.m_startEffect && s.m_val <= m_timer)) {
                s.m_triggered = true;
                s.m_bSoundTriggered = s.OnTrigger();
            }
        }
        // Start triggers still pending fire now even short of their threshold: if the run ended at
        // 0.5, one with m_val 0.8 passes the test.
        for (EffectTrigger& t : m_triggers) {
            if (t.m_effectTriggered) continue;
            if (t.m_nTriggerType == TRIGGER::End)
                Fire(t, owner, true);
            else if (t.m_startEffect && t.m_val >= timerOf(t.m_nTriggerType) - dt)
                Fire(t, owner, true);
            t.m_effectTriggered = true;
        }
    }
    return !EffectAlive();
}

}  // namespace Zv
