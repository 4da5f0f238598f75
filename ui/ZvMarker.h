#pragma once
// Invisible markers: whatever the object draws is switched off on its first frame, so a marker
// can carry a visible shape while a scene is being laid out.
#include "engine/Component.h"

namespace Zv {

class ZvMarker : public engine::Component {
protected:
    void OnFirstFrame() override;
};

}  // namespace Zv
