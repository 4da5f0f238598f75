#pragma once
// The framework's start-up of the shell services, at creation. Each service is made only when it
// is missing and is kept across scene loads, so a loader may sit in every scene that can be the
// first one loaded.
#include "engine/Component.h"
#include "engine/Templates.h"

class ZvGameLoader : public engine::Component {
public:
    /// Scene-set: the page handler with all its pages.
    const engine::Template* m_uiHandlerTemplate = nullptr;

protected:
    void OnCreate() override;
    /// Sound switches, localizer, frame rate, page handler, engine logging off.
    void LoadFramework();
};
