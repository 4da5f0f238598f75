/*
 * Turns UTF-8 text into quads and fills the atlas bitmap they sample. LoadFonts or UseBitmapFont
 * chooses where glyph shapes come from; Layout then decodes the text, asks GetGlyph for advances
 * and atlas positions, and breaks, aligns and emits the lines. GetGlyph rasterises a glyph and
 * caches it by code point, size and weight, and Place finds it room on shelves packed left to
 * right and top to bottom. When the shelves run out, or the font changes, Reset drops the cached
 * glyphs and metrics and starts the atlas again, so earlier glyph references and quads are stale.
 */
#include "gl/TextAtlas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "engine/Log.h"
#include "gl/BitmapFont.h"

namespace engine::gl {

// ---------------------------------------------------------------------------------------
// Faces

struct TextAtlas::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool synthesiseBold = false;  // no bold file: thicken the regular outlines
    ~Face() {
        // The face goes before the library that owns its memory. Either may be null when OpenFace
        // gives up halfway.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string EnvOr(const char* name) {
    // An unset variable and an empty one both come back as "", which the callers skip.
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Asked only when the usual paths fail: loading the font configuration takes a while.
std::string FontconfigMatch(const char* pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string path;
    if (FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        // The best matches in order: the cache may name a file that is gone, so the first one present wins.
        FcResult result = FcResultNoMatch;
        if (FcFontSet* fonts = FcFontSort(config, wanted, FcTrue, nullptr, &result)) {
            for (int i = 0; i < fonts->nfont && path.empty(); ++i) {
                FcChar8* file = nullptr;
                FcBool scalable = FcFalse;
                // The flag stays false when a pattern does not carry it, so only fonts known to be
                // scalable are considered.
                FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable);
                if (scalable && FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file &&
                    FileExists(reinterpret_cast<const char*>(file)))
                    path = reinterpret_cast<const char*>(file);
            }
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(wanted);
    }
    FcConfigDestroy(config);
    return FileExists(path) ? path : std::string();
}

std::unique_ptr<TextAtlas::Face> OpenFace(const std::string& path) {
    if (!FileExists(path)) return nullptr;
    // Each Face has a FreeType library of its own, and the early returns below release whatever
    // was opened through its destructor.
    auto f = std::make_unique<TextAtlas::Face>();
    if (FT_Init_FreeType(&f->library) != 0) return nullptr;
    if (FT_New_Face(f->library, path.c_str(), 0, &f->face) != 0 || !FT_IS_SCALABLE(f->face)) {
        Log::Warning("text: " + path + " is not a scalable font FreeType can read");
        return nullptr;
    }
    return f;
}

uint64_t GlyphKey(uint32_t codepoint, int pixelSize, bool bold) {
    // Weight takes bit 0, size bits 1 to 16 and the code point the bits from 17 up, so no two
    // combinations share a key: 'A' (65) at 32 px bold is 65 << 17 | 65.
    return (static_cast<uint64_t>(codepoint) << 17) | (static_cast<uint64_t>(pixelSize & 0xffff) << 1) | (bold ? 1u : 0u);
}

constexpr int kPadding = 1;
constexpr int kMaxPixelSize = 512;

// The built-in font grows in whole steps, one per 10 px of size: 32 px gives 3, 15 px gives 2, and
// anything under 5 px still gives 1.
int BitmapScale(int pixelSize) { return std::max(1, static_cast<int>(std::lround(pixelSize / 10.0))); }

}  // namespace

TextAtlas::TextAtlas() : m_pixels(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kSize) * kSize, 1))) {
    if (!m_pixels) throw std::bad_alloc();
    Reset();
}
TextAtlas::~TextAtlas() = default;

void TextAtlas::LoadFonts(const std::string& regularPath, const std::string& boldPath) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    std::vector<std::string> tried;
    // Returns the first candidate that exists and notes the missing ones in `tried` for the
    // warning below. An empty result means none was found, and OpenFace turns that into a null
    // face.
    auto first = [&](std::initializer_list<std::string> candidates, bool askFc, const char* pattern) -> std::string {
        for (const std::string& c : candidates) {
            if (c.empty()) continue;
            if (FileExists(c)) return c;
            tried.push_back(c);
        }
        return askFc ? FontconfigMatch(pattern) : std::string();
    };
    const std::string envRegular = EnvOr("POMVANDER_FONT");
    if (!envRegular.empty() && !FileExists(envRegular))
        Log::Warning("text: POMVANDER_FONT names " + envRegular + ", which is not a file; looking further");
    std::string regular = first({regularPath, envRegular, dejavu + "DejaVuSans.ttf"}, true, "sans");
    m_regular = OpenFace(regular);
    // A file that is there but is no font (a garbage POMVANDER_FONT) still falls back to the system's font.
    if (!m_regular && !regular.empty()) {
        tried.push_back(regular);
        const std::string system = FontconfigMatch("sans");
        // Opening the same file again would only fail again.
        if (!system.empty() && system != regular) {
            regular = system;
            m_regular = OpenFace(regular);
            if (!m_regular) tried.push_back(regular);
        }
    }
    // Cleared before the early return below: Metrics and Rasterise prefer m_bold for bold text, so
    // a bold face left from an earlier load would be mixed with the bitmap font.
    m_bold.reset();
    m_regularPath.clear();
    if (!m_regular) {
        std::string list;
        for (const auto& t : tried) list += (list.empty() ? "" : ", ") + t;
        Log::Warning("text: no TrueType font found (tried " + (list.empty() ? std::string("nothing") : list) +
                     " and fontconfig's \"sans\"); drawing with the built-in bitmap font. Install fonts-dejavu-core or "
                     "set POMVANDER_FONT to a .ttf file");
        Reset();
        return;
    }
    m_regularPath = regular;
    // A bold file beside an overridden regular one would not match it, so the override's
    // bold comes only from its own variable or is synthesised.
    const bool overridden = regular != dejavu + "DejaVuSans.ttf";
    // Any regular file other than DejaVuSans.ttf counts as overridden, one that fontconfig found
    // included. Fontconfig is not asked for a bold, since synthesis covers that case.
    const std::string bold =
        first({boldPath, EnvOr("POMVANDER_FONT_BOLD"), overridden ? std::string() : dejavu + "DejaVuSans-Bold.ttf"}, false, "");
    m_bold = OpenFace(bold);
    if (!m_bold) {
        // A second Face on the regular file, so that the flag thickens bold text only. If this
        // fails too, m_bold stays null and bold text uses the regular face.
        m_bold = OpenFace(regular);
        if (m_bold) m_bold->synthesiseBold = true;
    }
    Log::Info("text: font " + regular + (bold.empty() || !FileExists(bold) ? "" : ", bold " + bold));
    // Cached glyphs and metrics came from the previous font.
    Reset();
}

void TextAtlas::UseBitmapFont() {
    m_regular.reset();
    m_bold.reset();
    m_regularPath.clear();
    Reset();
}

// The constructor's call finds both shelf values at zero and clears no rows, as calloc has already
// zeroed them.
void TextAtlas::Reset() {
    m_glyphs.clear();
    m_metrics.clear();
    // Glyphs lie on the shelves filled so far; the rows below them were never written.
    std::fill_n(m_pixels.get(), static_cast<size_t>(std::min(kSize, m_shelfY + m_shelfHeight)) * kSize, uint8_t{0});
    // The block spans 4 by 4 pixels and kWhiteU/kWhiteV point at its middle, so linear filtering
    // there blends fully covered pixels only. The first glyph goes at x = 5, and the shelf height
    // of 5 keeps the second shelf below the block.
    constexpr int white = 4;
    for (int y = 0; y < white; ++y) std::fill_n(m_pixels.get() + static_cast<size_t>(y) * kSize, white, uint8_t{255});
    m_shelfX = white + kPadding;
    m_shelfY = 0;
    m_shelfHeight = white + kPadding;
    // Only rows with glyphs need to reach the GPU: quads never sample outside their glyphs.
    m_dirtyTop = 0;
    m_dirtyBottom = white;
    ++m_generation;
}

LineMetrics TextAtlas::Metrics(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const uint32_t key = static_cast<uint32_t>(pixelSize) << 1 | (bold ? 1u : 0u);
    if (auto it = m_metrics.find(key); it != m_metrics.end()) return it->second;
    LineMetrics m;
    // Bold without a bold face falls back to the regular one; a null face means the built-in font.
    Face* face = bold && m_bold ? m_bold.get() : m_regular.get();
    if (face) {
        FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize));
        const FT_Size_Metrics& sm = face->face->size->metrics;
        // FreeType gives these in 26.6 fixed point, 64 units to a pixel, so 1920 is 30 px.
        m.ascender = static_cast<float>(sm.ascender) / 64.0f;
        m.descender = static_cast<float>(sm.descender) / 64.0f;
        m.lineHeight = static_cast<float>(sm.height) / 64.0f;
    } else {
        const int s = BitmapScale(pixelSize);
        // Eight units above the baseline and two below: at 32 px the scale is 3, giving 24, -6 and
        // a line height of 30.
        m.ascender = static_cast<float>(8 * s);
        m.descender = static_cast<float>(-2 * s);
        m.lineHeight = static_cast<float>(10 * s);
    }
    m_metrics.emplace(key, m);
    return m;
}

const Glyph& TextAtlas::GetGlyph(uint32_t codepoint, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const uint64_t key = GlyphKey(codepoint, pixelSize, bold);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    // Rasterise may call Reset, which empties m_glyphs, so the glyph is inserted only after it
    // returns. A glyph that failed is cached as well, with zero size, and is not tried again.
    Glyph g = Rasterise(codepoint, pixelSize, bold);
    return m_glyphs.emplace(key, g).first->second;
}

// Takes the next spot on the current shelf, with one pixel of padding to the right and below. A 20
// by 30 glyph placed first gets (5, 0) and leaves the shelf at x = 26 with height 31. False means
// there is no room left, or that the glyph would not fit even an empty atlas.
bool TextAtlas::Place(int width, int height, int& x, int& y) {
    if (width + kPadding > kSize || height + kPadding > kSize) return false;
    if (m_shelfX + width + kPadding > kSize) {
        // The shelf is full: the next starts below its tallest glyph, padding included.
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (m_shelfY + height + kPadding > kSize) return false;
    x = m_shelfX;
    y = m_shelfY;
    m_shelfX += width + kPadding;
    m_shelfHeight = std::max(m_shelfHeight, height + kPadding);
    return true;
}

Glyph TextAtlas::Rasterise(uint32_t codepoint, int pixelSize, bool bold) {
    Glyph g;
    // Bitmap to copy in: either FreeType's or the built-in font's, scaled up.
    const uint8_t* source = nullptr;
    int pitch = 0;
    std::vector<uint8_t> scaled;
    if (Face* face = bold && m_bold ? m_bold.get() : m_regular.get()) {
        FT_Face f = face->face;
        // A face holds one current size, which Metrics and other glyphs also change, so it is set
        // before every load.
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
        FT_UInt index = FT_Get_Char_Index(f, codepoint);
        // Characters the font lacks show as U+FFFD; if that is lacking too, index 0 draws the
        // font's own missing-glyph shape.
        if (index == 0) index = FT_Get_Char_Index(f, 0xFFFD);
        if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0) return g;
        // This has to come between loading and rendering, while the glyph is still an outline. It
        // leaves the slot's advance alone, so synthesised bold keeps the regular spacing.
        if (face->synthesiseBold && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&f->glyph->outline, pixelSize * 3);  // 26.6 units: about pixelSize / 21 px
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap& bm = f->glyph->bitmap;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = f->glyph->bitmap_left;
        g.top = f->glyph->bitmap_top;
        g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
        // Points into FreeType's glyph slot, which stays valid until the next load on this face;
        // the copy below happens before that.
        source = bm.buffer;
        pitch = bm.pitch;
    } else {
        const int s = BitmapScale(pixelSize);
        const uint8_t* rows = BitmapFont::Rows(codepoint);
        // Bold is the pattern drawn twice, one column apart, and so needs an extra column.
        const int columns = BitmapFont::kColumns + (bold ? 1 : 0);
        g.width = columns * s;
        g.height = BitmapFont::kRows * s;
        g.left = 0;
        g.top = BitmapFont::kRows * s;
        g.advance = static_cast<float>((columns + 1) * s);
        scaled.assign(static_cast<size_t>(g.width * g.height), 0);
        for (int y = 0; y < g.height; ++y) {
            // Bit 4 is the leftmost column. Shifting right drops bit 0, so the extra column reads
            // it from the row itself: a bold 10001 becomes 11001 followed by a lit sixth column.
            const unsigned bits = rows[y / s] | (bold ? rows[y / s] >> 1 : 0u);
            for (int x = 0; x < g.width; ++x) {
                const int column = x / s;
                const bool on = column < BitmapFont::kColumns ? (bits >> (4 - column)) & 1 : (bold && (rows[y / s] & 1));
                scaled[static_cast<size_t>(y * g.width + x)] = on ? 255 : 0;
            }
        }
        source = scaled.data();
        pitch = g.width;
    }
    // A space has no bitmap and takes no room in the atlas, but its advance still counts.
    if (g.width == 0 || g.height == 0) return g;
    if (!Place(g.width, g.height, g.x, g.y)) {
        // Full: start again. Texts drawn earlier this frame may show wrong glyphs for one frame.
        const Glyph copy = g;
        Reset();
        g = copy;
        if (!Place(g.width, g.height, g.x, g.y)) {
            // Too large even for an empty atlas: Layout emits no quad for it but still moves the
            // pen by its advance.
            g.width = g.height = 0;
            return g;
        }
        // FreeType's slot was not touched by Reset, and the bitmap font's buffer is ours.
    }
    // Copied row by row because the source's pitch and the atlas's row length differ.
    for (int row = 0; row < g.height; ++row)
        std::memcpy(m_pixels.get() + static_cast<size_t>(g.y + row) * kSize + static_cast<size_t>(g.x), source + row * pitch,
                    static_cast<size_t>(g.width));
    m_dirtyTop = std::min(m_dirtyTop, g.y);
    // With the padding row below: a stretched glyph's filtering reads into it.
    m_dirtyBottom = std::max(m_dirtyBottom, std::min(kSize, g.y + g.height + kPadding));
    return g;
}

// ---------------------------------------------------------------------------------------
// Layout

void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte tells how many continuation bytes follow; -1 marks one that cannot start a
        // character. E2 82 AC has two: cp goes from 0x2 to 0x82 to 0x20AC.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1Fu : extra == 2 ? c & 0x0Fu : c & 0x07u;
        // A sequence cut off by the end of the text is malformed, and testing that first keeps the
        // loop below inside the buffer.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = s[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Overlong forms and surrogates are malformed too.
        if (ok && ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        } else {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character after a broken one survives: E2 82 'A'
            // gives U+FFFD twice, then 'A'.
            i += 1;
        }
    }
}

// Works in passes: decode, measure each character, break into lines, trim trailing spaces, then
// place the block and emit quads. It appends to `out`, so the caller clears it.
int TextLayout::Layout(TextAtlas& atlas, std::string_view utf8, const TextStyle& style, const ScreenRect& rect,
                       std::vector<GlyphQuad>& out) {
    DecodeUtf8(utf8, m_codepoints);
    const int px = std::clamp(style.pixelSize, 1, kMaxPixelSize);
    const float k = style.quadScale > 0 ? style.quadScale : 1.0f;
    // Stretched text is not snapped to whole pixels, so it can move smoothly while its scale
    // changes.
    const bool snap = k == 1.0f;
    const auto round = [snap](float v) { return snap ? std::round(v) : v; };
    m_advances.resize(m_codepoints.size());
    for (size_t i = 0; i < m_codepoints.size(); ++i)
        m_advances[i] = m_codepoints[i] == '\n' ? 0 : atlas.GetGlyph(m_codepoints[i], px, style.bold).advance * k;

    // Greedy breaking: at a newline, or at the last space before the width runs out. A word
    // longer than the whole width stays whole on a line of its own: our fonts run wider than
    // the ones the layouts were made with, and a title cut mid-word reads worse than one that
    // overflows its box a little.
    m_lines.clear();
    size_t begin = 0, lastSpace = SIZE_MAX;
    float width = 0, widthAtSpace = 0;
    const float limit = rect.width + 0.5f;  // rounding of glyph advances must not wrap a text that fits
    for (size_t i = 0; i < m_codepoints.size(); ++i) {
        const uint32_t c = m_codepoints[i];
        if (c == '\n') {
            m_lines.push_back({begin, i, width});
            begin = i + 1, width = 0, lastSpace = SIZE_MAX;
            continue;
        }
        // A space never starts a new line; it hangs past the edge and is trimmed later. With a
        // width of 50 and advances of 10, "aaa bbb" breaks at the second b: the line {0, 3} is
        // stored with width 30, and the new one starts at index 4 with width 10.
        if (style.wrap && c != ' ' && width + m_advances[i] > limit && lastSpace != SIZE_MAX) {
            m_lines.push_back({begin, lastSpace, widthAtSpace});
            begin = lastSpace + 1;
            width = 0;
            for (size_t k = begin; k < i; ++k) width += m_advances[k];
            lastSpace = SIZE_MAX;
        }
        if (c == ' ') {
            lastSpace = i;
            // Taken before the space's own advance is added, so a line broken here does not count
            // it.
            widthAtSpace = width;
        }
        width += m_advances[i];
    }
    // Even an empty text gets one line, which keeps the `size() - 1` below from wrapping round.
    m_lines.push_back({begin, m_codepoints.size(), width});
    // Trailing spaces do not count towards alignment.
    for (Line& line : m_lines)
        while (line.end > line.begin && m_codepoints[line.end - 1] == ' ') line.width -= m_advances[--line.end];

    LineMetrics metrics = atlas.Metrics(px, style.bold);
    metrics.ascender *= k, metrics.descender *= k, metrics.lineHeight *= k;
    // One line step between baselines, plus the first line's ascender and the last one's
    // descender, which is negative. Two bitmap lines at 32 px make 30 + 24 + 6 = 60; centred in a
    // height of 100 their top is at 80, leaving 20 above and below.
    const float blockHeight = metrics.lineHeight * static_cast<float>(m_lines.size() - 1) + metrics.ascender - metrics.descender;
    const int column = static_cast<int>(style.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(style.alignment) / 3;     // upper, middle, lower
    const float top = row == 0 ? rect.y + rect.height
                    : row == 1 ? rect.y + (rect.height + blockHeight) * 0.5f
                               : rect.y + blockHeight;
    const float inv = 1.0f / static_cast<float>(TextAtlas::kSize);
    for (size_t l = 0; l < m_lines.size(); ++l) {
        const Line& line = m_lines[l];
        // Whole pixels for the baseline and each glyph keep the rasterised coverage crisp.
        const float baseline = round(top - metrics.ascender - metrics.lineHeight * static_cast<float>(l));
        float pen = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - line.width) * 0.5f : rect.x + rect.width - line.width;
        pen = round(pen);
        for (size_t i = line.begin; i < line.end; ++i) {
            // Looked up again, since a reference from the measuring pass would not survive a
            // Reset; normally this is a cache hit.
            const Glyph& g = atlas.GetGlyph(m_codepoints[i], px, style.bold);
            if (g.width > 0 && g.height > 0) {
                const float x0 = round(pen) + static_cast<float>(g.left) * k;
                const float y1 = baseline + static_cast<float>(g.top) * k;
                // Screen y runs up while atlas rows run down, so the quad's bottom edge takes the
                // glyph's last row.
                out.push_back({x0, y1 - static_cast<float>(g.height) * k, x0 + static_cast<float>(g.width) * k, y1,
                               static_cast<float>(g.x) * inv, static_cast<float>(g.y + g.height) * inv,
                               static_cast<float>(g.x + g.width) * inv, static_cast<float>(g.y) * inv});
            }
            // The pen keeps its fraction and only the quad is rounded, so rounding errors do not
            // add up along a line.
            pen += m_advances[i];
        }
    }
    return static_cast<int>(m_lines.size());
}

}  // namespace engine::gl
