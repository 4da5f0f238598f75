#pragma once
// Marks an object as meant for one platform: objects meant for iOS switch themselves off at
// creation, since the game ships for Android.
#include "engine/Component.h"

class ZvPlatform : public engine::Component {
public:
    enum class OS { Invalid = 0, iOS = 1, Android = 2 };

    OS m_osType = OS::Invalid;  // scene-set

protected:
    void OnCreate() override;
};
