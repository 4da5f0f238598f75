/*
 * Readies effect triggers for use and rearms them between runs.
 */
#include "core/EffectTrigger.h"

namespace Zv {

void EffectTrigger::SetUp() {
    m_triggered = false;
    m_effectTriggered = false;
    m_startEffect = !m_stopEffect;
    if (m_nTriggerType == EffectHelperTypes::TRIGGER::End) {
        m_val = 0;
        // Keeps Fire from recording End triggers in the owner's list.
        m_effectID = -1;
    }
}

void EffectTrigger::ResetTrigger() {
    m_triggered = false;
    m_effectTriggered = false;
}

}  // namespace Zv
