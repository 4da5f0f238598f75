#pragma once
// A timeline of particle effects (EffectHelper elements on child objects) that move from a start
// to an end position and start each other by time, by movement progress or at their end. Its
// owner calls OnUpdate every frame.
#include <string>
#include <vector>

#include "core/EffectHelper.h"
#include "engine/Component.h"

namespace Zv {

class MovEffect : public engine::Component {
public:
    std::vector<engine::Ref<EffectHelper>> m_spellHelpers;
    std::vector<EffectTrigger> m_activatedTriggers;
    float m_time = 0;
    bool m_paused = false, m_bFinished = false, m_bTriggered = false;
    int m_nHandle = 0;
    float m_fDelayTime = 0;
    bool m_immediate = false;
    engine::Ref<engine::SceneObject> m_startMarker, m_endMarker, m_lookAtMarker;

    void Play(float delayTimer);
    /// One step of game time; true while finished or paused.
    bool OnUpdate();
    void Stop();
    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }
    bool IsPlaying() const { return !m_bFinished; }
    bool IsFinished() const { return m_bFinished; }
    bool IsTriggered() const { return m_bTriggered; }
    bool IsImmediate() const { return m_immediate; }
    /// An activated trigger with this id fired; with bRemove it is taken off the list.
    bool IsTriggerActivated(int nIndex, bool bRemove);
    const std::vector<EffectTrigger>& GetActivatedTriggers() const { return m_activatedTriggers; }
    int GetHandle() const { return m_nHandle; }
    void SetHandle(int nHandle) { m_nHandle = nHandle; }
    void SetDelayTime(float fDelayTime) { m_fDelayTime = fDelayTime; }
    /// Null when no element has that name.
    EffectHelper* GetEffectHelperByName(const std::string& sName);
    /// Null outside the list.
    EffectHelper* GetEffectHelperByIndex(int nIndex);
    const std::string& Name() const { return name(); }
    void HideTestNodes();
    void SetFromToPos(const engine::Vector3& fromPos, const engine::Vector3& toPos);
    void SetFromPos(const engine::Vector3& pos);
    void SetToPos(const engine::Vector3& pos);
    /// Releases a loaded effect (destroys its object); nothing for null.
    static void Unload(MovEffect* effect);

    /// Called by elements when a trigger with an id fires.
    void RecordTrigger(const EffectTrigger& trigger);

protected:
    void OnCreate() override;
};

}  // namespace Zv
