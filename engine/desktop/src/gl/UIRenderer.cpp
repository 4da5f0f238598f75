/*
 * Turns a laid-out UI into textured quads and draws them through one batch. Draw walks canvases
 * and elements in order, works out each graphic's tint from its own colour, its button's state and
 * the element's alpha, and hands it to the Add method for its kind. Text is laid out against the
 * glyph atlas, whose changed rows UploadAtlas sends to the GPU after gathering and before the
 * batch is drawn. FindCover can be asked first for the topmost opaque element that fills the
 * screen; given its result, Draw starts just above that element.
 */
#include "gl/UIRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {
namespace {

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The look a button gives the graphic on its own object.
Color ButtonTint(const ui::UIElement& e) {
    const ui::Button* b = e.button;
    // White leaves the colour unchanged in Multiply. A graphic on another object than the button,
    // such as a label on a child, is not tinted.
    if (!b || !b->enabled() || !e.graphic || &e.graphic->sceneObject() != &b->sceneObject()) return Color::White();
    // The button's own switch and the element's both have to allow interaction, and disabled wins
    // over pressed.
    if (!b->interactable || !e.interactable) return b->disabledColor;
    return b->IsPressed() ? b->pressedColor : b->normalColor;
}

bool Turned(const ui::UIElement& e) {
    // Without an object there is no turn, so AddImage can use e.object freely once the turn is not
    // zero. Only the local rotation is looked at, not that of the parents.
    if (!e.object) return false;
    const Quaternion& q = e.object->transform().LocalRotation();
    return q.x != 0 || q.y != 0 || q.z != 0;
}

bool CoversScreen(const ui::Rect& r, int width, int height) {
    // Edges that just touch the screen's border count as covering it.
    return r.x <= 0 && r.y <= 0 && r.x + r.width >= static_cast<float>(width) && r.y + r.height >= static_cast<float>(height);
}

}  // namespace

// Needs a current GL context. The texture starts without contents; the atlas begins with its white
// block marked dirty, so the first UploadAtlas sends that along with the first glyphs.
UIRenderer::UIRenderer(GpuCache& cache, QuadIndices& indices) : m_cache(cache), m_batch(indices) {
    m_glyphs.reserve(1024);
    glGenTextures(1, &m_atlasTexture);
    glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    // Coverage in red; sampled as white with that coverage as alpha, like any RGBA sprite.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextAtlas::kSize, TextAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    // Unscaled glyphs land on whole pixels and sample texel centres, so linear filtering keeps
    // them sharp and smooths the ones a tween stretches.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UIRenderer::~UIRenderer() { glDeleteTextures(1, &m_atlasTexture); }

void UIRenderer::WarmUp(const ScreenProgram& program, GLuint texture) {
    // One small quad takes the same Add and Draw calls as a real UI frame, so that work a driver
    // puts off until first use can happen here.
    m_batch.Add(texture, 0, 0, 2, 2, 0, 0, 1, 1, Color::White());
    m_batch.Draw(program, 4, 4);
}

void UIRenderer::UploadAtlas() {
    if (!m_atlas.Dirty()) return;
    glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int top = m_atlas.DirtyTop();
    // Whole rows are sent, so the source is one continuous run starting at the first dirty row. A
    // dirty range of 0 to 4 uploads 4 * 2048 bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, TextAtlas::kSize, m_atlas.DirtyBottom() - top, GL_RED, GL_UNSIGNED_BYTE,
                    m_atlas.Pixels() + static_cast<size_t>(top) * TextAtlas::kSize);
    // Only after the upload; cleared earlier, the changed rows would never reach the texture.
    m_atlas.ClearDirty();
}

void UIRenderer::AddImage(const ui::UIElement& e, const ui::Image& image, const Color& tint) {
    ui::Rect r = e.screen;
    const bool filled = image.type == ui::Image::Type::Filled;
    const float fill = filled ? std::clamp(image.fill, 0.0f, 1.0f) : 1.0f;
    // An element's own turn (the menu's sweeping stroke hint, say), about its pivot.
    // Nearly every element is unturned: the angles are worked out only for one that is.
    const float turn = Turned(e) ? glm::radians(e.object->transform().LocalEulerAngles().z) : 0.0f;
    // Takes r by reference, so the aspect fit below still applies. Fill cuts the right edge and,
    // for a sprite, u alike: a 200 px wide image at 0.25 shows its left quarter over 50 px instead
    // of squeezing the whole picture.
    auto put = [&](GLuint texture, float u0, float v0, float u1, float v1) {
        if (turn == 0) {
            m_batch.Add(texture, r.x, r.y, r.x + r.width * fill, r.y + r.height, u0, v0, u1, v1, tint);
            return;
        }
        const ui::UIRect* rect = e.object->Get<ui::UIRect>();
        const Vector2 pivot = rect ? rect->pivot : Vector2(0.5f);
        // Measured on the element's full rectangle, not on r, so an aspect-fitted image still
        // turns about the element's pivot.
        const Vector2 centre{e.screen.x + e.screen.width * pivot.x, e.screen.y + e.screen.height * pivot.y};
        m_batch.AddTurned(texture, r.x, r.y, r.x + r.width * fill, r.y + r.height, u0, v0, u1, v1, tint, centre, turn);
    };
    if (!image.sprite) {
        // All four corners sample the same point of the atlas's white block, which gives a flat
        // tint and keeps the texture the same as for text.
        put(m_atlasTexture, TextAtlas::kWhiteU, TextAtlas::kWhiteV, TextAtlas::kWhiteU, TextAtlas::kWhiteV);
        return;
    }
    if (image.keepAspect && image.sprite->width > 0 && image.sprite->height > 0 && r.width > 0 && r.height > 0) {
        const float aspect = static_cast<float>(image.sprite->width) / static_cast<float>(image.sprite->height);
        // The rectangle is wider than the sprite, so its width shrinks and it is centred: a 100 by
        // 50 sprite in 300 by 100 becomes 200 wide, moved 50 to the right.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    if (image.type == ui::Image::Type::Sliced) {
        AddSlicedImage(r, image, e.scale, tint);
        return;
    }
    put(m_cache.Texture(image.sprite), 0, 0, fill, 1);
}

void UIRenderer::AddSlicedImage(const ui::Rect& r, const ui::Image& image, float scale, const Color& tint) {
    // Nine quads: the corners keep their pixel size, the edges stretch one way, the middle both.
    const Texture& t = *image.sprite;
    const float tw = static_cast<float>(std::max(1, t.width)), th = static_cast<float>(std::max(1, t.height));
    const float left = image.border.x, bottom = image.border.y, right = image.border.z, top = image.border.w;
    // Borders wider than the rectangle shrink together so the corners never overlap.
    const float sx = std::min(1.0f, r.width / std::max(1e-6f, (left + right) * scale));
    const float sy = std::min(1.0f, r.height / std::max(1e-6f, (bottom + top) * scale));
    // With borders of 20 on both sides, scale 1 and a width of 30, sx is 0.75: each corner gets 15
    // px and the middle column has no width left.
    const float xs[4] = {r.x, r.x + left * scale * sx, r.x + r.width - right * scale * sx, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom * scale * sy, r.y + r.height - top * scale * sy, r.y + r.height};
    // Texture coordinates use the borders in sprite pixels, without the screen scale or the
    // shrinking, so a shrunk corner still shows its whole picture.
    const float us[4] = {0, left / tw, 1 - right / tw, 1};
    const float vs[4] = {0, bottom / th, 1 - top / th, 1};
    const auto texture = m_cache.Texture(image.sprite);
    // Runs from the bottom row up. Cells with no width or height, as with a zero border, are
    // skipped.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                m_batch.Add(texture, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], tint);
}

void UIRenderer::AddRawImage(const ui::UIElement& e, const ui::RawImage& image, const Color& tint) {
    const ui::Rect& r = e.screen;
    const Vector4& uv = image.uvRect;
    // uvRect holds an offset in x and y and a size in z and w: (0.25, 0, 0.5, 1) shows the middle
    // half, u from 0.25 to 0.75.
    m_batch.Add(m_cache.Texture(image.texture), r.x, r.y, r.x + r.width, r.y + r.height, uv.x, uv.y, uv.x + uv.z, uv.y + uv.w,
                tint);
}

void UIRenderer::AddText(const ui::UIElement& e, const ui::Text& text, const Color& tint, float canvasScale) {
    const float exact = static_cast<float>(text.fontSize) * e.scale;
    // Under half a pixel tall nothing readable is left; the size floors below would leave specks.
    if (text.text.empty() || exact < 0.5f) return;
    TextStyle style;
    if (std::abs(e.scale - canvasScale) <= 0.01f * canvasScale) {
        // Text that follows only the canvas scale is rasterised at its final size, and quadScale
        // stays 1, so Layout snaps it to whole pixels.
        style.pixelSize = std::max(1, static_cast<int>(std::lround(exact)));
    } else {
        // Scaled by its transform (a tween, most likely): rasterise on a ladder of sizes an
        // eighth of an octave apart and stretch the quads, rather than fill the atlas with a
        // new size every frame of the animation.
        const float base = std::max(1.0f, static_cast<float>(text.fontSize) * canvasScale);
        // For a base of 36 and an exact size of 43.2, log2(1.2) is about 0.26 and rounds to 0.25.
        // That rasterises at 43 px, and quadScale 43.2 / 43 stretches it to the exact size.
        const float step = std::round(std::log2(std::max(exact, 1.0f) / base) * 8.0f) / 8.0f;
        style.pixelSize = std::max(1, static_cast<int>(std::lround(base * std::exp2(step))));
        style.quadScale = exact / static_cast<float>(style.pixelSize);
    }
    style.bold = text.bold;
    style.alignment = text.alignment;
    const ScreenRect rect{e.screen.x, e.screen.y, e.screen.width, e.screen.height};
    // Layout appends, so quads of the previous text have to go first.
    m_glyphs.clear();
    m_layout.Layout(m_atlas, text.text, style, rect, m_glyphs);
    if (text.shadow) {
        // The offset grows with the size, 2 px at 36 and never under 1. The shadows of the whole
        // text go in before its glyphs, so none falls over a neighbouring letter.
        const float d = std::max(1.0f, std::round(static_cast<float>(style.pixelSize) / 18.0f));
        const Color shadow{0, 0, 0, tint.a * 0.55f};
        for (const GlyphQuad& g : m_glyphs)
            m_batch.Add(m_atlasTexture, g.x0 + d, g.y0 - d, g.x1 + d, g.y1 - d, g.u0, g.v0, g.u1, g.v1, shadow);
    }
    for (const GlyphQuad& g : m_glyphs) m_batch.Add(m_atlasTexture, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, tint);
}

std::optional<UIRenderer::Cover> UIRenderer::FindCover(const ui::UILayout& layout, int width, int height) const {
    // Goes through the elements in the reverse of Draw's order, so the first match is the topmost
    // one and hides the most.
    for (size_t c = layout.CanvasCount(); c-- > 0;) {
        const auto& elements = layout.Canvases()[c].elements;
        for (size_t i = elements.size(); i-- > 0;) {
            const ui::UIElement& e = elements[i];
            const auto* image = e.graphic ? e.graphic->As<ui::Image>() : nullptr;
            // Only a plain, unturned colour rectangle qualifies: a sprite may have transparent
            // pixels, a filled image may stop short, and a turned one may leave corners open.
            if (!image || image->sprite || image->type != ui::Image::Type::Simple || Turned(e)) continue;
            // The same tint as in Draw, so an element faded by its alpha or its button's colour is
            // not taken for opaque.
            Color tint = Multiply(image->color, ButtonTint(e));
            tint.a *= e.alpha;
            if (tint.a >= 1 && CoversScreen(e.screen, width, height)) return Cover{c, i, tint};
        }
    }
    return std::nullopt;
}

int UIRenderer::Draw(const ui::UILayout& layout, const ScreenProgram& program, int width, int height, const Cover* cover) {
    m_fullScreen = 0;
    // The cover's indices refer to the layout FindCover was given, so Draw must get the same one,
    // unchanged.
    for (size_t c = cover ? cover->canvas : 0; c < layout.CanvasCount(); ++c) {
        const float canvasScale = layout.Canvases()[c].scaleFactor;
        const auto& elements = layout.Canvases()[c].elements;
        // Only the cover's own canvas starts partway, just after the cover, which is neither drawn
        // nor counted here; later canvases start at 0.
        for (size_t i = cover && c == cover->canvas ? cover->element + 1 : 0; i < elements.size(); ++i) {
            const ui::UIElement& e = elements[i];
            const ui::Graphic* g = e.graphic;
            if (!g || e.alpha <= 0) continue;
            Color tint = Multiply(g->color, ButtonTint(e));
            tint.a *= e.alpha;
            if (tint.a <= 0) continue;
            // Counts visible graphics that fill the whole screen, whatever their kind.
            if (CoversScreen(e.screen, width, height)) ++m_fullScreen;
            if (const auto* text = g->As<ui::Text>())
                AddText(e, *text, tint, canvasScale);
            else if (const auto* image = g->As<ui::Image>())
                AddImage(e, *image, tint);
            else if (const auto* raw = g->As<ui::RawImage>())
                AddRawImage(e, *raw, tint);
        }
    }
    // Glyphs were rasterised while gathering; the atlas goes up once before the draw.
    UploadAtlas();
    return m_batch.Draw(program, width, height);
}

}  // namespace engine::gl
