#pragma once
// Lets a page place the promotion tile: every frame the tile moves onto this object's screen
// point and takes its rotation and scale.
#include "engine/Component.h"

namespace Zv {

class ZvCPVideoMarker : public engine::Component {
protected:
    void OnLateFrame() override;
};

}  // namespace Zv
