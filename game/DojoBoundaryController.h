#pragma once
// The catch volume below and around the arena. A fruit that falls into it is a miss; it and
// any fallen bomb or banana are switched off, which returns them to their pools.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SceneObject;
}

class DojoBoundaryController : public engine::Component {
public:
    /// Position of a fallen fruit; the same three numbers are its rotation angles.
    engine::Vector3 resetPosition{0, 0, 0};
    /// Red miss markers shown so far; the index of the next one.
    int32_t usedRedXs = 0;
    std::vector<engine::Ref<engine::SceneObject>> fruitMissedX;  // scene-set, hidden at the start
    float redXHeight = 0;                                        // scene-set, screen pixels

    static constexpr std::string_view kBombOrPowerUpTag = "BombOrPowerUp";
    static constexpr float kFailVolume = 0.25f;

protected:
    void OnOverlap(engine::Collider& other) override;

private:
    void ShowMissMarker(const engine::Vector3& fruitPosition);
};
