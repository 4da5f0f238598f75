#pragma once
// Keeps the scene's linear fog and the global "_AmbientColor" tint in step with its fields every
// frame, and puts them back when the scene ends (the fog as it was before this scene, so it does
// not leak into the next one).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Material.h"

class GameRenderSettings : public engine::Component {
public:
    enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
    static inline GameRenderSettings* _i = nullptr;
    /// Declared with the colours; nothing reads it (the current colour does not drift to the target).
    static constexpr float kSpeed = 4.0f;

    float m_near = 4;
    float m_far = 15;
    FogMode m_fogMode = FogMode::Linear;  // declared only: the fog applied is always linear
    engine::Color m_fogCol = engine::Color::White();
    engine::Color m_ambientColor = engine::Color::White();
    float m_fogDensity = 1;
    float m_farOrg = 0, m_nearOrg = 0;
    engine::Color m_fogColOrg, m_ambientColorOrg;
    engine::Color m_currAmbientColor;

    // Each does nothing without a live instance.
    static void ResetValue(bool reset);
    static void SetValue(float nearDistance, float farDistance, const engine::Color& color);
    static void SetAmbientColor(const engine::Color& color);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Apply();
    engine::Atmosphere m_before;  // the fog of whatever came before this scene
};
