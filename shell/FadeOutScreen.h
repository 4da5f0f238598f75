#pragma once
// The fade overlay through which the game changes scenes: LoadScene starts an asynchronous load
// with its activation held, the overlay turns black once the load is nearly done, the scene
// switches at full black and the new scene is revealed from black. The overlay fades on scaled
// frame time, so it stands still while the time scale is 0; callers that may run while the game
// is paused set the time scale back first.
//     FadeOutScreen::Instance()->LoadScene("MainMenuScene", 1.0f);
#include <memory>
#include <string>
#include <string_view>

#include "core/ZvSingleton.h"
#include "engine/Scenes.h"
#include "engine/render/Mesh.h"

class FadeOutScreen : public ZvSingleton<FadeOutScreen> {
public:
    engine::TexturePtr m_fadeOutTexture;  // loaded at creation from kTexturePath
    float m_fFadeSpeed = 2.5f;            // alpha per second at speed factor 1
    float m_fSpeedFactor = 1;
    int m_fDrawDept = -1000;              // a lower depth draws on top
    float m_fAlpha = 1;                   // 0 transparent .. 1 black
    int m_nFadeDir = -1;                  // -1 towards transparent, +1 towards black
    std::shared_ptr<engine::SceneLoad> m_async;  // the pending load, if any

    static constexpr std::string_view kTexturePath = "Textures/black_bg";

    /// Starts the faded change to the named scene and returns 1 / m_fFadeSpeed. An empty name
    /// returns 0 and starts nothing. While a change is pending a further request is refused
    /// (logged, returns 0): the engine finishes loads in order, so a second held load could never
    /// activate.
    float LoadScene(const std::string& sScene, float fSpeedFactor);
    /// Sets the direction and speed factor; returns the seconds the fade will take.
    float BeginFade(int direction, float fSpeedFactor);
    void Reset(float fAlpla);
    bool IsDir(int nDir) const { return m_nFadeDir == nDir; }
    /// -1: alpha <= 0.001; any other direction: alpha >= 0.999.
    bool IsFinished(int nDir) const;


    /// The live overlay, if any; never creates one (the pointer gate asks every frame).
    static FadeOutScreen* Live() { return s_live.Get(); }
protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroyed() override;
    /// Turns to black once the pending load is ready, and lets it switch at full black.
    void OnFrame() override;
    /// The overlay's drawing pass: steps the alpha and queues the full-screen quad.
    void OnLateFrame() override;

private:
    void OnSceneLoaded();

    int m_sceneLoadedListener = 0;
    bool m_bFirstPass = true;
    static inline engine::Ref<FadeOutScreen> s_live;
};
