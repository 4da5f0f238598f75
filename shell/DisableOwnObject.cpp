#include "shell/DisableOwnObject.h"

#include "engine/SceneObject.h"

void DisableOwnObject::OnActivate() {
    m_switchOff = CallLater([this] { sceneObject().SetActive(false); }, delay);
}

// Delayed calls outlive deactivation: one left over would cut the next activation short.
void DisableOwnObject::OnDeactivate() { CancelCall(m_switchOff); }
