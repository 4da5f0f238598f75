#pragma once
// Physics layers of the game's scenes.
namespace content::Layers {
inline constexpr int kDefault = 0;
inline constexpr int kUI = 5;
/// Fruit, bombs and bananas: what the blade's rays test.
inline constexpr int kSliceable = 8;
inline constexpr int kSlicer = 9;
inline constexpr int kBoundary = 10;
/// Cut pieces and debris: they fall through everything.
inline constexpr int kDebris = 11;
}  // namespace content::Layers
