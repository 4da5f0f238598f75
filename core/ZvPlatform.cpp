/*
 * Switches objects marked iOS off at creation and leaves Invalid and Android ones alone.
 */
#include "core/ZvPlatform.h"

#include "engine/SceneObject.h"

void ZvPlatform::OnCreate() {
    if (m_osType == OS::iOS) sceneObject().SetActive(false);
}
