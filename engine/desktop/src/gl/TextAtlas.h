#pragma once
// Glyphs rasterised by FreeType (or the built-in bitmap font) into one coverage atlas, and
// the layout of a text into glyph quads. Nothing here touches GL: the UI renderer uploads
// the dirty rows, and tests lay out text without a context.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/UI.h"

namespace engine::gl {

struct Glyph {
    int x = 0, y = 0;           ///< top-left in the atlas, pixels
    int width = 0, height = 0;  ///< bitmap size, pixels
    int left = 0, top = 0;      ///< bitmap offset from the pen: right, and up from the baseline
    float advance = 0;          ///< pen move, pixels
};

struct LineMetrics {
    float ascender = 0, descender = 0;  ///< above and (negative) below the baseline
    float lineHeight = 0;
};

/// A quad of a laid-out text: screen pixels (origin bottom-left) and atlas uv.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;  ///< bottom-left corner and size, pixels
};

class TextAtlas {
public:
    static constexpr int kSize = 2048;

    TextAtlas();
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    /// Loads the regular and bold faces: $POMVANDER_FONT (and $POMVANDER_FONT_BOLD), the DejaVu
    /// fonts, then what fontconfig (the library, no process) matches for "sans"; a named file that
    /// is no font also ends there. Logs which font it uses, or that it falls back to the
    /// built-in bitmap font. Paths that are not empty are tried first.
    void LoadFonts(const std::string& regularPath = {}, const std::string& boldPath = {});
    /// Drops any loaded font for the built-in bitmap one.
    void UseBitmapFont();
    bool UsingBitmapFont() const { return !m_regular; }
    const std::string& FontPath() const { return m_regularPath; }

    LineMetrics Metrics(int pixelSize, bool bold);
    /// Rasterises on first use. The reference holds until the atlas is next reset.
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize, bool bold);

    /// A few fully covered pixels at the atlas origin, so plain rectangles batch with text.
    static constexpr float kWhiteU = 2.0f / kSize, kWhiteV = 2.0f / kSize;

    /// Coverage, one byte per pixel, row 0 at the top.
    const uint8_t* Pixels() const { return m_pixels.get(); }
    /// Rows [dirtyTop, dirtyBottom) changed since the last ClearDirty.
    bool Dirty() const { return m_dirtyTop < m_dirtyBottom; }
    int DirtyTop() const { return m_dirtyTop; }
    int DirtyBottom() const { return m_dirtyBottom; }
    void ClearDirty() { m_dirtyTop = kSize, m_dirtyBottom = 0; }
    /// Bumped when a full atlas is emptied to make room; quads made before then are stale.
    int Generation() const { return m_generation; }

    struct Face;  // FreeType's, kept out of this header

private:
    Glyph Rasterise(uint32_t codepoint, int pixelSize, bool bold);
    bool Place(int width, int height, int& x, int& y);
    void Reset();

    std::unique_ptr<Face> m_regular, m_bold;
    std::string m_regularPath;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    std::unordered_map<uint32_t, LineMetrics> m_metrics;
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // From calloc: the pages of an atlas this large stay untouched, and cost nothing, until a
    // glyph lands on them.
    std::unique_ptr<uint8_t[], Free> m_pixels;
    int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
    int m_dirtyTop = 0, m_dirtyBottom = kSize;
    int m_generation = 0;
};

struct TextStyle {
    int pixelSize = 32;
    bool bold = false;
    ui::TextAlign alignment = ui::TextAlign::MiddleCenter;
    bool wrap = true;  ///< break lines at spaces to fit the rectangle's width
    /// Quads this many times the rasterised size; 1 places glyphs on whole pixels.
    float quadScale = 1;
};

/// Lays texts out; keeps its buffers so that a steady frame does not allocate.
class TextLayout {
public:
    /// Appends the glyph quads of a UTF-8 text placed in `rect`; returns the number of lines.
    int Layout(TextAtlas& atlas, std::string_view utf8, const TextStyle& style, const ScreenRect& rect,
               std::vector<GlyphQuad>& out);

private:
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<uint32_t> m_codepoints;
    std::vector<float> m_advances;
    std::vector<Line> m_lines;
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

}  // namespace engine::gl
