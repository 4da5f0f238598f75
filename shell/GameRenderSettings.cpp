/*
 * Pushes the live instance's fog distances, fog colour and ambient tint into engine-wide state
 * once per frame. The static setters write only to the fields of _i, so new fog values show at the
 * next Apply. The tint has two fields: SetAmbientColor writes m_ambientColor, while Apply sends
 * m_currAmbientColor, which ResetValue(true) sets to the starting tint.
 */
#include "shell/GameRenderSettings.h"

#include "engine/Report.h"
#include "engine/Time.h"

namespace {

constexpr const char* kAmbient = "_AmbientColor";
constexpr int kTargetFrameRate = 60;

nlohmann::json ColorJson(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

nlohmann::json RenderSection() {
    const engine::Atmosphere& a = engine::Atmosphere::Get();
    nlohmann::json j;
    j["fog"] = a.fog;
    j["fog_start"] = a.fogStartDistance;
    j["fog_end"] = a.fogEndDistance;
    j["fog_color"] = ColorJson(a.fogColor);
    j["ambient_global"] = engine::Shader::HasSharedColor(kAmbient) ? ColorJson(engine::Shader::SharedColor(kAmbient))
                                                                    : nlohmann::json(nullptr);
    j["settings_live"] = GameRenderSettings::_i != nullptr;
    if (GameRenderSettings::_i) j["fog_density"] = GameRenderSettings::_i->m_fogDensity;
    return j;
}

}  // namespace

void GameRenderSettings::OnCreate() {
    _i = this;
    // Must be copied before fog is switched on, or OnDestroyed would leave fog on where the
    // earlier scene had none.
    m_before = engine::Atmosphere::Get();
    engine::Atmosphere::Get().fog = true;
    engine::Time::SetTargetFps(kTargetFrameRate);
    // These copies are the baseline for ResetValue, so they are taken before SetValue can change
    // the fields.
    m_farOrg = m_far;
    m_nearOrg = m_near;
    m_fogColOrg = m_fogCol;
    m_ambientColorOrg = m_ambientColor;
    engine::Shader::SetSharedColor(kAmbient, engine::Color::White());
    engine::Report::SetSection("render", RenderSection);
}

void GameRenderSettings::OnFirstFrame() { ResetValue(true); }

void GameRenderSettings::OnFrame() { Apply(); }

void GameRenderSettings::Apply() {
    engine::Atmosphere& a = engine::Atmosphere::Get();
    a.fogStartDistance = m_near;
    a.fogEndDistance = m_far;
    a.fogColor = m_fogCol;
    engine::Shader::SetSharedColor(kAmbient, m_currAmbientColor);
}

void GameRenderSettings::OnDestroyed() {
    // A newer instance may have taken over _i; the older one then leaves the shared fog and tint
    // alone.
    if (_i != this) return;
    m_ambientColor = m_currAmbientColor = m_ambientColorOrg;
    engine::Shader::SetSharedColor(kAmbient, engine::Color::White());
    engine::Atmosphere& a = engine::Atmosphere::Get();
    a.fog = m_before.fog;
    a.fogColor = m_before.fogColor;
    a.fogStartDistance = m_before.fogStartDistance;
    a.fogEndDistance = m_before.fogEndDistance;
    _i = nullptr;
}

// With false only the fields go back: fog follows at the next Apply and the current tint stays.
// With true the fog is written at once.
void GameRenderSettings::ResetValue(bool reset) {
    GameRenderSettings* s = _i;
    if (!s) return;
    s->m_near = s->m_nearOrg;
    s->m_far = s->m_farOrg;
    s->m_fogCol = s->m_fogColOrg;
    s->m_ambientColor = s->m_ambientColorOrg;
    if (!reset) return;
    engine::Atmosphere& a = engine::Atmosphere::Get();
    a.fogStartDistance = s->m_near;
    a.fogEndDistance = s->m_far;
    a.fogColor = s->m_fogCol;
    s->m_currAmbientColor = s->m_ambientColor;
}

void GameRenderSettings::SetValue(float nearDistance, float farDistance, const engine::Color& color) {
    if (!_i) return;
    _i->m_near = nearDistance;
    _i->m_far = farDistance;
    _i->m_fogCol = color;
}

void GameRenderSettings::SetAmbientColor(const engine::Color& color) {
    if (_i) _i->m_ambientColor = color;
}
