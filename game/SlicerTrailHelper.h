#pragma once
// Names the blade's trail for the slicer, which restarts it at each new stroke.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class TrailRenderer;
}

class SlicerTrailHelper : public engine::Component {
public:
    engine::Ref<engine::TrailRenderer> m_trailRenderer;  // scene-set
};
