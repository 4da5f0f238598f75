#pragma once
// Records of a MovEffect timeline: when an element starts another one (EffectTrigger) or a
// sound becomes due (EffectSoundTrigger). Sound triggers only note that they are due; nothing
// plays through them.
#include <cstdint>
#include <string>

namespace Zv {

namespace EffectHelperTypes {
enum class START : int32_t { Time = 0, Trigger = 1 };
enum class END : int32_t { Time = 0, Trigger = 1, Move = 2 };
enum class TRIGGER : int32_t { Time = 0, End = 1, Move = 2 };
}  // namespace EffectHelperTypes

enum class loc : int32_t { Invalid = -1, FromPos = 0, ToPos = 1 };

struct EffectTrigger {
    EffectHelperTypes::TRIGGER m_nTriggerType = EffectHelperTypes::TRIGGER::Time;
    /// Threshold: seconds (Time) or movement progress 0..1 (Move).
    float m_val = 0;
    /// >= 0: the owner records the trigger in its activated list when it fires.
    int m_effectID = -1;
    /// The target element's m_name.
    std::string m_effectName;
    bool m_inheritMovement = false;
    bool m_stopEffect = false;
    bool m_startEffect = true;
    bool m_triggered = false;        // recorded in the owner's list
    bool m_effectTriggered = false;  // fired

    void SetUp();
    void ResetTrigger();
};

struct EffectSoundTrigger {
    EffectHelperTypes::TRIGGER m_nTriggerType = EffectHelperTypes::TRIGGER::Time;
    float m_val = 0;
    bool m_loop = false;
    bool m_startEffect = false;
    std::string m_soundEvent;
    bool m_triggered = false;
    bool m_bSoundTriggered = false;

    void SetUp() { m_startEffect = true; }
    void ResetTrigger() {
        m_triggered = false;
        m_bSoundTriggered = false;
    }
    bool OnTrigger() { return true; }
    void OnEnd() {}
};

}  // namespace Zv
