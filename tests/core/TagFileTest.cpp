/*
 * Checks a parser for a line-based text format of named values and nested blocks, from raw text to
 * typed values and back to text. Loading returns 0 for success or 1 for failure and fills a tree
 * below m_root; GetDir and GetTag find nodes in it by path, and the GetArg readers turn a line's
 * stored strings into numbers, vectors or colours. Most tests are tables of input and expected
 * result. Two helpers serve the tree tests: Describe flattens a tree into one string to compare,
 * and ExpectConsistent checks its internal links. Both recurse, so the test with extreme nesting
 * walks the tree in a loop instead.
 */
#include "core/TagFile.h"
// Sections, each opening with a "// [SECTION] " line: Worked example, Grammar, Cleaning and tokenizing, Scalar readers, Bracketed lists, Writers, Look-ups, Tree building, Sources and robustness.

#include <gtest/gtest.h>

#include "engine/Assets.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Zv {
namespace {

// A tree in one line: lines as name<value><value>, directories as name(attribute){children},
// children in m_nodes order.
std::string Describe(const TagDir& dir) {
    std::string out = dir.m_name;
    // A missing attribute prints nothing, while one that is present but empty would print as "()",
    // so the two stay distinct in a comparison.
    if (dir.m_attribute) out += "(" + *dir.m_attribute + ")";
    out += "{";
    for (size_t i = 0; i < dir.m_nodes.size(); ++i) {
        if (i) out += ' ';
        const TagNode* node = dir.m_nodes[i];
        if (node->m_type == TagNodeType::TYPE_TAGDIR) {
            // The cast is unchecked and relies on m_type naming the node's real class.
            out += Describe(static_cast<const TagDir&>(*node));
        } else {
            const auto& line = static_cast<const TagLine&>(*node);
            out += line.m_name;
            // The angle brackets keep an empty value visible: "k" with one empty value prints as
            // "k<>", without values as "k".
            for (const std::string& tag : line.m_tags) out += "<" + tag + ">";
        }
    }
    return out + "}";
}

// Every child is in m_nodes and in exactly one of the typed lists, same order, parent set.
void ExpectConsistent(const TagDir& dir) {
    // This sum makes the walk below complete. Each node uses up one entry of one typed list, so
    // with equal totals no entry of either list can be left over, for example a line that was
    // removed from m_nodes but not from m_lines.
    ASSERT_EQ(dir.m_nodes.size(), dir.m_lines.size() + dir.m_dirs.size());
    size_t line = 0;
    size_t sub = 0;
    for (const TagNode* node : dir.m_nodes) {
        EXPECT_EQ(node->m_parent, &dir);
        if (node->m_type == TagNodeType::TYPE_TAGLINE) {
            // Fatal, because the next line would read past the end of the list if m_nodes held
            // more lines than m_lines.
            ASSERT_LT(line, dir.m_lines.size());
            EXPECT_EQ(dir.m_lines[line++].get(), node);
        } else {
            ASSERT_LT(sub, dir.m_dirs.size());
            EXPECT_EQ(dir.m_dirs[sub++].get(), node);
        }
    }
    for (const auto& d : dir.m_dirs) ExpectConsistent(*d);
}

// Nodes are not copyable; a loose line lives on the heap.
std::unique_ptr<TagLine> LineWith(std::initializer_list<std::string_view> values) {
    auto line = std::make_unique<TagLine>("key");
    for (std::string_view v : values) line->AddTag(v);
    return line;
}

// The text mixes the features of the format: both comment positions, both kinds of quotes, both
// kinds of brackets, a "#" inside double quotes, and two Level blocks of which only the second has
// an attribute. The two tests of TagFileExample spell out the tree and values expected from it, so
// an edit here has to be followed there.
constexpr std::string_view kWorkedExample = R"(Settings main
{
    // first a comment line
    title   "Hello, world"   // trailing comment
    speed   2.5
    enabled YES
    offset  (1, 2.5, -3)
    tint    [255 128 0 255]
    Level
    {
        name  'First'
        size  [10 20]
    }
    Level hard
    {
        name  "Second # kept"
    }
}
)";

// [SECTION] Worked example
// End to end.

class TagFileExample : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests may use the
    // result of a look-up for a line of the example without a null check.
    void SetUp() override { ASSERT_EQ(file.LoadFromData(kWorkedExample), 0); }
    TagFile file;
};

TEST_F(TagFileExample, ParsesIntoTheDocumentedTree) {
    // Quotes are gone from the stored values, but brackets stay: a list is one value, with its
    // inner blanks and commas as written.
    EXPECT_EQ(Describe(file.m_root),
              "Settings(main){title<Hello, world> speed<2.5> enabled<YES> offset<(1, 2.5, -3)> "
              "tint<[255 128 0 255]> Level{name<First> size<[10 20]>} Level(hard){name<Second # kept>}}");
    ExpectConsistent(file.m_root);
    EXPECT_EQ(file.m_root.m_parent, nullptr);
}

TEST_F(TagFileExample, ReadersAndLookupsGiveTheDocumentedValues) {
    std::string title;
    EXPECT_TRUE(file.GetTag("title")->GetArgString(0, title));
    EXPECT_EQ(title, "Hello, world");

    float speed = 0;
    EXPECT_TRUE(file.GetTag("speed")->GetArgFloat(0, speed));
    EXPECT_FLOAT_EQ(speed, 2.5f);

    bool enabled = false;
    EXPECT_TRUE(file.GetTag("enabled")->GetArgBool(0, enabled));
    EXPECT_TRUE(enabled);

    engine::Vector3 offset;
    EXPECT_TRUE(file.GetTag("offset")->GetArgVector3(0, offset));
    EXPECT_EQ(offset, engine::Vector3(1, 2.5f, -3));

    engine::Color tint;
    // 255 and 128 are above 1, so the whole colour is read on the 0..255 scale: 128 / 255 is about
    // 0.502.
    EXPECT_TRUE(file.GetTag("tint")->GetArgColor(0, tint, false));
    EXPECT_NEAR(tint.r, 1, 1e-4);
    EXPECT_NEAR(tint.g, 0.502, 1e-3);
    EXPECT_NEAR(tint.b, 0, 1e-6);
    EXPECT_NEAR(tint.a, 1, 1e-4);

    // Without an attribute the first directory of that name is taken. With one, name and attribute
    // both have to match, and both ignore case.
    const TagDir* first = file.GetDir("Level");
    const TagDir* second = file.GetDir("level", "HARD");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first, file.m_root.m_dirs[0].get());
    EXPECT_EQ(second, file.m_root.m_dirs[1].get());

    const TagLine* name = file.GetTag("Level/name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_parent, first);
    std::string nameText;
    EXPECT_TRUE(name->GetArgString(0, nameText));
    EXPECT_EQ(nameText, "First");

    engine::Vector2 size;
    // A directory resolves names relative to itself, so "size" here is what "Level/size" would be
    // from the root.
    EXPECT_TRUE(first->GetTag("size")->GetArgVector2(0, size));
    EXPECT_EQ(size, engine::Vector2(10, 20));
}

// [SECTION] Grammar
// Load status and resulting tree.

struct GrammarCase {
    // Becomes part of the test's name through the lambda at the end of the suite, so it has to be
    // unique and made of letters and digits.
    const char* label;
    // A std::string rather than a C string, because one case has a NUL inside the text, kept by
    // the s suffix on its literal.
    std::string text;
    int status;
    std::string tree;
};

void PrintTo(const GrammarCase& c, std::ostream* os) { *os << c.label; }

class TagFileGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(TagFileGrammar, LoadsTo) {
    const GrammarCase& c = GetParam();
    // A new object's root is called "TagFile" and has no attribute. Cases that expect "TagFile{}"
    // therefore show that a rejected header left the root's name alone.
    TagFile file;
    EXPECT_EQ(file.LoadFromData(c.text), c.status);
    EXPECT_EQ(Describe(file.m_root), c.tree);
    // Checked after failures too: a load that returns 1 still has to leave a well-formed tree.
    ExpectConsistent(file.m_root);
}

using namespace std::string_literals;

// End of text closes open blocks without an error, but a header that never gets its brace fails,
// with the root's name already taken over. Look-ahead for a brace crosses white space only. With a
// comment in between, "D", "{" and "x 1" become three plain lines, the next "}" closes the root,
// and "y 2" is ignored as text after it. A nested header of three tokens fails the load: "a 1"
// stands before it and survives, while the unfinished directory is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagFileGrammar,
    ::testing::Values(
        GrammarCase{"EmptyText", "", 1, "TagFile{}"},
        GrammarCase{"HeaderOnly", "R\n", 1, "R{}"},
        GrammarCase{"EndsInsideBlock", "R\n{\na 1\nb 2", 0, "R{a<1> b<2>}"},
        GrammarCase{"EndsInsideNestedBlocks", "R\n{\nD\n{\nE\n{\nx 1", 0, "R{D{E{x<1>}}}"},
        GrammarCase{"CommentBeforeHeader", "// c\nR\n{\n}\n", 1, "TagFile{}"},
        GrammarCase{"BlankLineBeforeHeader", "\nR\n{\n}\n", 1, "TagFile{}"},
        GrammarCase{"HeaderWithThreeTokens", "R a b\n{\n}\n", 1, "TagFile{}"},
        GrammarCase{"HeaderWithInvalidName", "my.root\n{\n}\n", 1, "TagFile{}"},
        GrammarCase{"HeaderNotFollowedByBrace", "R\nkey 1\n{\n}\n", 1, "R{}"},
        GrammarCase{"BlanksAndCommentsBeforeBrace", "R x // c\n\n  # c\n  { rest ignored\nk v\n}\n", 0, "R(x){k<v>}"},
        GrammarCase{"TextAfterRootIgnored", "R\n{\n}\nmore\n{\n", 0, "R{}"},
        GrammarCase{"CloseBraceWithTrailingText", "R\n{\nD\n{\nx 1\n} tail\ny 2\n}\n", 0, "R{D{x<1>} y<2>}"},
        GrammarCase{"CrLfAndNulTerminators", "R\r\n{\r\n\r\na 1\0b 2\r}"s, 0, "R{a<1> b<2>}"},
        GrammarCase{"ByteOrderMark", "\xEF\xBB\xBFR\n{\na 1\n}\n", 0, "R{a<1>}"},
        GrammarCase{"BraceMustStandAlone", "R\n{\nName {\nk v\n}\n", 0, "R{Name<{> k<v>}"},
        // A header followed by a brace is a directory; its second word is the attribute.
        GrammarCase{"NestedAttribute", "R\n{\nD hard\n{\n}\n}\n", 0, "R{D(hard){}}"},
        GrammarCase{"LookAheadCrossesBlankLines", "R\n{\nD\n\n  \t\n   {\nx 1\n}\n}\n", 0, "R{D{x<1>}}"},
        GrammarCase{"CommentBetweenHeaderAndBraceMakesLines", "R\n{\nD\n// c\n{\nx 1\n}\ny 2\n}\n", 0,
                    "R{D { x<1>}"},
        GrammarCase{"InvalidNameDoesNotOpenDirectory", "R\n{\nmy.key\n{\nx 1\n}\ny 2\n}\n", 0, "R{my.key { x<1>}"},
        GrammarCase{"QuotedLineNameAllowed", "R\n{\n\"two words\" v\n}\n", 0, "R{two words<v>}"},
        GrammarCase{"NestedHeaderWithThreeTokensFailsWhole", "R\n{\na 1\nD x y\n{\nb 2\n}\n}\n", 1, "R{a<1>}"},
        // A fault deep inside drops every unfinished directory but keeps the root's earlier lines.
        GrammarCase{"DeepFaultDropsUnfinishedDirectories", "R\n{\na 1\nD\n{\nb 2\nE x y z\n{\n}\n}\nc 3\n}\n", 1,
                    "R{a<1>}"},
        GrammarCase{"Utf8IsContent", "R Stufe-schw\xC3\xA9r\n{\ngreet \"Gr\xC3\xBC\xC3\x9F\x65, \xE4\xB8\x96\xE7\x95\x8C\" # c\n}\n",
                    0, "R(Stufe-schw\xC3\xA9r){greet<Gr\xC3\xBC\xC3\x9F\x65, \xE4\xB8\x96\xE7\x95\x8C>}"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TagFileLoad, ReplacesChildrenAndKeepsAttributeWhenHeaderHasNone) {
    TagFile file;
    ASSERT_EQ(file.LoadFromData("A first\n{\nx 1\n}\n"), 0);
    ASSERT_EQ(file.LoadFromData("B\n{\ny 2\n}\n"), 0);
    // Name and children come from the second text. Its header carries no attribute, so "first"
    // from the earlier load remains.
    EXPECT_EQ(Describe(file.m_root), "B(first){y<2>}");
}

// [SECTION] Cleaning and tokenizing

struct TokenCase {
    std::string line;
    std::vector<std::string> tokens;
};

TEST(TagNodeTokenize, CommentsQuotesAndBrackets) {
    // The comment is cut off before tokens are split, and only double quotes protect against that:
    // "key 'a#b'" shrinks to "key 'a", whose open quote then runs to the end and yields "a".
    // Brackets do not nest: in "(a (b) c)" the first closing bracket ends the token, giving "(a
    // (b)" and then "c)". A closing quote or bracket ends its token even without a blank behind
    // it, as in "[1 2]x".
    const TokenCase cases[] = {
        {"key 'a#b'", {"key", "a"}},  // single quotes do not protect
        {"url \"x//y\"", {"url", "x//y"}},
        {"k \"a # b\" # c", {"k", "a # b"}},
        {"k v // c", {"k", "v"}},
        {"k a/b c/", {"k", "a/b", "c/"}},
        {"k \"a\"b", {"k", "a", "b"}},
        {"k \"open to the end", {"k", "open to the end"}},
        {"k 'it''s'", {"k", "it", "s"}},
        {"k (a (b) c)", {"k", "(a (b)", "c)"}},
        {"k [1 2]x", {"k", "[1 2]", "x"}},
        {"k [1 2", {"k", "[1 2"}},
        {"k a\"b\" c", {"k", "a\"b\"", "c"}},  // quotes inside a plain token are content
        {"k \"\"", {"k", ""}},
        {"\t k \x0B v \x1Fw", {"k", "v", "\x1Fw"}},  // 11 is white space, 31 is not
    };
    for (const TokenCase& c : cases) {
        // The old entry must vanish: the tokenizer replaces the contents of the vector instead of
        // appending to them.
        std::vector<std::string> tokens{"stale"};
        EXPECT_TRUE(TagNode::TokenizeLine(c.line, tokens)) << c.line;
        EXPECT_EQ(tokens, c.tokens) << c.line;
    }
    std::vector<std::string> tokens{"stale"};
    // False means that nothing was left after cleaning; the vector is emptied all the same.
    EXPECT_FALSE(TagNode::TokenizeLine("   # only a comment", tokens));
    EXPECT_TRUE(tokens.empty());
}

TEST(TagNodeTokenize, ParseFromLineSplitsNameAndValues) {
    TagLine line("old");
    line.AddTag("stale");
    ASSERT_TRUE(line.ParseFromLine("  speed 2.5 \"x y\" // c"));
    EXPECT_EQ(line.m_name, "speed");
    EXPECT_EQ(line.m_tags, (std::vector<std::string>{"2.5", "x y"}));
    // A line without content also wipes the name and values of the previous parse, so a caller
    // cannot mistake them for new ones.
    EXPECT_FALSE(line.ParseFromLine("// nothing"));
    EXPECT_TRUE(line.m_name.empty());
    EXPECT_TRUE(line.m_tags.empty());
}

TEST(TagNodeHelpers, LinesNamesAndLookAhead) {
    // The length is given because the text holds a NUL, at which a plain C string would end: 5
    // letters, 4 bytes of line ends, the NUL and 6 more letters make 16.
    std::string_view buffer("first\r\n\r\n\0second", 16);
    std::string used;
    EXPECT_EQ(TagNode::GetLine(buffer, &used), "first");
    // The whole run of terminators belongs to the line before it, so the blank line is swallowed
    // and 5 + 4 + 1 = 10 bytes are used up.
    EXPECT_EQ(used, std::string("first\r\n\r\n\0", 10));
    EXPECT_EQ(TagNode::GetLine(buffer), "second");
    EXPECT_TRUE(buffer.empty());
    // An exhausted buffer gives an empty line, just as an empty one would; the caller has to test
    // the buffer to know that it is done.
    EXPECT_EQ(TagNode::GetLine(buffer), "");

    EXPECT_TRUE(TagNode::IsValidTagName("Level_2-b"));
    for (std::string_view bad : {"", "my.key", "a b", "caf\xC3\xA9", "\"q\""}) {
        EXPECT_FALSE(TagNode::IsValidTagName(bad)) << bad;
    }
    // The first character that is not white space decides; what follows the brace does not matter,
    // and a brace behind other text does not count.
    EXPECT_TRUE(TagNode::FindBeginBracket(" \r\n\t{ x"));
    EXPECT_FALSE(TagNode::FindBeginBracket(" \n x {"));
    EXPECT_FALSE(TagNode::FindBeginBracket(" \n "));
    EXPECT_TRUE(TagNode::IsWhiteSpace(30));
    EXPECT_FALSE(TagNode::IsWhiteSpace(31));
    // Where char is signed this byte is -61, so a plain comparison with 30 would take it for white
    // space.
    EXPECT_FALSE(TagNode::IsWhiteSpace('\xC3'));  // UTF-8 bytes are content
}

// [SECTION] Scalar readers

template <class T>
struct ScalarCase {
    const char* value;
    bool ok;
    T expected;
};

// T has to be named by the caller, since it cannot be deduced from nested braces. The lambda picks
// the reader under test and fixes the index at 0.
template <class T, class Read>
void CheckScalarCases(std::initializer_list<ScalarCase<T>> cases, Read read) {
    for (const ScalarCase<T>& c : cases) {
        const auto line = LineWith({c.value});
        // Starts at the zero value, which is also what the tables expect after a failed read.
        T out{};
        EXPECT_EQ(read(*line, out), c.ok) << '"' << c.value << '"';
        EXPECT_EQ(out, c.expected) << '"' << c.value << '"';
    }
}

TEST(TagLineReaders, Integers) {
    // The whole text has to be one number, apart from white space around it: "12abc" and "1.5"
    // fail instead of giving 12 or 1. One past the largest value, 2147483648, fails as well and
    // does not wrap.
    CheckScalarCases<int32_t>({{"42", true, 42},
                               {"-7", true, -7},
                               {"+7", true, 7},
                               {" 12\t", true, 12},
                               {"-2147483648", true, INT32_MIN},
                               {"2147483648", false, 0},
                               {"12abc", false, 0},
                               {"1.5", false, 0},
                               {"+-1", false, 0},
                               {"0x10", false, 0},
                               {"", false, 0}},
                              [](const TagLine& l, int32_t& v) { return l.GetArgInt(0, v); });
    // "-1" is refused, not wrapped to 4294967295.
    CheckScalarCases<uint32_t>({{"4294967295", true, UINT32_MAX}, {"-1", false, 0}, {"4294967296", false, 0}},
                               [](const TagLine& l, uint32_t& v) { return l.GetArgDword(0, v); });
    CheckScalarCases<int64_t>({{"-9223372036854775808", true, INT64_MIN}, {"9223372036854775808", false, 0}},
                              [](const TagLine& l, int64_t& v) { return l.GetArgInt64(0, v); });
}

TEST(TagLineReaders, Floats) {
    // The two ends of the range differ: a value too small for a float is accepted as zero, one too
    // large is a failure. Words such as "inf" are refused, so no non-finite value comes in this
    // way.
    CheckScalarCases<float>({{"2.5", true, 2.5f},
                             {"-1e3", true, -1000.f},
                             {"1E-2", true, 0.01f},
                             {".5", true, 0.5f},
                             {"5.", true, 5.f},
                             {"+2", true, 2.f},
                             {" 3 ", true, 3.f},
                             {"1e-50", true, 0.f},  // below float range: zero
                             {"1e39", false, 0},    // above float range
                             {"1,5", false, 0},     // the separator is always '.'
                             {"1.5f", false, 0},
                             {"inf", false, 0},
                             {"nan", false, 0},
                             {"-", false, 0},
                             {"", false, 0}},
                            [](const TagLine& l, float& v) { return l.GetArgFloat(0, v); });
}

TEST(TagLineReaders, BoolsAndStrings) {
    // The start of the word decides, so "Yellow" reads as yes and "Nope" as no, but a single "y"
    // or "n" is not enough. "0.5" is a valid false because it starts with 0. A failed read gives
    // false too, so only the return value tells the two apart.
    CheckScalarCases<bool>({{"yes", true, true},
                            {"Yellow", true, true},
                            {"TRUE", true, true},
                            {"10", true, true},
                            {"y", false, false},
                            {"Nope", true, false},
                            {"False", true, false},
                            {"no", true, false},
                            {"0.5", true, false},
                            {"n", false, false},
                            {"2", false, false},
                            {"", false, false}},
                           [](const TagLine& l, bool& v) { return l.GetArgBool(0, v); });
    // One outer pair of double quotes is removed, and only if both are there: a lone quote or a
    // trailing one is content, and so is a quote in the middle.
    CheckScalarCases<std::string>({{"\"quoted\"", true, "quoted"},
                                   {"\"\"", true, ""},
                                   {"\"", true, "\""},
                                   {"a\"", true, "a\""},
                                   {"\"a\"b\"", true, "a\"b"},
                                   {"", true, ""}},
                                  [](const TagLine& l, std::string& v) { return l.GetArgString(0, v); });
}

TEST(TagLineReaders, MissingIndexFailsWithDefaults) {
    const auto owner = LineWith({"1"});
    const TagLine& line = *owner;
    // The line holds one value at index 0, so these are the nearest indices on either side of the
    // valid range.
    for (int index : {-1, 1}) {
        // Each output starts away from its default, so the checks below prove that a failed read
        // overwrites it and does not merely leave it alone.
        std::string s = "x";
        int32_t i = 5;
        uint32_t u = 5;
        int64_t i64 = 5;
        float f = 5;
        bool b = true;
        engine::Vector2 v2(5);
        engine::Vector3 v3(5);
        engine::Color c{5, 5, 5, 5};
        engine::Quaternion q(5, 5, 5, 5);
        EXPECT_FALSE(line.GetArgString(index, s));
        EXPECT_FALSE(line.GetArgInt(index, i));
        EXPECT_FALSE(line.GetArgDword(index, u));
        EXPECT_FALSE(line.GetArgInt64(index, i64));
        EXPECT_FALSE(line.GetArgFloat(index, f));
        EXPECT_FALSE(line.GetArgBool(index, b));
        EXPECT_FALSE(line.GetArgVector2(index, v2));
        EXPECT_FALSE(line.GetArgVector3(index, v3));
        EXPECT_FALSE(line.GetArgColor(index, c, false));
        EXPECT_FALSE(line.GetArgQuaternion(index, q, true));
        EXPECT_EQ(s, "");
        EXPECT_EQ(i, 0);
        EXPECT_EQ(u, 0u);
        EXPECT_EQ(i64, 0);
        EXPECT_EQ(f, 0);
        EXPECT_FALSE(b);
        EXPECT_EQ(v2, engine::Vector2(0));
        EXPECT_EQ(v3, engine::Vector3(0));
        // The defaults are not all zero: a colour falls back to white and a quaternion to the
        // identity rotation, which still work as a tint and an orientation.
        EXPECT_EQ(c, engine::Color::White());
        EXPECT_EQ(q, engine::kIdentityRotation);
    }
    // Two readers the format does not support: always false, output untouched.
    glm::ivec2 pair(3, 4);
    uint16_t word = 9;
    EXPECT_FALSE(line.GetArgInt2(0, pair));
    EXPECT_FALSE(line.GetArgWord(0, word));
    EXPECT_EQ(pair, glm::ivec2(3, 4));
    EXPECT_EQ(word, 9);
}

// [SECTION] Bracketed lists
// Vectors, colours, quaternions.

enum class ListReader { Vector2, Vector3, Color, FloatColor, RawColor, Quaternion, UnitQuaternion };

// Components a reader does not have are filled with 0 by ReadList and by the short initializer
// lists alike, so four values can be compared in each case.
struct ListCase {
    ListReader reader;
    const char* value;
    bool ok;
    std::array<float, 4> expected;  // x y z w, or r g b a
};

std::array<float, 4> ReadList(ListReader reader, const TagLine& line, bool& ok) {
    switch (reader) {
        case ListReader::Vector2: {
            // The outputs start at 9, which no table entry expects, so a component the reader
            // failed to write shows up.
            engine::Vector2 v(9);
            ok = line.GetArgVector2(0, v);
            return {v.x, v.y, 0, 0};
        }
        case ListReader::Vector3: {
            engine::Vector3 v(9);
            ok = line.GetArgVector3(0, v);
            return {v.x, v.y, v.z, 0};
        }
        case ListReader::Color:
        case ListReader::FloatColor:
        case ListReader::RawColor: {
            engine::Color c{9, 9, 9, 9};
            // Only GetArgColor takes the flag. The table shows the difference on "[2 0 0 1]": with
            // it the 2 stays as it is, without it all four components are divided by 255.
            ok = reader == ListReader::RawColor ? line.GetArgRawFloatColor(0, c)
                                                : line.GetArgColor(0, c, reader == ListReader::FloatColor);
            return {c.r, c.g, c.b, c.a};
        }
        case ListReader::Quaternion:
        case ListReader::UnitQuaternion: {
            engine::Quaternion q(9, 9, 9, 9);
            ok = line.GetArgQuaternion(0, q, reader == ListReader::UnitQuaternion);
            // The order is that of the text, with w last, although the constructor above takes w
            // first.
            return {q.x, q.y, q.z, q.w};
        }
    }
    return {};
}

TEST(TagLineReaders, BracketedLists) {
    using R = ListReader;
    // Too few numbers give the reader's default, too many give the first ones, and both return
    // false: "[1]" leaves (0, 0), "[1 2 3]" leaves (1, 2). The rules for numbers differ from the
    // scalar readers: "+2" fails the list here but is fine for GetArgFloat, while "1.5f" fails
    // there and counts as 0 here. Normalizing divides by the length, 2 for "[1 -1 1 -1]". For 3e38
    // the square no longer fits into a float, yet the result must be 0.7071 twice and not zero or
    // NaN.
    const ListCase cases[] = {
        {R::Vector2, "[10 20]", true, {10, 20}},
        {R::Vector2, "(1, 2]", true, {1, 2}},
        {R::Vector2, "[1]", false, {0, 0}},
        {R::Vector2, "[1 2 3]", false, {1, 2}},  // too many: set, yet false
        {R::Vector3, "(1 2)", false, {0, 0, 0}},
        {R::Vector3, "(1 2 3 4)", false, {1, 2, 3}},
        {R::Vector3, "(1.5f, 2, 3)", true, {0, 2, 3}},  // a run that is no number counts as 0
        {R::Vector3, "(-, 2, 3)", true, {0, 2, 3}},
        {R::Vector3, "( 1 ,, 2 ,3 )", true, {1, 2, 3}},
        {R::Vector3, "(1e2 -2.5E-1 .5)", true, {100, -0.25f, 0.5f}},
        {R::Vector3, "(1 x 3)", false, {0, 0, 0}},
        {R::Vector3, "(1 +2 3)", false, {0, 0, 0}},
        {R::Vector3, "1 2 3", false, {0, 0, 0}},
        {R::Vector3, "(1 2 3", false, {0, 0, 0}},
        {R::Vector3, "", false, {0, 0, 0}},
        {R::Color, "[0.5 0.5 0.5 1]", true, {0.5f, 0.5f, 0.5f, 1}},
        {R::Color, "[2 0 0 1]", true, {2 / 255.f, 0, 0, 1 / 255.f}},  // any above 1: all are 0..255
        {R::RawColor, "[255 128 0 255]", true, {1, 128 / 255.f, 0, 1}},
        {R::FloatColor, "[2 0 0 1]", true, {2, 0, 0, 1}},
        {R::Color, "[1 1 1]", false, {1, 1, 1, 1}},
        {R::Color, "[0 0 0 0 0]", false, {0, 0, 0, 0}},
        {R::Quaternion, "[1 2 3 4]", true, {1, 2, 3, 4}},
        {R::UnitQuaternion, "[0 0 0 2]", true, {0, 0, 0, 1}},
        {R::UnitQuaternion, "[1 -1 1 -1]", true, {0.5f, -0.5f, 0.5f, -0.5f}},
        {R::UnitQuaternion, "[3e38 3e38 0 0]", true, {0.70710678f, 0.70710678f, 0, 0}},
        {R::UnitQuaternion, "[0 0 0 0]", true, {0, 0, 0, 1}},  // no direction: identity, never NaN
        {R::Quaternion, "[1 2 3]", false, {0, 0, 0, 1}},
    };
    for (const ListCase& c : cases) {
        // Starts as the wrong answer, so a path that forgot to set it would fail.
        bool ok = !c.ok;
        const std::array<float, 4> got = ReadList(c.reader, *LineWith({c.value}), ok);
        EXPECT_EQ(ok, c.ok) << c.value;
        // The tolerance covers divisions by 255 and normalizing. A NaN component fails as well,
        // since no comparison with it holds.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-4) << c.value << " component " << i;
    }
}

// [SECTION] Writers

TEST(TagLineWriters, ValuesAndPrintedLine) {
    TagLine line("w");
    // The flag wraps the value in double quotes, which become part of the stored string. Without
    // them the printed line would be split into two values when read again.
    line.AddTag("two words", true);
    line.AddTag("raw");
    line.AddTagInt(-12);
    line.AddTagDword(4294967295u);
    line.AddTagFloat(2.5f);
    line.AddTagFloat(1e20f);
    line.AddTagBool(true);
    line.AddTagBool(false);
    line.AddTagVector2({1.5f, -2});
    line.AddTagInt2({1, -2});
    line.AddTagVector3({0, 0.25f, 3});
    line.AddTagInt3({7, 8, 9});
    line.AddTagColor({1, 0.5f, 0, 1});
    // Written as "[1 2 3 4]": w, passed first here, goes to the end.
    line.AddTagQuaternion(engine::Quaternion(4, 1, 2, 3));  // w first in the constructor
    EXPECT_EQ(line.m_tags, (std::vector<std::string>{"\"two words\"", "raw", "-12", "4294967295", "2.5", "1e20", "1",
                                                      "0", "[1.5 -2]", "[1 -2]", "[0 0.25 3]", "[7 8 9]",
                                                      "[1 0.5 0 1]", "[1 2 3 4]"}));
    std::string printed;
    // Name and values are joined by single blanks, with no line end added.
    line.ToString(printed);
    EXPECT_EQ(printed, "w \"two words\" raw -12 4294967295 2.5 1e20 1 0 [1.5 -2] [1 -2] [0 0.25 3] [7 8 9] "
                       "[1 0.5 0 1] [1 2 3 4]");

    std::string text;
    EXPECT_TRUE(line.GetArgString(0, text));
    EXPECT_EQ(text, "two words");
    // GetOrgArg gives the stored string as it is, while GetArgString takes the quotes off.
    EXPECT_EQ(line.GetOrgArg(0), "\"two words\"");
}

TEST(TagLineWriters, NumbersReadBackExactly) {
    // Values that a short or fixed number of digits would spoil: 0.1 and 1/3 have no exact binary
    // form, -0.0 has a sign to lose, and the rest include the largest negative float, the smallest
    // denormal and the smallest normal one.
    const float values[] = {0.1f, -0.0f, 1e20f, -3.4028235e38f, 1e-45f, 1.17549435e-38f, 123456.789f, 1.0f / 3};
    for (float v : values) {
        TagLine line("n");
        line.AddTagFloat(v);
        line.AddTagVector3({v, -v, v});
        line.AddTagColor({v, v, v, v});
        float f = 0;
        engine::Vector3 v3;
        engine::Color c;
        ASSERT_TRUE(line.GetArgFloat(0, f)) << line.m_tags[0];
        ASSERT_TRUE(line.GetArgVector3(1, v3)) << line.m_tags[1];
        // The flag keeps the components unscaled. Without it 1e20, being above 1, would come back
        // divided by 255.
        ASSERT_TRUE(line.GetArgColor(2, c, true)) << line.m_tags[2];
        // Compares bits, because -0.0 == 0.0 is true and would hide a lost sign.
        EXPECT_EQ(std::memcmp(&f, &v, sizeof v), 0) << line.m_tags[0];
        EXPECT_EQ(v3, engine::Vector3(v, -v, v)) << line.m_tags[1];
        EXPECT_EQ(c.a, v) << line.m_tags[2];
    }
}

// [SECTION] Look-ups

constexpr std::string_view kLookupText = R"(R
{
    Title root
    A one
    {
        id a1
        B
        {
            id a1b
        }
    }
    A two
    {
        id a2
        C
        {
            id a2c
        }
    }
    a three
    {
        id a3
    }
}
)";

// The text has three sibling directories that differ by attribute and spelling: A one, A two and a
// three. Each has its own id line, so a test can tell which one a look-up found. B exists only
// below the first and C only below the second, which shows whether a path search goes on to later
// siblings.
class TagFileLookup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(file.LoadFromData(kLookupText), 0); }

    static std::string IdOf(const TagDir* dir) {
        if (!dir) return "null";
        // The fallback for a directory without an id line, such as the root, which is therefore
        // reported as "R".
        std::string id = dir->m_name;
        if (const TagLine* line = dir->GetTag("id")) line->GetArgString(0, id);
        return id;
    }
    TagFile file;
};

TEST_F(TagFileLookup, DirectoryPaths) {
    struct Case {
        std::string_view path;
        // Without a value any attribute will do, including none; with one, a directory that has no
        // attribute does not match.
        std::optional<std::string_view> attr;
        std::string expected;
    };
    // A trailing separator changes nothing, so "A/" with "two" fails although "A" with "TWO"
    // succeeds: there the last, empty step stays on the first A and merely checks its attribute.
    // Both kinds of slash separate levels.
    const Case cases[] = {
        {"", std::nullopt, "R"},
        {"", "x", "null"},  // the root has no attribute
        {"a", std::nullopt, "a1"},
        {"A", "TWO", "a2"},
        {"A", "three", "a3"},
        {"A", "four", "null"},
        {"A/B", std::nullopt, "a1b"},
        {"a\\b", std::nullopt, "a1b"},
        {"A/C", std::nullopt, "null"},  // inner levels take the first A only
        {"A/", std::nullopt, "a1"},
        {"A/", "one", "a1"},
        {"A/", "two", "null"},
        {"A/B", "x", "null"},
        {"R/A", std::nullopt, "null"},  // paths are relative to the root
        {"/A", std::nullopt, "null"},
        {"Z", std::nullopt, "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdOf(file.GetDir(c.path, c.attr)), c.expected) << c.path << " / " << c.attr.value_or("(none)");
    }
}

TEST_F(TagFileLookup, LinePathsAreCaseSensitiveOnlyInTheName) {
    struct Case {
        std::string_view path;
        const char* parentId;  // null: not found
    };
    // Text before the last separator is a directory path, and an empty one means the root. So
    // "/Title" is found, although "/A" is not as a directory. "A/B/" has no line name left and
    // finds nothing.
    const Case cases[] = {
        {"Title", "R"},     {"title", nullptr},    {"/Title", "R"},     {"A/B/id", "a1b"}, {"a\\B/id", "a1b"},
        {"A/B/ID", nullptr}, {"A/B/", nullptr},    {"", nullptr},       {"Z/id", nullptr}, {"A/id", "a1"},
    };
    for (const Case& c : cases) {
        const TagLine* line = file.GetTag(c.path);
        if (!c.parentId) {
            EXPECT_EQ(line, nullptr) << c.path;
        } else {
            // Fatal, since the next line follows the pointer.
            ASSERT_NE(line, nullptr) << c.path;
            EXPECT_EQ(IdOf(line->m_parent), c.parentId) << c.path;
        }
    }
}

TEST_F(TagFileLookup, NextSiblingsOfTheSameName) {
    TagDir* first = file.GetDir("A");
    // The search starts behind the given directory and keeps its name; the optional attribute
    // narrows it, so "THREE" skips the second A.
    TagDir* second = file.GetNextDir(first);
    EXPECT_EQ(IdOf(second), "a2");
    EXPECT_EQ(IdOf(file.GetNextDir(second)), "a3");  // names compare ignoring case
    EXPECT_EQ(IdOf(file.GetNextDir(first, "THREE")), "a3");
    EXPECT_EQ(file.GetNextDir(file.GetDir("a", "three")), nullptr);
    EXPECT_EQ(file.m_root.GetNextDir(file.GetDir("A/B")), nullptr);  // not a child of the root
    // The root has no parent and hence no siblings.
    EXPECT_EQ(file.GetNextDir(&file.m_root), nullptr);

    TagDir* dir = file.GetDir("A");
    TagLine* a = dir->AddLine("k");
    dir->AddLine("other");
    // Found as the next "k" below: stepping to the next line ignores case, although GetTag does
    // not.
    TagLine* b = dir->AddLine("K");
    // The line lives in A, not in the root, so the file's version goes by the node's own parent.
    // The directory's version, tried at the end, looks among its own children and gives null for
    // the same line.
    EXPECT_EQ(file.GetNextTag(a), b);
    EXPECT_EQ(file.GetNextTag(b), nullptr);
    TagLine loose("k");
    EXPECT_EQ(file.GetNextTag(&loose), nullptr);
    EXPECT_EQ(file.m_root.GetNextTag(a), nullptr);
}

// [SECTION] Tree building

TEST(TagDirBuilding, AddAndRemoveKeepTheListsInStep) {
    // AddLine and AddDir return plain pointers to nodes that the directory owns, so they can be
    // chained but must not be deleted.
    TagDir root("Root");
    TagLine* first = root.AddLine("first");
    TagDir* sub = root.AddDir("Sub", "att");
    TagDir* plain = root.AddDir("Plain");
    TagLine* last = root.AddLine("last");
    sub->AddLine("inner")->AddTagInt(3);
    EXPECT_EQ(Describe(root), "Root{first Sub(att){inner<3>} Plain{} last}");
    ExpectConsistent(root);

    // Only the directory's own children are removed, by identity, not by name.
    TagLine strangerLine("first");
    TagDir strangerDir("Sub");
    root.RemoveLine(&strangerLine);
    root.RemoveDir(&strangerDir);
    // A descendant that is not a direct child counts as a stranger too, so Sub keeps its line.
    root.RemoveLine(sub->GetTag("inner"));
    EXPECT_EQ(Describe(root), "Root{first Sub(att){inner<3>} Plain{} last}");

    // From here on first and sub point to destroyed nodes; the tests below use just the two that
    // remain.
    root.RemoveLine(first);
    root.RemoveDir(sub);
    EXPECT_EQ(Describe(root), "Root{Plain{} last}");
    ExpectConsistent(root);
    // Removing neighbours did not move the other nodes: pointers handed out earlier stay valid.
    EXPECT_EQ(root.GetDir("plain"), plain);
    EXPECT_EQ(root.GetTag("last"), last);

    root.Clear();
    EXPECT_EQ(Describe(root), "Root{}");
}

// [SECTION] Sources and robustness
// Files, resources, deep nesting and regression inputs.

TEST(TagFileSources, FileResourceAndAsset) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "tagfile_sources.tag";
    {
        // Binary mode keeps the line ends as written on every platform. The inner block closes the
        // file before it is loaded.
        std::ofstream out(path, std::ios::binary);
        out << kWorkedExample;
    }
    TagFile file;
    EXPECT_EQ(file.Load(path.string()), 0);
    EXPECT_EQ(file.m_root.m_name, "Settings");
    // Nothing to read leaves the tree as it was.
    EXPECT_EQ(file.Load((path.parent_path() / "no_such_file.tag").string()), 1);
    EXPECT_EQ(file.Load(path.parent_path().string()), 1);  // a directory
    // The cast picks the overload that takes the text itself by pointer, not the one that takes a
    // resource name.
    EXPECT_EQ(file.AssetLoad(static_cast<const std::string*>(nullptr)), 1);
    // title, speed, enabled, offset and tint from the first load are still there after three
    // failed ones.
    EXPECT_EQ(file.m_root.m_lines.size(), 5u);
    std::filesystem::remove(path);

    // The resource folder is shared by the whole process, so it is put back at the end for later
    // tests.
    const std::string savedFolder = engine::Assets::Folder();
    const std::filesystem::path resources = std::filesystem::path(::testing::TempDir()) / "tagfile_resources";
    std::filesystem::create_directories(resources / "Text/Eng");
    {
        std::ofstream out(resources / "Text/Eng/Menu.txt", std::ios::binary);
        out << "Menu\n{\nMB_OK \"OK\"\n}\n";
    }
    engine::Assets::SetFolder(resources.string());
    EXPECT_EQ(file.AssetLoad("Text/Eng/Other"), 1);
    // Resource names are relative to the folder and carry no extension; this one finds Menu.txt.
    EXPECT_EQ(file.AssetLoad("Text/Eng/Menu"), 0);
    EXPECT_EQ(Describe(file.m_root), "Menu(main){MB_OK<OK>}");  // the header has no attribute: "main" stays
    engine::Assets::SetFolder(savedFolder);
    std::filesystem::remove_all(resources);

    const std::string asset = "Asset\n{\nk v\n}\n";
    // Here the string is parsed as the content, not looked up as a name.
    EXPECT_EQ(file.AssetLoad(&asset), 0);
    EXPECT_EQ(Describe(file.m_root), "Asset(main){k<v>}");
}

TEST(TagFileRobustness, DeepNestingNeitherOverflowsNorLeaks) {
    // Deep enough that one stack frame per level, in parsing or in destroying the tree, would be
    // likely to exhaust the stack.
    constexpr int kDepth = 200000;
    std::string open;
    for (int i = 0; i < kDepth; ++i) open += "D\n{\n";
    std::string closed = "R\n{\n" + open + "x 1\n";
    // One brace more than kDepth, because the root's block needs closing too.
    for (int i = 0; i <= kDepth; ++i) closed += "}\n";

    // The first text ends with its blocks open, the second closes them; both must give the same
    // tree. The file is destroyed at the end of each round, so tearing down the deep tree is
    // tested as well.
    for (const std::string& text : {"R\n{\n" + open + "x 1\n", closed}) {
        TagFile file;
        ASSERT_EQ(file.LoadFromData(text), 0);
        const TagDir* dir = &file.m_root;
        int depth = 0;
        // Walks down in a loop, since a recursive helper would need one stack frame per level
        // itself.
        while (!dir->m_dirs.empty()) {
            dir = dir->m_dirs.front().get();
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        ASSERT_EQ(dir->m_lines.size(), 1u);
        EXPECT_EQ(dir->m_lines[0]->m_name, "x");
    }
}

// Inputs that once broke the parser or its fuzz target; each must load without harm.
TEST(TagFileRobustness, RegressionInputs) {
    // Built from a source path set at compile time, so the test does not depend on the directory
    // it is started from.
    const std::filesystem::path dir = std::filesystem::path(POMVANDER_SOURCE_DIR) / "tests/core/data/tagfile_regressions";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++seen;
        TagFile file;
        const int status = file.Load(entry.path().string());
        // Either status is fine, since the inputs may be well-formed or not; what counts is that
        // loading ends and leaves a consistent tree.
        EXPECT_TRUE(status == 0 || status == 1) << entry.path();
        ExpectConsistent(file.m_root);
        // Directories still to visit. The order does not matter, because each value is checked on
        // its own.
        std::vector<const TagDir*> pending{&file.m_root};
        while (!pending.empty()) {
            const TagDir* d = pending.back();
            pending.pop_back();
            for (const auto& sub : d->m_dirs) pending.push_back(sub.get());
            for (const auto& line : d->m_lines) {
                // Each value goes through several readers whatever its type, so they also meet
                // text that was not meant for them. Their return values are ignored.
                for (int i = 0; i < static_cast<int>(line->m_tags.size()); ++i) {
                    float f = 0;
                    engine::Vector3 v;
                    engine::Color c;
                    engine::Quaternion q;
                    line->GetArgFloat(i, f);
                    line->GetArgVector3(i, v);
                    line->GetArgColor(i, c, false);
                    line->GetArgQuaternion(i, q, true);
                    // Normalizing a quaternion of length zero would divide zero by zero; the
                    // reader has to give the identity rotation instead.
                    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w)) << entry.path();
                }
            }
        }
    }
    // An empty directory would otherwise pass without having tested anything.
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace Zv
