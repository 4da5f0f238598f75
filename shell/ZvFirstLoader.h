#pragma once
// A first-scene driver: reads the sound switches at creation, then adds "LoadingScene" to the open
// scenes and lets it activate once its load has passed 85 %.
#include <memory>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Scenes.h"

class ZvFirstLoader : public engine::Component {
public:
    std::shared_ptr<engine::SceneLoad> m_async;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    engine::Routine LoadLoadingScene();
};
