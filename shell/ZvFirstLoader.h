#pragma once
// A first-scene driver: reads the sound switches at creation, then adds "LoadingScene" to the open
// scenes and lets it activate once its load has passed 85 %.
#include <memory>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"

class ZvFirstLoader : public engine::Component {
public:
    std::shared_ptr<engine::AsyncOperation> m_async;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine LoadLoadingScene();
};
