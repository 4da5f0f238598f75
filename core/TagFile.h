#pragma once
// The framework's hierarchical text configuration ("tag file"): one named directory that holds
// lines (a name and zero or more values) and nested directories, written one item per line
// with braces on lines of their own:
//
//     Settings main          <- root header: a name and an optional attribute
//     {
//         speed  2.5         <- a line named speed with one value
//         Level hard         <- a sub-directory header, because the next thing is "{"
//         {
//             name "Second"
//         }
//     }
//
// Text is UTF-8. Every character with a meaning in the syntax is ASCII, so multi-byte characters
// are ordinary content. Numbers are read and written with "." as decimal separator whatever the
// process locale. Parsing never throws; readers report false and lookups return null.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Zv {

class TagDir;

enum class TagNodeType : int32_t {
    TYPE_TAGLINE = 0,
    TYPE_TAGDIR = 1,
};

/// Common base of lines and directories. Nodes are owned by their directory and never copied,
/// so the parent links stay valid for the life of the tree.
class TagNode {
public:
    TagNodeType m_type;
    std::string m_name;
    /// The directory that holds this node (not owned); null for a root and a node on its own.
    TagDir* m_parent = nullptr;

    TagNode(const TagNode&) = delete;
    TagNode& operator=(const TagNode&) = delete;

    /// Tab, space and every code from 0 to 30 (line breaks included, 31 not).
    static bool IsWhiteSpace(char chr) {
        const auto c = static_cast<unsigned char>(chr);
        return c <= 30 || c == 32;
    }
    /// Non-empty and only ASCII letters, digits, '-' and '_'.
    static bool IsValidTagName(std::string_view tag);
    /// Characters of a number inside a bracketed list: digits, '-', '.', 'E', 'e' and 'f'.
    static bool IsFloatChar(char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'E' || c == 'e' || c == 'f';
    }
    static bool IsIntChar(char) { return true; }

    /// Removes the first line and the run of line feeds, carriage returns and NULs after it from
    /// the front of `buffer`; appends all of that to `usedAppend` when given. Returns the line
    /// without terminators, a view into the buffer's text.
    static std::string_view GetLine(std::string_view& buffer, std::string* usedAppend = nullptr);
    /// `str` without leading and trailing white space and without a comment ('#' or "//" outside
    /// double quotes). A view into `str`.
    static std::string_view CleanString(std::string_view str);
    /// Splits the cleaned `str` into raw tokens; false when nothing is left after cleaning.
    static bool TokenizeLine(std::string_view str, std::vector<std::string>& tokens);
    /// True when the first non-white-space character of `buffer` is '{'.
    static bool FindBeginBracket(std::string_view buffer);

protected:
    TagNode(TagNodeType type, std::string name) : m_type(type), m_name(std::move(name)) {}
    ~TagNode() = default;  // never deleted through the base
};

/// A name followed by values, kept as the raw tokens of the text.
class TagLine : public TagNode {
public:
    /// The values in order; the name is not among them.
    std::vector<std::string> m_tags;

    explicit TagLine(std::string name = {}) : TagNode(TagNodeType::TYPE_TAGLINE, std::move(name)) {}

    /// Replaces name and values by the tokens of `line`; false (and both empty) when it has none.
    bool ParseFromLine(std::string_view line);
    /// Empties the values; the name stays.
    void Clear() { m_tags.clear(); }
    /// The raw value at `argc`, which must be a valid index.
    const std::string& GetOrgArg(int argc) const;
    /// The name, then " " and the raw value for each value. Values are not re-quoted.
    void ToString(std::string& outStr) const;

    // Typed readers: `argc` is the 0-based value index. Each sets `ret` to its default first
    // (0, false, empty, zero vector, white, identity) and returns false when the value is
    // missing or does not read, leaving the default in place.

    /// The value without a surrounding pair of double quotes.
    bool GetArgString(int argc, std::string& ret) const;
    /// A whole decimal integer, optional sign and surrounding white space.
    bool GetArgInt(int argc, int32_t& ret) const;
    bool GetArgDword(int argc, uint32_t& ret) const;
    bool GetArgInt64(int argc, int64_t& ret) const;
    /// A whole decimal number with optional sign, point and exponent; no inf or nan.
    bool GetArgFloat(int argc, float& ret) const;
    /// TRUE/YES (any case) or a first character 1 or Y read true; FALSE/NO or 0 or N read false.
    bool GetArgBool(int argc, bool& ret) const;
    /// "(x y)" or "[x, y]"; a list with too many components sets the output and returns false.
    bool GetArgVector2(int argc, engine::Vector2& ret) const;
    bool GetArgVector3(int argc, engine::Vector3& ret) const;
    /// "[r g b a]"; unless `bForceFloat`, a list with any component above 1 is taken as 0..255.
    bool GetArgColor(int argc, engine::Color& ret, bool bForceFloat) const;
    bool GetArgRawFloatColor(int argc, engine::Color& ret) const { return GetArgColor(argc, ret, false); }
    /// "[x y z w]", optionally scaled to unit length.
    bool GetArgQuaternion(int argc, engine::Quaternion& ret, bool bNormalized) const;
    /// Not supported by the format: always false, `ret` untouched.
    bool GetArgInt2(int argc, glm::ivec2& ret) const;
    bool GetArgWord(int argc, uint16_t& ret) const;

    // Writers, each appending one value that the matching reader reads back exactly.

    /// Appends `tag`, wrapped in double quotes when `bAddQuotes` (nothing is escaped).
    void AddTag(std::string_view tag, bool bAddQuotes = false);
    void AddTagInt(int32_t value);
    void AddTagDword(uint32_t value);
    /// The shortest text that reads back to the same float.
    void AddTagFloat(float value);
    /// "1" or "0".
    void AddTagBool(bool value);
    void AddTagVector2(const engine::Vector2& vec);
    void AddTagInt2(const glm::ivec2& vec);
    void AddTagVector3(const engine::Vector3& vec);
    void AddTagInt3(const glm::ivec3& vec);
    void AddTagColor(const engine::Color& color);
    void AddTagQuaternion(const engine::Quaternion& quat);
};

/// A named directory with an optional attribute; owns its lines and sub-directories.
class TagDir : public TagNode {
public:
    /// The optional second word of the header.
    std::optional<std::string> m_attribute;
    std::vector<std::unique_ptr<TagLine>> m_lines;
    std::vector<std::unique_ptr<TagDir>> m_dirs;
    /// Every child, lines and directories interleaved in text order (not owning).
    std::vector<TagNode*> m_nodes;

    explicit TagDir(std::string name = {}) : TagNode(TagNodeType::TYPE_TAGDIR, std::move(name)) {}
    TagDir(std::string name, std::string attribute)
        : TagNode(TagNodeType::TYPE_TAGDIR, std::move(name)), m_attribute(std::move(attribute)) {}
    ~TagDir();

    /// Reads one directory, header and block, from the front of `buffer` and removes what it read.
    /// False on a grammar fault; what was read before the fault stays in the tree.
    bool ParseRecursive(std::string_view& buffer);
    /// Removes and releases every child; name and attribute stay.
    void Clear();

    TagLine* AddLine(std::string_view lineStr);
    TagDir* AddDir(std::string_view dirStr);
    TagDir* AddDir(std::string_view dirStr, std::string_view dirAtt);
    /// Releases the child when it is one of this directory's own; otherwise nothing.
    void RemoveLine(const TagLine* pLine);
    void RemoveDir(const TagDir* pDir);

    /// This directory's first own line named exactly `name` (case-sensitive).
    const TagLine* GetTag(std::string_view name) const;
    TagLine* GetTag(std::string_view name);
    /// The next own line after `last` with the same name ignoring case.
    const TagLine* GetNextTag(const TagLine* last) const;
    TagLine* GetNextTag(const TagLine* last);
    /// The directory at the relative `path` ("A/B" or "A\B", names ignoring case); the last
    /// level must have the attribute `attr` (ignoring case) when one is given.
    const TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt) const;
    TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt);
    /// The next sub-directory after `last` with the same name ignoring case, and the attribute
    /// `attr` when one is given.
    const TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt) const;
    TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt);
};

/// A tag file document. Loads return 0 when the text parsed and 1 when it did not or when
/// there was nothing to read (with one warning line in the log); a failed parse keeps what was
/// read before the fault, a missing source leaves the tree as it was.
class TagFile {
public:
    /// Replaced by each load: name and children from the text; the attribute only when the
    /// header has one.
    TagDir m_root{"TagFile"};
    std::string m_name;

    // Every load takes bOkToFail and bAbsolute; nothing depends on them.

    /// The file at a file-system path.
    int Load(const std::string& fileName, bool bOkToFail = false, bool bAbsolute = false);
    /// The packaged text resource at a resource path ("Text/Eng/Menu", see engine::Assets).
    int AssetLoad(std::string_view fileName, bool bOkToFail = false, bool bAbsolute = false);
    /// The text of an already loaded packaged asset; null means a missing asset.
    int AssetLoad(const std::string* file, bool bOkToFail = false, bool bAbsolute = false);
    /// Text from memory, e.g. a download.
    int LoadFromData(std::string_view data, bool bOkToFail = false, bool bAbsolute = false);

    const TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt) const {
        return m_root.GetDir(path, attr);
    }
    TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt) {
        return m_root.GetDir(path, attr);
    }
    /// The sibling after `last` in its own directory (see TagDir::GetNextDir).
    TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt) const;
    /// The line at "dir/sub/name"; a path without separator names a root line.
    const TagLine* GetTag(std::string_view path) const;
    TagLine* GetTag(std::string_view path);
    /// The sibling after `last` in its own directory (see TagDir::GetNextTag).
    TagLine* GetNextTag(const TagLine* last) const;

private:
    int Parse(std::string_view text, std::string_view source);
};

}  // namespace Zv
