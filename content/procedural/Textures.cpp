/*
 * Paints the game's backgrounds, sprites and HUD pictures from code instead of loading them. A
 * Make function calls its painter, which sets up a float Canvas, runs one lambda per pixel through
 * Each, and lets ToImage clamp and round the result to 8-bit RGBA. Backgrounds draw their layout
 * from a fixed-seed generator first and then shade each pixel from that layout plus noise sampled
 * on coarse grids. Sprites and HUD pictures turn signed distances or falloff curves into alpha
 * instead. The painters share no mutable state, and the catalog at the end ties resource names to
 * the Make functions.
 */
#include "content/procedural/Textures.h"
// Sections, each opening with a "// [SECTION] " line: Canvas, Backgrounds, Sprites, HUD, Catalog, Interface.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "content/procedural/Noise.h"

namespace content::procedural {

namespace {

// [SECTION] Canvas

using engine::Vector2;

// Plain floats rather than glm's vec4: the pixel loops run a quarter million
// times per background and glm's operators do not always inline.
struct Rgba {
    // The default is transparent black, which is what a canvas made without a fill colour starts
    // from.
    float r = 0, g = 0, b = 0, a = 0;
};

// Pixels are stored row by row from the top. Channels may leave 0..1 while a picture is being
// painted, because only ToImage clamps them.
struct Canvas {
    int width, height;
    std::vector<Rgba> px;

    Canvas(int w, int h, Rgba fill = Rgba{}) : width(w), height(h), px(static_cast<size_t>(w * h), fill) {}
    Rgba& At(int x, int y) { return px[static_cast<size_t>(y * width + x)]; }

    // Calls f(x, y, u, v) per pixel, with u, v the pixel centre in 0..1.
    template <typename F>
    void Each(F&& f) {
        // Pixel centres never reach 0 or 1: on a 512-wide canvas u runs from 0.5/512 to 511.5/512.
        const float iw = 1.0f / static_cast<float>(width), ih = 1.0f / static_cast<float>(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) f(At(x, y), x, y, (static_cast<float>(x) + 0.5f) * iw, (static_cast<float>(y) + 0.5f) * ih);
    }

    ImageData ToImage() const {
        ImageData img{width, height, std::vector<uint8_t>(px.size() * 4)};
        for (size_t i = 0; i < px.size(); ++i) {
            const Rgba& p = px[i];
            uint8_t* out = &img.rgba[i * 4];
            // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5, then 128. Clamping
            // first keeps an over-bright highlight from overflowing the byte.
            out[0] = static_cast<uint8_t>(Clamp01(p.r) * 255.0f + 0.5f);
            out[1] = static_cast<uint8_t>(Clamp01(p.g) * 255.0f + 0.5f);
            out[2] = static_cast<uint8_t>(Clamp01(p.b) * 255.0f + 0.5f);
            out[3] = static_cast<uint8_t>(Clamp01(p.a) * 255.0f + 0.5f);
        }
        return img;
    }
};

// Smooth noise evaluated on a coarse grid and interpolated: low frequencies do
// not need a noise evaluation per pixel, which keeps a background to a few ms.
class CoarseField {
public:
    /// Steps are powers of two, so a look-up is shifts and masks, not divisions.
    template <typename F>
    CoarseField(int width, int height, int stepX, int stepY, F&& f)
        : m_shiftX(Log2(stepX)), m_shiftY(Log2(stepY)), m_columns((width >> m_shiftX) + 2),
          m_invX(1.0f / static_cast<float>(stepX)), m_invY(1.0f / static_cast<float>(stepY)),
          m_values(static_cast<size_t>(m_columns * ((height >> m_shiftY) + 2))) {
        // One sample more than the cells need on each axis, so At can read the right and lower
        // neighbours at the last pixel. For 512 pixels and step 4 that is 130 columns, and x = 511
        // reads columns 127 and 128.
        for (int j = 0; j < (height >> m_shiftY) + 2; ++j)
            for (int i = 0; i < m_columns; ++i)
                m_values[static_cast<size_t>(j * m_columns + i)] = f(static_cast<float>(i * stepX), static_cast<float>(j * stepY));
    }
    template <typename F>
    CoarseField(int width, int height, int step, F&& f) : CoarseField(width, height, step, step, std::forward<F>(f)) {}

    // Bilinear look-up for pixels inside the size given to the constructor; there is no bounds
    // check. With step 4, x = 10 falls in cell 2 with tx = 2 * 0.25 = 0.5, halfway between the
    // samples taken at 8 and 12.
    float At(int x, int y) const {
        const int i = x >> m_shiftX, j = y >> m_shiftY;
        const float tx = static_cast<float>(x & ((1 << m_shiftX) - 1)) * m_invX;
        const float ty = static_cast<float>(y & ((1 << m_shiftY) - 1)) * m_invY;
        const float* row = &m_values[static_cast<size_t>(j * m_columns + i)];
        // The four corners of the cell are row[0] and row[1], and the same two one grid row
        // further on, at m_columns.
        const float a = Lerp(row[0], row[1], tx), b = Lerp(row[m_columns], row[m_columns + 1], tx);
        return Lerp(a, b, ty);
    }

private:
    // Finds the shift for a step: 8 gives 3, and 1 gives 0, which means a sample at every pixel
    // along that axis. Other values fail the assert, since the masks in At only work for powers of
    // two.
    static int Log2(int step) {
        int shift = 0;
        while ((1 << shift) < step) ++shift;
        assert((1 << shift) == step && "steps are powers of two");
        return shift;
    }

    // The declaration order matters: m_columns is computed from m_shiftX, and m_values is sized
    // from m_columns and m_shiftY, so these must be initialised first.
    int m_shiftX, m_shiftY, m_columns;
    float m_invX, m_invY;
    std::vector<float> m_values;
};

inline Rgba Rgb(float r, float g, float b) { return {r, g, b, 1}; }
// Does not clamp t, so a value outside 0..1 extrapolates. Alpha is mixed as well, and two opaque
// colours always give an opaque one.
inline Rgba MixRgba(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Rgba ScaleRgb(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Coverage of a shape from its signed distance in pixels (negative inside).
float Coverage(float sdPixels) { return Clamp01(0.5f - sdPixels); }

float SdCircle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }
float SdCapsule(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 pa = p - a, ba = b - a;
    // Projects p onto the segment, 0 at a and 1 at b. The clamp makes points beyond an end measure
    // to that end, which gives the round caps. The two ends must differ, or this divides by zero.
    const float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h) - r;
}
float SdRoundRect(Vector2 p, Vector2 centre, Vector2 half, float r) {
    // Measures against a box shrunk by r and then grows it back by r, which rounds the corners.
    // Outside, the length of the positive part counts; inside, the nearer side does. For half size
    // (62, 30) and r = 22 the centre gives q = (-40, -8) and a distance of -8 - 22 = -30.
    const Vector2 q = glm::abs(p - centre) - (half - Vector2(r));
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// Approximate distance to an axis-aligned ellipse (exact on the axes, good enough for sprites).
float SdEllipse(Vector2 p, Vector2 c, Vector2 radii) {
    // Dividing by the radii turns the ellipse into a unit circle. The sign is therefore right
    // everywhere and the outline stays in place, even where the distance itself is only rough.
    const Vector2 q = (p - c) / radii;
    const float len = glm::length(q);
    return (len - 1.0f) * std::min(radii.x, radii.y);
}

void Vignette(Canvas& c, float strength) {
    c.Each([&](Rgba& p, int, int, float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        // At the middle of a side the squared distance is about 0.25, so strength 0.45 leaves 1 -
        // 0.45 * 0.55, about 75 % brightness. In the corners the clamp is reached and 55 %
        // remains.
        p = ScaleRgb(p, 1.0f - strength * Clamp01((dx * dx + dy * dy) * 2.2f));
    });
}

// [SECTION] Backgrounds

constexpr int kBackgroundSize = 512;

ImageData WoodPlanks() {
    Canvas c(kBackgroundSize, kBackgroundSize);
    // All random choices come from this one generator in call order, so adding or moving a draw
    // changes every choice made after it.
    Rng rng(0x5EED0001u);
    constexpr int kPlanks = 6;
    // 512 / 6 is about 85.33, so planks do not start on whole pixel rows.
    const float plankHeight = static_cast<float>(kBackgroundSize) / kPlanks;
    std::array<float, kPlanks> tone{}, joint{}, grainShift{};
    for (int i = 0; i < kPlanks; ++i) {
        tone[static_cast<size_t>(i)] = rng.Range(0.82f, 1.08f);
        // Kept away from the left and right sides so that the nails 9 pixels either side of a
        // joint stay inside the picture.
        joint[static_cast<size_t>(i)] = rng.Range(60.0f, 450.0f);
        grainShift[static_cast<size_t>(i)] = rng.Range(0.0f, 100.0f);
    }
    struct Knot {
        Vector2 at, inverseRadii;
    };
    std::array<Knot, 4> knots;
    // Radii are stored inverted so that the pixel loop multiplies instead of divides. Knots are
    // wider than tall because the grain runs along x.
    for (Knot& k : knots) k = {{rng.Range(20.0f, 490.0f), rng.Range(20.0f, 490.0f)}, 1.0f / Vector2(rng.Range(9.0f, 15.0f), rng.Range(5.0f, 8.0f))};

    const Rgba light = Rgb(0.50f, 0.33f, 0.19f), dark = Rgb(0.36f, 0.22f, 0.12f), gap = Rgb(0.07f, 0.045f, 0.03f);
    // Grain runs along x; knots bend it like wood grows round a branch.
    const CoarseField grainOffset(kBackgroundSize, kBackgroundSize, 4, [&](float fx, float fy) {
        // The grid also samples rows 512 and 516, below the picture, where the division gives 6.
        // Without the min that would read past the last plank.
        const int i = std::min(kPlanks - 1, static_cast<int>(fy / plankHeight));
        float bend = 0;
        for (const Knot& k : knots) {
            const Vector2 d = (Vector2(fx, fy) - k.at) * k.inverseRadii;
            // The push is 14 at the knot's centre and 7 one radius out. Scaled by 0.08 below, the
            // centre moves by 1.12, about as much as ten rows of grain at 0.11 per row.
            bend += 14.0f / (1.0f + glm::dot(d, d));
        }
        // The per-plank shift makes each plank read a different stretch of the noise, so the grain
        // does not run on from one board into the next.
        return 3.0f * Fbm(fx * 0.004f + grainShift[static_cast<size_t>(i)], fy * 0.018f, 3, 11u) + bend * 0.08f;
    });
    // Fibres change slowly along x but almost completely from row to row, so only x can be sampled
    // coarsely.
    const CoarseField fibreField(kBackgroundSize, kBackgroundSize, 8, 1, [](float fx, float fy) { return ValueNoise(fx * 0.03f, fy * 0.9f, 12u); });
    c.Each([&](Rgba& p, int x, int y, float, float) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const int i = std::min(kPlanks - 1, static_cast<int>(fy / plankHeight));
        const auto si = static_cast<size_t>(i);
        const float local = fy - static_cast<float>(i) * plankHeight;  // 0 at the plank's top edge
        float knotDark = 0;
        for (const Knot& k : knots) {
            const Vector2 d = (Vector2(fx, fy) - k.at) * k.inverseRadii;
            const float r2 = glm::dot(d, d);
            // 1.44 is 1.2 squared: pixels outside the darkening radius skip the square root. The
            // edges run from high to low, so the darkening is 0 at 1.2 radii and full from 0.5
            // inwards.
            if (r2 < 1.44f) knotDark = std::max(knotDark, Smoothstep(1.2f, 0.5f, std::sqrt(r2)));
        }
        const float grain = Wave((fy * 0.11f + grainOffset.At(x, y)) * 0.5f);
        const float fibre = fibreField.At(x, y);
        Rgba col = MixRgba(light, dark, 0.55f * grain + 0.15f * fibre);
        col = ScaleRgb(col, tone[si] * (1.0f - 0.45f * knotDark));
        // Plank edges: a dark gap with a lit top lip and a shaded bottom lip.
        const float toEdge = std::min(local, plankHeight - local);
        // The lips are shaded before the gap is mixed in, so the gap keeps its own colour.
        if (local < 4.0f) col = ScaleRgb(col, 1.0f + 0.12f * (1.0f - local / 4.0f));
        if (plankHeight - local < 5.0f) col = ScaleRgb(col, 0.75f);
        // A joint is solid within half a pixel of its centre and gone at 1.5; a plank edge is
        // solid within 1 pixel and gone at 2.
        const float joinDistance = std::fabs(fx - joint[si]);
        col = MixRgba(col, gap, Clamp01(2.0f - toEdge) + Clamp01(1.5f - joinDistance));
        // Two nail heads at every joint.
        for (float side : {-9.0f, 9.0f}) {
            // A nail reaches 9 + 2.2 + 0.5 = 11.7 pixels from the joint, so nothing is cut off at
            // 14. The test does not depend on the side, so leaving the whole loop is right.
            if (joinDistance > 14.0f) break;
            for (float row : {12.0f, plankHeight - 12.0f}) {
                const float d = glm::length(Vector2(fx - joint[si] - side, local - row));
                col = MixRgba(col, Rgb(0.12f, 0.11f, 0.10f), Coverage(d - 2.2f) * 0.9f);
            }
        }
        p = col;
    });
    Vignette(c, 0.45f);
    return c.ToImage();
}

ImageData DarkStone() {
    Canvas c(kBackgroundSize, kBackgroundSize);
    Rng rng(0x5EED0002u);
    constexpr int kRows = 5;
    const float rowHeight = static_cast<float>(kBackgroundSize) / kRows;
    // Block boundaries per row, running bond, wrapping past the right edge.
    std::array<std::vector<float>, kRows> edges;
    // One tone per block, while edges holds one entry more than there are blocks: the right end of
    // the last.
    std::array<std::vector<float>, kRows> tones;
    for (int r = 0; r < kRows; ++r) {
        // Each row starts 40 to 160 pixels left of the picture and ends at 552 or beyond, so every
        // visible column lies between two edges. The search in the pixel loop depends on this.
        float x = -rng.Range(40.0f, 160.0f);
        while (x < kBackgroundSize + 40.0f) {
            edges[static_cast<size_t>(r)].push_back(x);
            tones[static_cast<size_t>(r)].push_back(rng.Range(0.85f, 1.15f));
            x += rng.Range(130.0f, 230.0f);
        }
        edges[static_cast<size_t>(r)].push_back(x);
    }
    const Rgba stone = Rgb(0.25f, 0.26f, 0.29f), mortar = Rgb(0.07f, 0.07f, 0.08f);
    const CoarseField mottleField(kBackgroundSize, kBackgroundSize, 4, [](float fx, float fy) { return Fbm(fx * 0.012f, fy * 0.012f, 3, 21u); });
    const CoarseField patchField(kBackgroundSize, kBackgroundSize, 8, [](float fx, float fy) { return Fbm(fx * 0.004f, fy * 0.004f, 2, 23u); });
    // Cracks follow the zero line of a noise, only where a second noise allows.
    const CoarseField crackField(kBackgroundSize, kBackgroundSize, 2, [](float fx, float fy) {
        const float mask = Smoothstep(0.3f, 0.5f, ValueNoise(fx * 0.008f, fy * 0.008f, 24u));
        // The second, layered noise is only evaluated where the mask is open. Within 0.025 of its
        // zero line the crack fades in, strongest on the line itself.
        return mask > 0 ? mask * Smoothstep(0.025f, 0.0f, std::fabs(Fbm(fx * 0.02f, fy * 0.02f, 2, 25u))) : 0.0f;
    });
    const CoarseField edgeWobble(kBackgroundSize, kBackgroundSize, 4, [](float fx, float fy) { return 2.5f * ValueNoise(fx * 0.05f, fy * 0.05f, 26u); });
    // Step 2 rather than 4 or 8, because flecks come from a faster-changing noise that a wider
    // grid would blur.
    const CoarseField fleckField(kBackgroundSize, kBackgroundSize, 2, [](float fx, float fy) { return ValueNoise(fx * 0.16f, fy * 0.16f, 22u); });
    c.Each([&](Rgba& p, int x, int y, float, float) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const int r = std::min(kRows - 1, static_cast<int>(fy / rowHeight));
        const auto& e = edges[static_cast<size_t>(r)];
        // upper_bound finds the first edge right of fx, and the one before it starts the block.
        // With edges -50, 120 and 300, fx = 130 finds index 2, so b = 1 and the block spans 120 to
        // 300.
        const size_t b = static_cast<size_t>(std::upper_bound(e.begin(), e.end(), fx) - e.begin()) - 1;
        const float left = fx - e[b], right = e[b + 1] - fx;
        const float top = fy - static_cast<float>(r) * rowHeight, bottom = rowHeight - top;
        // The wobble is added to the final distance, so mortar and bevel shift together and the
        // joints look hand-cut.
        const float edge = std::min({left, right, top, bottom}) + edgeWobble.At(x, y);

        const float mottle = mottleField.At(x, y), patch = patchField.At(x, y);
        const float fleck = fleckField.At(x, y);
        Rgba col = ScaleRgb(stone, tones[static_cast<size_t>(r)][b] * (0.9f + 0.22f * mottle + 0.2f * patch + 0.06f * fleck));
        col.b *= 1.0f + 0.08f * mottle;  // a cool slate cast in places
        col = ScaleRgb(col, 1.0f - 0.55f * crackField.At(x, y) - 0.3f * Smoothstep(0.62f, 0.8f, fleck));
        // Chamfered edges catch light from the top left.
        const float bevel = Smoothstep(12.0f, 3.0f, edge);
        // Near the top right corner the top test wins and the pixel is lit. Inside the block the
        // choice has no effect, because bevel is 0 there.
        const float lit = (top < 14.0f || left < 14.0f) ? 1.22f : 0.7f;
        col = ScaleRgb(col, 1.0f + (lit - 1.0f) * bevel);
        // Mortar is solid up to 3.5 pixels from the block edge and gone at 4.5, so a joint shared
        // by two blocks is about 8 pixels wide.
        p = MixRgba(col, mortar, Clamp01(4.5f - edge));
    });
    Vignette(c, 0.5f);
    return c.ToImage();
}

ImageData Bamboo() {
    Canvas c(kBackgroundSize, kBackgroundSize);
    Rng rng(0x5EED0003u);
    struct Stalk {
        float left, right, tone, nodeStart, nodeGap;
    };
    std::vector<Stalk> stalks;
    // Starts left of the picture so that the first stalk is cut by the border, and goes on until a
    // stalk or its gap has passed the right side.
    float x = -rng.Range(10.0f, 40.0f);
    while (x < kBackgroundSize) {
        const float w = rng.Range(54.0f, 80.0f);
        stalks.push_back({x, x + w, rng.Range(0.8f, 1.1f), rng.Range(0.0f, 160.0f), rng.Range(150.0f, 200.0f)});
        x += w + rng.Range(3.0f, 6.0f);
    }
    // Which stalk each column shows, found once per column.
    std::vector<int> stalkOfColumn(kBackgroundSize, -1);
    // Stalks do not overlap, so at most one matches a column. Columns that fall between two stalks
    // keep -1, which the pixel loop must test before using it as an index.
    for (int col = 0; col < kBackgroundSize; ++col) {
        const float fx = static_cast<float>(col) + 0.5f;
        for (size_t s = 0; s < stalks.size(); ++s)
            if (fx >= stalks[s].left && fx < stalks[s].right) stalkOfColumn[static_cast<size_t>(col)] = static_cast<int>(s);
    }
    const Rgba green = Rgb(0.43f, 0.45f, 0.20f), yellow = Rgb(0.55f, 0.50f, 0.24f), gap = Rgb(0.05f, 0.05f, 0.03f);
    const CoarseField toneField(kBackgroundSize, kBackgroundSize, 4, [](float fx, float fy) { return Fbm(fx * 0.02f, fy * 0.006f, 2, 32u); });
    // The opposite of the wood fibres: streaks change fast across a stalk and slowly down it, so
    // every column is sampled but only each eighth row.
    const CoarseField streakField(kBackgroundSize, kBackgroundSize, 1, 8, [](float fx, float fy) { return ValueNoise(fx * 0.45f, fy * 0.012f, 31u); });
    c.Each([&](Rgba& p, int px, int py, float, float) {
        const int s = stalkOfColumn[static_cast<size_t>(px)];
        if (s < 0) {
            p = gap;
            return;
        }
        const Stalk& st = stalks[static_cast<size_t>(s)];
        const float fx = static_cast<float>(px) + 0.5f, fy = static_cast<float>(py);
        const float across = (fx - st.left) / (st.right - st.left) * 2.0f - 1.0f;  // -1..1
        // Treats the stalk as a cylinder: 1 along the middle and 0 at the sides, where the shading
        // below falls to 35 %. The max keeps rounding from putting a negative number under the
        // root.
        const float round = std::sqrt(std::max(0.0f, 1.0f - across * across));
        const float streak = streakField.At(px, py);
        Rgba col = MixRgba(green, yellow, 0.5f + 0.5f * toneField.At(px, py));
        col = ScaleRgb(col, st.tone * (0.35f + 0.65f * round) * (0.95f + 0.07f * streak));
        // Brightest at 0.45 left of the middle, fading out by -0.95 and 0.05.
        col = ScaleRgb(col, 1.0f + 0.25f * Smoothstep(0.5f, 0.0f, std::fabs(across + 0.45f)));  // highlight
        // Nodes: a raised ring, lit above and shaded below.
        const float phase = (fy - st.nodeStart) / st.nodeGap;
        // With nodeStart 100, nodeGap 160 and fy 250 the phase is 0.9375, which rounds to node 1.
        // The result is -0.0625 * 160 = -10: ten pixels above the node at 260.
        const float fromNode = (phase - FastFloor(phase + 0.5f)) * st.nodeGap;  // signed, nearest node
        const float ring = Smoothstep(3.5f, 0.5f, std::fabs(fromNode));
        // The sign test limits the shadow to the pixels below a node. Smoothstep alone is 1 for
        // all negative distances and would darken the stalk above it too.
        const float shadow = Smoothstep(12.0f, 3.0f, fromNode) * (fromNode > 0 ? 1.0f : 0.0f);
        col = ScaleRgb(col, (1.0f + 0.35f * ring) * (1.0f - 0.35f * shadow));
        // Fades the last pixel at either side into the gap, which smooths the stalk's edge.
        p = MixRgba(col, gap, Clamp01(1.0f - std::min(fx - st.left, st.right - fx)));
    });
    Vignette(c, 0.5f);
    return c.ToImage();
}

// [SECTION] Sprites

ImageData Splatter(int variant) {
    constexpr int kSize = 128;
    Canvas c(kSize, kSize, Rgba{1, 1, 1, 0});
    Rng rng(0x5A1A7000u + static_cast<uint64_t>(variant));
    // The painter uses seed, seed + 1 and seed + 2. Steps of 13 keep the variants apart: 41 to 43
    // for variant 0, 54 to 56 for variant 1.
    const auto seed = static_cast<uint32_t>(variant) * 13u + 41u;
    // Lengths here and in Drop are fractions of the quad, with its centre at 0.5, and angles are
    // in radians.
    struct Spike {
        float angle, length, width;
    };
    std::vector<Spike> spikes(static_cast<size_t>(rng.Int(5, 8)));
    for (Spike& s : spikes) s = {rng.Range(0.0f, kTwoPi), rng.Range(0.05f, 0.15f), rng.Range(0.16f, 0.32f)};
    struct Drop {
        Vector2 at;
        float r;
    };
    std::vector<Drop> drops(static_cast<size_t>(rng.Int(10, 16)));
    for (Drop& d : drops) {
        // The farthest drop reaches 0.44 + 0.03 = 0.47 from the centre, so none is cut by the
        // quad's border at 0.5.
        const float a = rng.Range(0.0f, kTwoPi), dist = rng.Range(0.3f, 0.44f);
        d = {Vector2(0.5f) + dist * Vector2(std::cos(a), std::sin(a)), rng.Range(0.008f, 0.03f)};
    }
    // A thrown-off drop beyond the end of most splash arms.
    for (const Spike& s : spikes) {
        if (rng.Uniform() < 0.3f) continue;
        // The blob's base radius is 0.22, so 0.24 plus the arm's length lies just past its tip.
        // The cap of 0.44 below keeps long arms from throwing drops off the quad.
        const float dist = 0.24f + s.length + rng.Range(0.03f, 0.06f);
        drops.push_back({Vector2(0.5f) + std::min(dist, 0.44f) * Vector2(std::cos(s.angle), std::sin(s.angle)), rng.Range(0.018f, 0.032f)});
    }
    // The blob's outline as a radius per angle, tabulated once.
    constexpr int kAngles = 720;
    // One entry per half degree from -pi to pi. The extra last entry repeats the first angle, so
    // interpolation has an upper neighbour all the way round.
    std::array<float, kAngles + 1> outline{};
    for (int k = 0; k <= kAngles; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / kAngles - kPi;
        // Sampling the noise on a circle instead of along the angle closes the outline: both ends
        // of the table read the same point.
        float edge = 0.22f * (1.0f + 0.22f * ValueNoise(std::cos(a) * 2.5f, std::sin(a) * 2.5f, seed));
        edge *= 1.0f + 0.06f * ValueNoise(std::cos(a) * 9.0f, std::sin(a) * 9.0f, seed + 1);
        for (const Spike& sp : spikes) {
            // The outline angle runs from -pi to pi but arm angles from 0 to 2 pi, so the
            // difference is folded to the short way round. For -3.0 and 3.2 it is 6.2, which folds
            // to about 0.08.
            float da = std::fmod(std::fabs(a - sp.angle), kTwoPi);
            if (da > kPi) da = kTwoPi - da;
            edge += sp.length * std::exp(-(da / sp.width) * (da / sp.width));
        }
        outline[static_cast<size_t>(k)] = std::min(edge, 0.45f);  // arms that pile up must stay inside the quad
    }
    const CoarseField wetness(kSize, kSize, 2, [&](float x, float y) { return ValueNoise(x / kSize * 18, y / kSize * 18, seed + 2); });
    const float pixel = 1.0f / kSize;
    c.Each([&](Rgba& p, int x, int y, float u, float v) {
        const Vector2 d(u - 0.5f, v - 0.5f);
        const float r = glm::length(d);
        const float at = (std::atan2(d.y, d.x) + kPi) / kTwoPi * kAngles;
        // atan2 can return pi itself, which makes the position 720. The min then picks entry 719
        // with a weight of 1 and keeps k + 1 inside the table.
        const auto k = std::min(static_cast<size_t>(at), static_cast<size_t>(kAngles - 1));
        const float edge = Lerp(outline[k], outline[k + 1], at - static_cast<float>(k));
        // Dividing by the pixel size turns quad fractions into the pixels Coverage expects.
        float alpha = Coverage((r - edge) / pixel);
        // Taking the maximum joins drops and blob without doubling the alpha where they overlap.
        for (const Drop& drop : drops) alpha = std::max(alpha, Coverage((glm::length(Vector2(u, v) - drop.at) - drop.r) / pixel));
        // Thinner juice towards the rim, so the tint looks wet, not painted.
        const float body = 0.86f + 0.14f * Smoothstep(edge, edge * 0.5f, r) + 0.05f * wetness.At(x, y);
        // Colour stays white even where alpha is 0, so filtering at the rim does not pull in
        // black. The min is needed because wetness can lift the body above 1.
        p = Rgba{1, 1, 1, alpha * std::min(1.0f, body)};
    });
    return c.ToImage();
}

ImageData ParticleSprite() {
    Canvas c(32, 32, Rgba{1, 1, 1, 0});
    c.Each([&](Rgba& p, int, int, float u, float v) {
        const float r = glm::length(Vector2(u - 0.5f, v - 0.5f)) * 2.0f;  // 1 at the edge
        const float a = 1.0f - Smoothstep(0.0f, 1.0f, r);
        // Squaring thins the outer part while the centre stays at 1: halfway out a is 0.5 and
        // alpha is 0.25 * 1.3 = 0.325. The corners lie beyond 1 and stay empty.
        p = Rgba{1, 1, 1, a * a * (1.6f - 0.6f * a)};
    });
    return c.ToImage();
}

ImageData SparkSprite() {
    Canvas c(64, 64, Rgba{1, 1, 1, 0});
    c.Each([&](Rgba& p, int, int, float u, float v) {
        const Vector2 d = (Vector2(u, v) - Vector2(0.5f)) * 2.0f;  // -1..1
        const float r = glm::length(d);
        const float core = std::exp(-r * r * 40.0f) + 0.5f * std::exp(-r * r * 8.0f);
        // A thin streak through the centre: it falls off steeply to the sides and reaches zero at
        // a distance of 1 along its length.
        auto ray = [](float along, float across) {
            const float fade = Clamp01(1.0f - std::fabs(along));
            return std::exp(-std::fabs(across) * 40.0f) * fade * fade;
        };
        // Rotates by 45 degrees; the factor 1/sqrt(2) keeps lengths unchanged. The 1.6 below
        // shortens the diagonal rays, which end at 1 / 1.6 = 0.625.
        const Vector2 diag = Vector2(d.x + d.y, d.x - d.y) * 0.70710678f;
        const float rays = std::max(ray(d.x, d.y), ray(d.y, d.x)) + 0.45f * std::max(ray(diag.x * 1.6f, diag.y), ray(diag.y * 1.6f, diag.x));
        // The final fade forces alpha to 0 at the inscribed circle, so the rays leave no hard edge
        // at the quad's border.
        p = Rgba{1, 1, 1, Clamp01(core + rays) * Smoothstep(1.0f, 0.9f, r)};
    });
    return c.ToImage();
}

ImageData BladeTrail() {
    Canvas c(128, 32);
    const Rgba glow = Rgb(0.72f, 0.88f, 1.0f);
    c.Each([&](Rgba& p, int, int, float u, float v) {
        const float across = (v - 0.5f) * 2.0f;  // -1..1
        const float core = std::exp(-across * across * 30.0f);
        // The wide bell curve is still above 0 at the border, so it is faded out by 0.9. The
        // outermost rows, at about 0.97, are fully clear.
        const float halo = std::exp(-across * across * 5.0f) * Smoothstep(0.9f, 0.7f, std::fabs(across));
        // Full at the first column, nothing at the last.
        const float along = std::pow(Clamp01((1.0f - u) * 128.0f / 127.0f - 0.5f / 127.0f), 0.8f);
        Rgba col = MixRgba(glow, Rgb(1, 1, 1), core);
        // The length factor takes the half-pixel centres into account: (127.5 - 0.5) / 127 = 1 in
        // the first column and (0.5 - 0.5) / 127 = 0 in the last.
        col.a = Clamp01(core + 0.55f * halo) * along;
        p = col;
    });
    return c.ToImage();
}

// [SECTION] HUD

// Fill with a top-to-bottom gradient, a dark outline and a soft highlight on top.
Rgba Badge(float sd, float v, const Rgba& top, const Rgba& bottom, const Rgba& outline, float outlineWidth) {
    const float alpha = Coverage(sd);
    // Adding to a signed distance shrinks the shape, so the fill starts outlineWidth pixels inside
    // the edge and the band between is the outline.
    const float inner = Coverage(sd + outlineWidth);
    Rgba fill = MixRgba(top, bottom, Smoothstep(0.15f, 0.85f, v));
    // The highlight is inset 3 pixels more than the fill and is gone by 45 % of the height, so it
    // never touches the outline.
    fill = MixRgba(fill, Rgb(1, 1, 1), 0.35f * Smoothstep(0.45f, 0.15f, v) * Coverage(sd + outlineWidth + 3.0f));
    Rgba col = MixRgba(outline, fill, inner);
    // Set last, since the mixes above work on opaque colours and leave alpha at 1.
    col.a = alpha;
    return col;
}

ImageData LifeMarker(LifeMarkerColor color) {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize);
    const bool blue = color == LifeMarkerColor::Blue;
    const Rgba top = blue ? Rgb(0.45f, 0.75f, 1.0f) : Rgb(1.0f, 0.45f, 0.38f);
    const Rgba bottom = blue ? Rgb(0.08f, 0.32f, 0.85f) : Rgb(0.78f, 0.06f, 0.05f);
    const Rgba outline = blue ? Rgb(0.02f, 0.08f, 0.25f) : Rgb(0.25f, 0.02f, 0.02f);
    c.Each([&](Rgba& p, int x, int y, float, float v) {
        const Vector2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        // The minimum of two distances is the union of the shapes, here two crossed bars. Their
        // round ends stay 14 - 8.5 = 5.5 pixels clear of the border.
        const float sd = std::min(SdCapsule(q, {14, 14}, {50, 50}, 8.5f), SdCapsule(q, {50, 14}, {14, 50}, 8.5f));
        p = Badge(sd, v, top, bottom, outline, 3.0f);
    });
    return c.ToImage();
}

ImageData ScoreIcon() {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize);
    const Rgba outline = Rgb(0.22f, 0.12f, 0.03f);
    c.Each([&](Rgba& p, int x, int y, float, float) {
        const Vector2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float body = SdEllipse(q, {32, 41}, {16.5f, 20.0f});
        // Larger than any distance on the canvas, so the first leaf always replaces it.
        float leaves = 1e9f;
        for (const auto& [tip, width] : std::array<std::pair<Vector2, float>, 5>{
                 {{{32, 4}, 6.0f}, {{21, 7}, 5.5f}, {{43, 7}, 5.5f}, {{13, 14}, 5.0f}, {{51, 14}, 5.0f}}}) {
            // The radius depends on the pixel's height: 35 % of the width at the tip's level and
            // full width from 18 pixels below, so a leaf of 6 narrows to 2.1.
            leaves = std::min(leaves, SdCapsule(q, {32, 25}, tip, width * (0.35f + 0.65f * Clamp01((q.y - tip.y) / 18.0f))));
        }
        const float sd = std::min(body, leaves);
        const float alpha = Coverage(sd);
        Rgba col;
        // The nearer shape decides the colour. Where body and leaves overlap, the one the pixel
        // lies deeper in wins.
        if (body < leaves) {
            // Diamond fruitlets: grooves along both diagonals, a dark tip in each cell.
            const float a = (q.x + q.y) * 0.42f, b = (q.x - q.y) * 0.42f;
            // Grooves lie where either sine crosses zero, every pi / 0.42 or about 7.5 along x + y
            // and x - y, which puts them some 5.3 pixels apart.
            const float groove = std::min(std::fabs(std::sin(a)), std::fabs(std::sin(b)));
            col = MixRgba(Rgb(0.62f, 0.36f, 0.05f), Rgb(1.0f, 0.78f, 0.18f), Smoothstep(0.1f, 0.45f, groove));
            // Measured from a point up and left of the body's centre, so the lower right side
            // darkens as if lit from the top left.
            col = ScaleRgb(col, 1.0f - 0.35f * Smoothstep(10.0f, 20.0f, glm::length((q - Vector2(26, 35)) / Vector2(1.0f, 0.8f))));
        } else {
            col = MixRgba(Rgb(0.45f, 0.78f, 0.22f), Rgb(0.12f, 0.45f, 0.10f), Clamp01((q.y - 4) / 20.0f));
        }
        col = MixRgba(outline, col, Coverage(sd + 2.0f));
        col.a = alpha;
        p = col;
    });
    return c.ToImage();
}

// White button face: a bright top fading to light grey, a grey rim for definition.
Rgba ButtonFace(float sd, float v) {
    // The rim is the outer 3 pixels of the shape, where this inset coverage is 0 and the grey
    // shows.
    const float rim = Coverage(sd + 3.0f);
    Rgba face = MixRgba(Rgb(1, 1, 1), Rgb(0.86f, 0.86f, 0.86f), Smoothstep(0.2f, 1.0f, v));
    Rgba col = MixRgba(Rgb(0.68f, 0.68f, 0.68f), face, rim);
    col.a = Coverage(sd);
    return col;
}

ImageData ButtonBase() {
    Canvas c(128, 64);
    c.Each([&](Rgba& p, int x, int y, float, float v) {
        const Vector2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        // Half size 62 by 30 on a 128 by 64 canvas leaves 2 pixels free on each side, room for the
        // smoothed edge.
        p = ButtonFace(SdRoundRect(q, {64, 32}, {62, 30}, 22), v);
    });
    return c.ToImage();
}

ImageData RoundButton() {
    Canvas c(128, 128);
    c.Each([&](Rgba& p, int x, int y, float, float v) {
        const Vector2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        // Radius 62 leaves the same 2-pixel margin as the rectangular button.
        p = ButtonFace(SdCircle(q, {64, 64}, 62), v);
    });
    return c.ToImage();
}

// [SECTION] Catalog

const std::array<TextureEntry, 15> kCatalog{{
    {"bg_wood", [] { return MakeBackground(BackgroundKind::WoodPlanks); }},
    {"bg_stone", [] { return MakeBackground(BackgroundKind::DarkStone); }},
    {"bg_bamboo", [] { return MakeBackground(BackgroundKind::Bamboo); }},
    {"black_bg", MakeBlackBackground},
    {"splatter_0", [] { return MakeSplatter(0); }},
    {"splatter_1", [] { return MakeSplatter(1); }},
    {"splatter_2", [] { return MakeSplatter(2); }},
    {"particle", MakeParticleSprite},
    {"spark", MakeSparkSprite},
    {"blade_trail", MakeBladeTrail},
    {"life_x_blue", [] { return MakeLifeMarker(LifeMarkerColor::Blue); }},
    {"life_x_red", [] { return MakeLifeMarker(LifeMarkerColor::Red); }},
    {"score_icon", MakeScoreIcon},
    {"button_base", MakeButtonBase},
    {"button_round", MakeRoundButton},
}};

}  // namespace

// [SECTION] Interface

ImageData MakeBackground(BackgroundKind kind) {
    // Without a default case, compilers can warn when an enumerator has no painter here.
    switch (kind) {
        case BackgroundKind::WoodPlanks: return WoodPlanks();
        case BackgroundKind::DarkStone: return DarkStone();
        case BackgroundKind::Bamboo: return Bamboo();
    }
    // Reached only by a value without a case above. When asserts are compiled out, the caller gets
    // a default ImageData.
    assert(false && "unknown background");
    return {};
}

// A single opaque colour looks the same at any scale, so 4 by 4 pixels are enough.
ImageData MakeBlackBackground() { return Canvas(4, 4, Rgba{0, 0, 0, 1}).ToImage(); }
ImageData MakeSplatter(int variant) { return Splatter(variant); }
ImageData MakeParticleSprite() { return ParticleSprite(); }
ImageData MakeSparkSprite() { return SparkSprite(); }
ImageData MakeBladeTrail() { return BladeTrail(); }
ImageData MakeLifeMarker(LifeMarkerColor color) { return LifeMarker(color); }
ImageData MakeScoreIcon() { return ScoreIcon(); }
ImageData MakeButtonBase() { return ButtonBase(); }
ImageData MakeRoundButton() { return RoundButton(); }

// The span views an array with static storage, so it stays valid after the call and callers do not
// own or free it.
std::span<const TextureEntry> TextureCatalog() { return kCatalog; }

}  // namespace content::procedural
