#pragma once
// Textures painted at start-up: arena backgrounds, sprites and HUD art.
#include <cstdint>
#include <span>
#include <vector>

namespace content::procedural {

/// 8-bit RGBA, 4 bytes per pixel, straight (not premultiplied) alpha, row 0 at
/// the top. Sprites meant for tinting are white and carry their shape in alpha.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
};

enum class BackgroundKind : int { WoodPlanks, DarkStone, Bamboo };
inline constexpr int kBackgroundCount = 3;

/// 512 x 512, opaque, kept dark and calm so fruit stand out in front. About
/// 10 ms each: make the one in use, the others when the player switches.
ImageData MakeBackground(BackgroundKind kind);
/// 4 x 4 opaque black.
ImageData MakeBlackBackground();
/// 128 x 128 juice blob with droplets, white; variants 0..2 differ in shape.
ImageData MakeSplatter(int variant);
/// 32 x 32 soft round dot, white.
ImageData MakeParticleSprite();
/// 64 x 64 bright point with four rays, white.
ImageData MakeSparkSprite();
/// 128 x 32 blade trail: x runs along the trail, fully bright at x = 0 (the
/// blade) and fading to nothing at the right; y runs across, bright in the middle.
ImageData MakeBladeTrail();

enum class LifeMarkerColor : int { Blue, Red };
/// 64 x 64 cross, outlined, for the lives row.
ImageData MakeLifeMarker(LifeMarkerColor color);
/// 64 x 64 small pineapple with an outline.
ImageData MakeScoreIcon();
/// 128 x 64 white rounded rectangle (corner radius 22) with a soft rim, for tinting.
ImageData MakeButtonBase();
/// 128 x 128 white disc with a soft rim, for tinting.
ImageData MakeRoundButton();

/// Every texture by resource name; `make` builds it on demand, so a loader can
/// generate only what a scene needs. Generators are pure and thread-safe.
struct TextureEntry {
    const char* name;
    ImageData (*make)();
};
std::span<const TextureEntry> TextureCatalog();

}  // namespace content::procedural
