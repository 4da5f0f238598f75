#include "shell/ChromaticAberration.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"

void ChromaticAberration::OnFirstFrame() { maxTime = duration; }

void ChromaticAberration::OnFrame() { ChromaticAberation = elapsed; }

void ChromaticAberration::OnLateFrame() {
    // The engine draws post effects from a PostEffect's material after the camera.
    if (chromeAbShader.empty()) return;
    if (!curMaterial) curMaterial = std::make_shared<engine::Material>(chromeAbShader);
    if (!m_pass) {
        engine::PostEffect* pass = Get<engine::PostEffect>();
        m_pass = pass ? pass : &sceneObject().Add<engine::PostEffect>();
    }
    curMaterial->SetFloat("_AberrationOffset", ChromaticAberation);
    // At rest the pass would copy the image unchanged: spare the renderer the extra draw.
    m_pass->material = ChromaticAberation != 0 ? curMaterial : nullptr;
}

void ChromaticAberration::OnDeactivate() {
    if (engine::PostEffect* pass = m_pass.Get()) pass->material.reset();
    curMaterial.reset();
    // Switching off ends the swell; coming back it must not stay stuck at its height.
    elapsed = std::min(elapsed, minTime);
}

void ChromaticAberration::StartAberration() {
    StopAllRoutines();
    StartRoutine(Rise());
}

// Both steps stop at their bound rather than past it, so the fringe never overshoots and
// never comes to rest below minTime (a negative offset turns the fringe inside out).
engine::Routine ChromaticAberration::Rise() {
    elapsed = minTime;
    const float target = maxTime;
    while (elapsed < target) {
        elapsed = std::min(elapsed + engine::Time::Delta() * speedMulti, target);
        co_await engine::Wait::NextFrame();
    }
    co_await Fall();
}

engine::Routine ChromaticAberration::Fall() {
    elapsed = maxTime;
    while (elapsed > minTime) {
        elapsed = std::max(elapsed - engine::Time::Delta() * speedMulti, minTime);
        co_await engine::Wait::NextFrame();
    }
    co_await engine::Wait::NextFrame();
}
