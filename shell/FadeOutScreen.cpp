#include "shell/FadeOutScreen.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Assets.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "shell/PointerGate.h"

namespace {
// The load reports 0.9 once it waits only for its activation (give or take a rounding).
constexpr float kLoadReady = 0.9f - 1e-4f;
// Below this the overlay is not drawn at all.
constexpr float kInvisible = 0.00001f;
}  // namespace

void FadeOutScreen::OnCreate() {
    ZvSingleton<FadeOutScreen>::OnCreate();
    m_fadeOutTexture = engine::Assets::LoadTexture(kTexturePath);
    m_sceneLoadedListener = engine::Scenes::OnLoaded(
        [self = engine::Ref<FadeOutScreen>(this)](engine::Scene&, engine::LoadMode) {
            if (FadeOutScreen* fader = self.Get()) fader->OnSceneLoaded();
        });
}

void FadeOutScreen::OnActivate() { s_live.Reset(this); }

void FadeOutScreen::OnDeactivate() {
    if (s_live.Get() == this) s_live.Reset();
}

void FadeOutScreen::OnDestroyed() {
    engine::Scenes::RemoveLoadedListener(m_sceneLoadedListener);
    ZvSingleton<FadeOutScreen>::OnDestroyed();
}

float FadeOutScreen::LoadScene(const std::string& sScene, float fSpeedFactor) {
    if (sScene.empty()) return 0;
    if (m_async) {
        // Dropping the pending load would not cancel it: held in the engine's queue, it would
        // block every later scene change. The first request wins.
        engine::Log::Warning("FadeOutScreen: a scene change is already under way; '" + sScene + "' is not loaded");
        return 0;
    }
    m_async = engine::Scenes::LoadInBackground(sScene, engine::LoadMode::Replace);
    if (m_async) m_async->holdActivation = true;
    m_nFadeDir = -1;
    m_fSpeedFactor = fSpeedFactor;
    return 1.0f / m_fFadeSpeed;
}

float FadeOutScreen::BeginFade(int direction, float fSpeedFactor) {
    m_nFadeDir = direction;
    m_fSpeedFactor = fSpeedFactor;
    return 1.0f / (m_fFadeSpeed * fSpeedFactor);
}

void FadeOutScreen::Reset(float fAlpla) { m_fAlpha = fAlpla; }

bool FadeOutScreen::IsFinished(int nDir) const { return nDir == -1 ? m_fAlpha <= 0.001f : m_fAlpha >= 0.999f; }

void FadeOutScreen::OnFrame() {
    if (!m_async || !m_async->holdActivation || m_async->progress() < kLoadReady) return;
    if (m_nFadeDir != 1) {
        m_nFadeDir = 1;
        m_fSpeedFactor = 1;
    }
    if (m_fAlpha >= 0.999f) m_async->holdActivation = false;
}

void FadeOutScreen::OnLateFrame() {
    if (m_bFirstPass) {
        m_bFirstPass = false;
        if (!m_fadeOutTexture) m_fadeOutTexture = engine::Assets::LoadTexture(kTexturePath);
        if (!m_fadeOutTexture) engine::Log::Warning("FadeOutScreen: no texture at " + std::string(kTexturePath) + "; the overlay stays invisible");
    }
    m_fAlpha += static_cast<float>(m_nFadeDir) * m_fFadeSpeed * engine::Time::Delta() * m_fSpeedFactor;
    m_fAlpha = std::clamp(m_fAlpha, 0.0f, 1.0f);
    // Next frame's pointer input goes to the pages only if this frame lets the scene show.
    PointerGate::Apply();
    if (m_fAlpha <= kInvisible || !m_fadeOutTexture) return;
    engine::Immediate::DrawFullScreenTexture(m_fadeOutTexture, engine::Color{1, 1, 1, m_fAlpha}, m_fDrawDept);
}

void FadeOutScreen::OnSceneLoaded() {
    // Every new scene is revealed from full black.
    m_fAlpha = 1;
    m_nFadeDir = -1;
    m_fSpeedFactor = 1;
    m_async.reset();
}
