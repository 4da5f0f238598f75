#pragma once
// Clears the trail on its object whenever the object is re-enabled, so that a new stroke
// does not draw a streak from where the previous one ended.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class TrailRenderer;
}

class TrailRendererHelper : public engine::Component {
public:
    engine::Ref<engine::TrailRenderer> mTrail;
    float mTime = 0;  // the trail's configured lifetime, seconds

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    engine::Routine ClearTrail();
};
