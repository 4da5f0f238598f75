#pragma once
// Sits on the full-screen image of the screen-fader template (whose root is a canvas) and makes
// it the one fader reference of the run: the first keeps its root across scene loads, a later one
// removes its own image object.
#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/UI.h"

class FaderReferenceSetup : public engine::Component {
public:
    engine::Ref<engine::ui::Image> faderRawImage;  // the image on this object
    engine::Ref<engine::SceneObject> parentCanvas;  // the root of this hierarchy

    /// The one live fader reference, or empty.
    static inline engine::Ref<FaderReferenceSetup> ourFaderReference;
    /// Set once the registered reference was destroyed (shutdown): no cross-fade starts after it.
    static inline bool applicationIsQuiting = false;

    /// applicationIsQuiting for the running engine; a flag left by an earlier engine reads false.
    static bool IsApplicationQuiting();

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    static void FollowEngineRun();
    static inline std::weak_ptr<const void> s_run;
};
