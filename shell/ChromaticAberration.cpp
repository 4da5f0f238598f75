#include "shell/ChromaticAberration.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"

void ChromaticAberration::Start() { maxTime = duration; }

void ChromaticAberration::Update() { ChromaticAberation = elapsed; }

void ChromaticAberration::LateUpdate() {
    // The engine draws post effects from a PostEffect's material after the camera.
    if (chromeAbShader.empty()) return;
    if (!curMaterial) curMaterial = std::make_shared<engine::Material>(chromeAbShader);
    if (!m_pass) {
        engine::PostEffect* pass = GetComponent<engine::PostEffect>();
        m_pass = pass ? pass : &gameObject().AddComponent<engine::PostEffect>();
    }
    m_pass->material = curMaterial;
    curMaterial->SetFloat("_AberrationOffset", ChromaticAberation);
}

void ChromaticAberration::OnDisable() {
    if (engine::PostEffect* pass = m_pass.Get()) pass->material.reset();
    curMaterial.reset();
}

void ChromaticAberration::StartAberration() {
    StopAllRoutines();
    StartRoutine(Rise());
}

engine::Routine ChromaticAberration::Rise() {
    elapsed = minTime;
    const float target = maxTime;
    while (elapsed < target) {
        elapsed += engine::Time::DeltaTime() * speedMulti;
        co_await engine::Wait::NextFrame();
    }
    co_await Fall();
}

engine::Routine ChromaticAberration::Fall() {
    elapsed = maxTime;
    while (elapsed > minTime) {
        elapsed -= engine::Time::DeltaTime() * speedMulti;
        co_await engine::Wait::NextFrame();
    }
    co_await engine::Wait::NextFrame();
}
