#pragma once
// The loading screen: loads its next scene in the background and lets it switch in once the load
// has passed 85 %.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Scenes.h"
#include "engine/ui/UI.h"

class LoadingGame : public engine::Component {
public:
    /// Set once a loading screen has let its scene switch in.
    static inline bool IsGameLoaded = false;
    std::string m_nextScene;  // scene-set; empty loads kFallbackScene
    std::shared_ptr<engine::SceneLoad> m_async;
    /// Scene-set, optional: a filled image that shows the load's progress.
    engine::Ref<engine::ui::Image> m_progressBar;

    static constexpr const char* kLoadingScene = "LoadingScene";
    static constexpr const char* kFallbackScene = "IngameScene";

    /// False when a game has been loaded already; otherwise loads "LoadingScene" (replacing the
    /// open scenes) and returns true.
    static bool CheckLoadGame();

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};
