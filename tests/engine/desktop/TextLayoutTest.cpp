// Text layout against the glyph atlas, with no GL context: line breaking, alignment in the
// rectangle, whole-pixel placement, the bitmap fallback and UTF-8 decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "gl/TextAtlas.h"

using namespace engine;
using namespace engine::gl;

namespace {

// The sides start inverted, so the first quad sets all four. With no quads they stay at 1e9 and
// -1e9, which makes any width or centre taken from them meaningless.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Bounds Of(const std::vector<GlyphQuad>& quads) {
    Bounds b;
    for (const GlyphQuad& q : quads) {
        b.x0 = std::min(b.x0, q.x0), b.y0 = std::min(b.y0, q.y0);
        b.x1 = std::max(b.x1, q.x1), b.y1 = std::max(b.y1, q.y1);
    }
    return b;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // One atlas loads its fonts once and serves the whole suite, while gtest builds a new fixture,
    // and so an empty layout and quad list, for each test.
    static void SetUpTestSuite() {
        atlas = new TextAtlas();
        atlas->LoadFonts();
    }
    static void TearDownTestSuite() { delete atlas; }
    static TextAtlas* atlas;
    TextLayout layout;
    std::vector<GlyphQuad> quads;
};
TextAtlas* TextLayoutTest::atlas = nullptr;

TEST_F(TextLayoutTest, WrapsAtSpacesToFitTheWidthAndStacksLinesDownwards) {
    TextStyle style;
    style.pixelSize = 20;
    style.alignment = ui::TextAlign::UpperLeft;
    const ScreenRect rect{10, 100, 120, 200};
    const int lines = layout.Layout(*atlas, "slice every fruit before it falls", style, rect, quads);
    EXPECT_GE(lines, 3);
    const Bounds b = Of(quads);
    // A little slack is left at the edges: x may run from 8 to 131 and y up to 301 for this
    // rectangle.
    EXPECT_GE(b.x0, rect.x - 2);
    EXPECT_LE(b.x1, rect.x + rect.width + 1);
    EXPECT_LE(b.y1, rect.y + rect.height + 1);
    // Explicit newlines break too; a single word wider than the box stays whole on its own line.
    quads.clear();
    // The empty line between the two newlines counts: a, b, nothing, c.
    EXPECT_EQ(layout.Layout(*atlas, "a\nb\n\nc", style, rect, quads), 4);
    quads.clear();
    EXPECT_EQ(layout.Layout(*atlas, "POMVANDER", style, {0, 0, 60, 100}, quads), 1);
    quads.clear();
    // The wide word takes a line to itself, which pushes each GO onto its own.
    EXPECT_EQ(layout.Layout(*atlas, "GO POMVANDER GO", style, {0, 0, 60, 100}, quads), 3);
    quads.clear();
    style.wrap = false;
    EXPECT_EQ(layout.Layout(*atlas, "slice every fruit before it falls", style, rect, quads), 1);
}

TEST_F(TextLayoutTest, EveryAlignmentPlacesTheBlockInItsPartOfTheRectangle) {
    const ScreenRect rect{100, 100, 400, 200};
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE("alignment " + std::to_string(a));
        TextStyle style;
        style.pixelSize = 24;
        // The enumeration must run row by row, three columns each: 5 gives column 2, row 1.
        // Reordering it would pair alignments with the wrong edges below.
        style.alignment = static_cast<ui::TextAlign>(a);
        quads.clear();
        layout.Layout(*atlas, "GAMEOVER", style, rect, quads);
        ASSERT_FALSE(quads.empty());
        const Bounds b = Of(quads);
        const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        const int column = a % 3, row = a / 3;
        // Each entry is the distance from the edge or centre that its column aligns to, and only
        // the chosen one must be near zero. Column 2 wants the right side near 500.
        const float expectX[] = {b.x0 - rect.x, cx - (rect.x + rect.width / 2), b.x1 - (rect.x + rect.width)};
        // Y grows upwards here, so row 0 wants the block's top near 300 and row 2 its bottom near
        // 100.
        const float expectY[] = {b.y1 - (rect.y + rect.height), cy - (rect.y + rect.height / 2), b.y0 - rect.y};
        EXPECT_NEAR(expectX[column], 0, 4) << "horizontal";
        EXPECT_NEAR(expectY[row], 0, 8) << "vertical";
        // Whole pixels at the rasterised size: nothing is resampled, so glyphs stay crisp.
        for (const GlyphQuad& q : quads) {
            EXPECT_EQ(q.x0, std::round(q.x0));
            EXPECT_EQ(q.y0, std::round(q.y0));
            EXPECT_NEAR((q.u1 - q.u0) * TextAtlas::kSize, q.x1 - q.x0, 1e-3);
        }
    }
}

TEST_F(TextLayoutTest, StretchedQuadsMatchTheSizeTheyStandFor) {
    // A tween's text is rasterised at a nearby size and stretched: it must cover what the exact
    // size would, centred the same way.
    const ScreenRect rect{0, 0, 600, 200};
    TextStyle exact;
    exact.pixelSize = 45;
    layout.Layout(*atlas, "COMBO", exact, rect, quads);
    const Bounds a = Of(quads);
    quads.clear();
    TextStyle stretched = exact;
    stretched.pixelSize = 40;
    // 40 * 45 / 40 = 45, the exact size. The comparisons below allow a margin because the glyphs
    // are rasterised at different sizes.
    stretched.quadScale = 45.0f / 40.0f;
    layout.Layout(*atlas, "COMBO", stretched, rect, quads);
    const Bounds b = Of(quads);
    EXPECT_NEAR(b.x1 - b.x0, a.x1 - a.x0, 0.05f * (a.x1 - a.x0));
    EXPECT_NEAR(b.y1 - b.y0, a.y1 - a.y0, 0.08f * (a.y1 - a.y0));
    EXPECT_NEAR((b.x0 + b.x1) / 2, (a.x0 + a.x1) / 2, 2);
}

TEST_F(TextLayoutTest, BitmapFallbackScalesWithTheSizeAndCoversEveryCharacter) {
    // A separate atlas, so that switching to the bitmap font leaves the shared one alone.
    TextAtlas fallback;
    fallback.UseBitmapFont();
    ASSERT_TRUE(fallback.UsingBitmapFont());
    // This reference is read again at the end of the test, so glyphs fetched in between must not
    // move it.
    const Glyph& a = fallback.GetGlyph('A', 20, false);
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.height, 14);
    EXPECT_FLOAT_EQ(a.advance, 12);
    // Lower case draws as upper case and unknown characters as '?': never an empty box.
    const auto coverage = [&](uint32_t c) {
        const Glyph& g = fallback.GetGlyph(c, 10, false);
        int on = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) on += fallback.Pixels()[(g.y + y) * TextAtlas::kSize + g.x + x] > 0;
        return on;
    };
    EXPECT_EQ(coverage('a'), coverage('A'));
    EXPECT_EQ(coverage(0x4E2D), coverage('?'));
    // Without this, two blank glyphs would pass the comparison above.
    EXPECT_GT(coverage('?'), 0);
    EXPECT_GT(fallback.GetGlyph('A', 20, true).width, a.width) << "bold is wider";
}

TEST(TextAtlasFonts, PomvanderFontOverridesAndAMissingOneFallsBackToTheSystemFont) {
    const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!std::ifstream(mono)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct Case {
        // A borrowed pointer: the garbage path must outlive the cases, since one of them points
        // into that string.
        const char* env;
        std::string expected;
    };
    const std::string garbage = testing::TempDir() + "not-a-font.ttf";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before an
    // atlas opens the file.
    std::ofstream(garbage) << "these bytes are no font at all";
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", mono},
        {"/nonexistent/font.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {garbage.c_str(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        setenv("POMVANDER_FONT", c.env, 1);
        TextAtlas atlas;
        atlas.LoadFonts();
        EXPECT_EQ(atlas.FontPath(), c.expected) << c.env;
        EXPECT_FALSE(atlas.UsingBitmapFont());
    }
    // The variable belongs to the whole process; left set, it would carry the last case's path
    // into later tests.
    unsetenv("POMVANDER_FONT");
    // Monospaced: every glyph advances alike, which the proportional default does not.
    TextAtlas atlas;
    atlas.LoadFonts(mono);
    EXPECT_EQ(atlas.GetGlyph('i', 20, false).advance, atlas.GetGlyph('W', 20, false).advance);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    // Each malformed byte gives its own U+FFFD and decoding resumes at the next byte, so a cut-off
    // three-byte sequence with two bytes left yields two. The "\x80" literal is split from "A"
    // because A is a hex digit and would join the escape.
    const Case cases[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x89", {0xE9, 0x20AC, 0x1F349}},
        {"lone continuation", "\x80" "A", {0xFFFD, 'A'}},
        {"truncated at the end", "A\xE2\x82", {'A', 0xFFFD, 0xFFFD}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    };
    // Shared by all cases without clearing, so they pass only if DecodeUtf8 replaces the previous
    // contents.
    std::vector<uint32_t> out;
    for (const Case& c : cases) {
        DecodeUtf8(c.bytes, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

}  // namespace
