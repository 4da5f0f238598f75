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

void FaderReferenceSetup::Awake() {
    FollowEngineRun();
    engine::SceneObject& root = transform().root().gameObject();
    parentCanvas = root;
    engine::DontDestroyOnLoad(root);
    if (!ourFaderReference)
        ourFaderReference = this;
    else if (ourFaderReference.Get() != this)
        engine::Destroy(gameObject());
    faderRawImage = GetComponent<engine::ui::Image>();
}

void FaderReferenceSetup::OnDestroy() {
    // Only the registered reference going away means shutdown; a duplicate removing itself must
    // not switch the live fader's cross-fades off.
    if (ourFaderReference.Get() == this) applicationIsQuiting = true;
}
