#include "shell/DisableOwnObject.h"

#include "engine/SceneObject.h"

void DisableOwnObject::OnEnable() {
    m_switchOff = Invoke([this] { gameObject().SetActive(false); }, delay);
}

// Delayed calls outlive deactivation: one left over would cut the next activation short.
void DisableOwnObject::OnDisable() { CancelInvoke(m_switchOff); }
