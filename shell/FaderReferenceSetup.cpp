#include "shell/FaderReferenceSetup.h"

#include "core/SingletonDetail.h"
#include "engine/Engine.h"

void FaderReferenceSetup::FollowEngineRun() {
    if (!engine::Engine::TryCurrent()) return;
    std::shared_ptr<const void> run = Zv::detail::EngineRun();
    if (s_run.lock() == run) return;
    s_run = run;
    applicationIsQuiting = false;
}

bool FaderReferenceSetup::IsApplicationQuiting() {
    FollowEngineRun();
    return applicationIsQuiting;
}

void FaderReferenceSetup::OnCreate() {
    FollowEngineRun();
    engine::SceneObject& root = transform().root().sceneObject();
    parentCanvas = root;
    engine::KeepAcrossScenes(root);
    if (!ourFaderReference)
        ourFaderReference = this;
    else if (ourFaderReference.Get() != this)
        engine::Destroy(sceneObject());
    faderRawImage = Get<engine::ui::Image>();
}

void FaderReferenceSetup::OnDestroyed() {
    // Only the registered reference going away means shutdown; a duplicate removing itself must
    // not switch the live fader's cross-fades off.
    if (ourFaderReference.Get() == this) applicationIsQuiting = true;
}
