#pragma once
// Draws laid-out canvases: images, raw images and texts as batched quads over the 3D view.
// Plain rectangles and text share the glyph atlas, so a typical HUD costs a few draw calls.
#include <optional>

#include "gl/GpuCache.h"
#include "gl/QuadBatch.h"
#include "gl/Shaders.h"
#include "gl/TextAtlas.h"
#include "engine/ui/UILayout.h"

namespace engine::gl {

class UIRenderer {
public:
    UIRenderer(GpuCache& cache, QuadIndices& indices);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    TextAtlas& atlas() { return m_atlas; }
    GLuint atlasTexture() const { return m_atlasTexture; }
    void SetRecorder(DrawListRecorder* recorder) { m_batch.SetRecorder(recorder); }
    /// An element that hides everything drawn before it, the 3D view included: a plain, unturned,
    /// fully opaque image over the whole screen (a fade at its darkest). The last one counts.
    struct Cover {
        size_t canvas = 0, element = 0;
        Color color;
    };
    std::optional<Cover> FindCover(const ui::UILayout& layout, int width, int height) const;
    /// Draws every canvas of `layout` into the bound target, or with a `cover` only what lies
    /// over it (the caller fills the target with its colour); returns the draw calls made.
    int Draw(const ui::UILayout& layout, const ScreenProgram& program, int width, int height, const Cover* cover = nullptr);
    /// One small quad with `texture` into the bound target, so the driver builds that draw state now.
    void WarmUp(const ScreenProgram& program, GLuint texture);
    /// Elements of the last Draw that covered the whole screen (each a full-screen blended fill).
    int FullScreenDraws() const { return m_fullScreen; }

private:
    void AddImage(const ui::UIElement& e, const ui::Image& image, const Color& tint);
    void AddSlicedImage(const ui::Rect& r, const ui::Image& image, float scale, const Color& tint);
    void AddRawImage(const ui::UIElement& e, const ui::RawImage& image, const Color& tint);
    void AddText(const ui::UIElement& e, const ui::Text& text, const Color& tint, float canvasScale);
    void UploadAtlas();

    GpuCache& m_cache;
    QuadBatch m_batch;
    int m_fullScreen = 0;
    TextAtlas m_atlas;
    TextLayout m_layout;
    std::vector<GlyphQuad> m_glyphs;
    GLuint m_atlasTexture = 0;
};

}  // namespace engine::gl
