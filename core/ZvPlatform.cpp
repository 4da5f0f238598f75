#include "core/ZvPlatform.h"

#include "engine/SceneObject.h"

void ZvPlatform::Awake() {
    if (m_osType == OS::iOS) gameObject().SetActive(false);
}
