#pragma once
// One element of a MovEffect: a particle system that starts by time or when triggered, moves
// from a start to an end position, ends by time, movement or trigger, and fires its triggers on
// the way or at its end.
#include <string>
#include <vector>

#include "core/EffectTrigger.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Renderers.h"

namespace Zv {

class MovEffect;

class EffectHelper : public engine::Component {
public:
    using START = EffectHelperTypes::START;
    using END = EffectHelperTypes::END;
    using TRIGGER = EffectHelperTypes::TRIGGER;

    std::string m_name;
    START m_startType = START::Time;
    float m_startTime = 0;
    END m_endType = END::Time;
    float m_endTime = 1;
    engine::Vector3 m_scale{1, 1, 1};
    loc m_from = loc::Invalid, m_to = loc::Invalid;
    /// Start speed and acceleration of the movement (progress per second).
    engine::Vector2 m_vMovementFactor{1, 0};
    bool m_started = false, m_running = false, m_triggered = false, m_endTriggered = false;
    float m_timer = 0, m_movementTimer = 0, m_movementFactor = 1, m_movementFactorAcc = 0;
    engine::Vector3 m_fromPos{0}, m_toPos{0};
    engine::Vector3 m_timeScaler{1, 1, 1};
    /// Seconds to wait after being triggered before starting.
    float m_stateTime = 0;
    engine::Ref<engine::SceneObject> m_startMarker, m_endMarker, m_lookAtMarker;
    std::vector<EffectTrigger> m_triggers;
    std::vector<EffectSoundTrigger> m_soundTriggers;
    engine::Ref<engine::ParticleSystem> m_effect;
    float m_playerZOffest = 5;

    /// One step of game time; true once it has run and its particles are gone.
    bool OnUpdate(MovEffect& owner);
    void SetUp();
    void Stop();
    void SetFromToPos(const engine::Vector3& fromPos, const engine::Vector3& toPos);
    void SetFromPos(const engine::Vector3& pos) { m_fromPos = pos; }
    void SetToPos(const engine::Vector3& pos) { m_toPos = pos; }
    /// Takes the markers (missing ones are left out) and the positions they stand at.
    void SetMarkers(engine::SceneObject* start, engine::SceneObject* end, engine::SceneObject* lookAt);
    /// The movement's ends, swapped or repeated as m_from and m_to ask.
    virtual bool GetPositionFromLoc(engine::Vector3& fromPos, engine::Vector3& toPos);
    void HideMarkers();

protected:
    void OnCreate() override;

private:
    engine::ParticleSystem* Effect();
    bool EffectAlive();
    void Fire(EffectTrigger& trigger, MovEffect& owner, bool atEnd);
    void Begin();
};

}  // namespace Zv
