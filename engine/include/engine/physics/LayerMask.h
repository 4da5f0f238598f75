#pragma once
// Which of the 32 collider layers a query or a component looks at: bit n is layer n.
#include <cstdint>

namespace engine::physics {

inline constexpr int kLayerCount = 32;

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) { return LayerMask{1} << layer; }

}  // namespace engine::physics
