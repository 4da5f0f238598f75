#include "shell/FadeOutScreen.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"

FadeOutScreen* FadeOutScreen::Instance() {
    if (FadeOutScreen* found = engine::FindObjectOfType<FadeOutScreen>()) return found;
    engine::SceneObject& holder = engine::CreateObject("FadeOutScreen(Singleton)");
    engine::DontDestroyOnLoad(holder);
    return &holder.AddComponent<FadeOutScreen>();
}

float FadeOutScreen::LoadScene(const std::string& sScene, float fSpeedFactor) {
    if (sScene.empty()) return 0;
    m_fSpeedFactor = fSpeedFactor;
    engine::SceneManager::LoadScene(sScene);
    return 1.0f / m_fFadeSpeed;
}
