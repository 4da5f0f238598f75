/*
 * Paints the advertising pictures pixel by pixel and picks the words that go with them. Each
 * painter starts from a blank opaque image, works out a background colour per pixel, lets FruitAt
 * override it inside a disc, and stores the result with Put. The public Make functions reach the
 * painters through the disk cache, so a changed painter shows only once the stored image is gone.
 */
#include "content/ads/HouseAdArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/AssetCache.h"

namespace content::ads {

namespace {

struct Rgb {
    float r, g, b;
};

// A t of 0 gives a and 1 gives b. t is not clamped here; Put clamps the final colour instead.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Channels are clamped and rounded to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The
// position is not checked, so x and y must lie inside the image.
void Put(procedural::ImageData& image, int x, int y, Rgb c) {
    uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
    p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
    p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
    p[3] = 255;
}

procedural::ImageData Blank(int width, int height) {
    procedural::ImageData image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    return image;
}

// A fruit disc with a lighter rim of flesh and a few seeds, centred at (cx, cy).
bool FruitAt(float x, float y, float cx, float cy, float radius, Rgb skin, Rgb flesh, Rgb& out) {
    const float dx = x - cx, dy = y - cy;
    const float d = std::sqrt(dx * dx + dy * dy) / radius;
    // Outside the disc `out` is left untouched, and the caller keeps its background colour.
    if (d > 1) return false;
    // Distance is in radii, so the skin is the outer 14%: for a radius of 24 it starts about 20.6
    // pixels from the centre.
    if (d > 0.86f) {
        out = skin;
    } else {
        out = Mix(flesh, Rgb{1, 1, 0.9f}, 0.35f * (1 - d));
        const float angle = std::atan2(dy, dx);
        const float seedRing = std::abs(d - 0.45f);
        // atan2 gives -pi to pi; adding 7 pi makes the angle positive, because fmod would keep a
        // negative sign and pass the test everywhere on that half. The quarter-pi period puts
        // eight seeds around the ring between 0.38 and 0.52 of the radius.
        if (seedRing < 0.07f && std::fmod(angle + 7 * 3.14159265f, 3.14159265f / 4) < 0.18f) out = Rgb{0.12f, 0.08f, 0.05f};
    }
    return true;
}

procedural::ImageData PaintBannerArt() {
    procedural::ImageData image = Blank(768, 60);
    const Rgb left{0.95f, 0.42f, 0.16f}, right{0.78f, 0.12f, 0.32f};
    const Rgb skins[3] = {{0.2f, 0.55f, 0.15f}, {0.95f, 0.75f, 0.1f}, {0.6f, 0.1f, 0.15f}};
    const Rgb fleshes[3] = {{0.95f, 0.25f, 0.3f}, {1, 0.95f, 0.55f}, {1, 0.85f, 0.8f}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Rgb c = Mix(left, right, static_cast<float>(x) / static_cast<float>(image.width - 1));
            // Soft diagonal stripes keep the strip from reading as a flat bar.
            if (((x + y) / 12) % 2 == 0) c = Mix(c, Rgb{1, 1, 1}, 0.06f);
            // Centres fall at x = 34, 88 and 142; with a radius of 24 the discs leave 6 pixels
            // between them and 6 above and below.
            for (int f = 0; f < 3; ++f) {
                Rgb fruit;
                if (FruitAt(static_cast<float>(x), static_cast<float>(y), 34.0f + 54.0f * static_cast<float>(f), 30, 24, skins[f], fleshes[f], fruit)) c = fruit;
            }
            Put(image, x, y, c);
        }
    return image;
}

procedural::ImageData PaintPosterArt(bool rewarded) {
    procedural::ImageData image = Blank(512, 288);
    const Rgb inner = rewarded ? Rgb{1, 0.82f, 0.3f} : Rgb{0.45f, 0.85f, 0.4f};
    const Rgb outer = rewarded ? Rgb{0.55f, 0.25f, 0.05f} : Rgb{0.05f, 0.3f, 0.2f};
    const float cx = 150, cy = 150;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            // The farthest corner is about 391 pixels from the centre, so reach ends near 0.93 and
            // the outer colour is never quite pure.
            const float reach = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 420);
            Rgb c = Mix(inner, outer, reach);
            const float ray = std::fmod(std::atan2(dy, dx) + 7 * 3.14159265f, 3.14159265f / 8);
            // Half of each pi/8 sector is lightened, which gives 16 rays that fade with distance.
            if (ray < 3.14159265f / 16) c = Mix(c, Rgb{1, 1, 1}, 0.12f * (1 - reach));
            Rgb fruit;
            if (FruitAt(static_cast<float>(x), static_cast<float>(y), cx, cy, 96, Rgb{0.15f, 0.45f, 0.1f}, Rgb{0.95f, 0.2f, 0.25f}, fruit))
                c = fruit;
            Put(image, x, y, c);
        }
    return image;
}

}  // namespace

// The headline may be a view into `art` itself, so the caller must keep that text alive while it
// uses the result. An empty name gets the banner words whatever the kind.
ArtWords WordsFor(ArtKind kind, std::string_view art) {
    if (art == "house-banner" || art.empty()) return {"MORE FRUIT GAMES", "PLAY FREE"};
    if (art == "house-interstitial") return {"SLICE MORE FRUIT", "GET IT FREE"};
    if (art == "house-rewarded") return {"WATCH FOR A REWARD", "GET IT FREE"};
    return {art, kind == ArtKind::Banner ? "OPEN" : "GET IT FREE"};
}

// Painted once and then read from the disk cache: a banner shows in every menu and round.
procedural::ImageData MakeBannerArt() { return cache::Image("house_ad_banner", PaintBannerArt); }

procedural::ImageData MakePosterArt(bool rewarded) {
    // Each palette needs its own cache name, or one poster could be read back as the other.
    return cache::Image(rewarded ? "house_ad_rewarded" : "house_ad_interstitial", [rewarded] { return PaintPosterArt(rewarded); });
}

}  // namespace content::ads
