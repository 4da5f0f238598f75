// Tag file grammar, tree and look-ups. Typed readers and writers are in TagFileValues.cpp.
// Sections, each opening with a "// [SECTION] " line: Text helpers, Parsing, Tree building and look-ups, Documents.
#include "core/TagFile.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/Log.h"
#include "engine/Assets.h"

namespace Zv {
namespace {

// A null character ends a line too, so nulls inside or after the text act as line breaks.
bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters fold: names are ASCII by grammar, and attributes in other scripts compare exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// A directory without an attribute matches no attr, not even an empty one.
bool AttributeMatches(const std::optional<std::string>& attribute, std::string_view attr) {
    return attribute && EqualsIgnoreCase(*attribute, attr);
}

// The tokenizer proper, on text that is already cleaned (non-empty, no outer white space).
void TokenizeCleaned(std::string_view s, std::vector<std::string_view>& tokens) {
    // The tokens are views into s, so the text must outlive them. Non-empty input yields at least
    // one token, which lets callers use tokens.front(). For example, a "b c" (1, 2) gives the
    // three tokens a, b c and (1, 2): quotes are dropped, brackets are kept.
    tokens.clear();
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            // The same quote character closes the token and there are no escapes, so a double
            // quote can stand inside single quotes and the reverse. Without a closing quote the
            // token takes the rest of the line.
            const size_t close = s.find(c, i + 1);
            if (close == std::string_view::npos) {
                tokens.push_back(s.substr(i + 1));
                i = n;
            } else {
                tokens.push_back(s.substr(i + 1, close - i - 1));
                i = close + 1;
            }
        } else if (c == '(' || c == '[') {
            // The first closing bracket of the same kind ends the token, as nesting is not
            // counted: ((1) 2) splits into ((1) and 2).
            const size_t close = s.find(c == '(' ? ')' : ']', i + 1);
            if (close == std::string_view::npos) {
                tokens.push_back(s.substr(i));
                i = n;
            } else {
                tokens.push_back(s.substr(i, close - i + 1));
                i = close + 1;
            }
        } else {
            // A plain word ends only at white space, so a quote or bracket in the middle of it is
            // an ordinary character.
            size_t end = i + 1;
            while (end < n && !TagNode::IsWhiteSpace(s[end])) ++end;
            tokens.push_back(s.substr(i, end - i));
            i = end;
        }
        while (i < n && TagNode::IsWhiteSpace(s[i])) ++i;
    }
}

// Needs at least one token. Tags are appended, so the line must come in with an empty m_tags. The
// views are copied into strings here, which lets the line outlive the text it came from.
void FillLine(TagLine& line, const std::vector<std::string_view>& tokens) {
    line.m_name.assign(tokens.front());
    line.m_tags.reserve(tokens.size() - 1);
    for (size_t i = 1; i < tokens.size(); ++i) line.m_tags.emplace_back(tokens[i]);
}

// Header and opening brace of a directory (the first three steps of reading one).
bool ParseHeader(TagDir& dir, std::string_view& buffer, std::vector<std::string_view>& tokens) {
    // The header has to be on the first line of buffer; a blank or comment line there fails. On
    // success buffer stands after the line with the opening brace.
    const std::string_view header = TagNode::CleanString(TagNode::GetLine(buffer));
    if (header.empty()) return false;
    TokenizeCleaned(header, tokens);
    // A header is a name and at most one attribute, so an attribute with spaces needs quotes: Item
    // "big sword" passes, Item big sword has three tokens and fails.
    if (tokens.size() > 2 || !TagNode::IsValidTagName(tokens.front())) return false;
    dir.m_name.assign(tokens.front());
    // An attribute written as "" is present but empty, which differs from having none.
    if (tokens.size() == 2) dir.m_attribute.emplace(tokens[1]);
    while (!buffer.empty()) {
        const std::string_view cleaned = TagNode::CleanString(TagNode::GetLine(buffer));
        // Blank and comment lines before the brace are skipped. Only the first character of the
        // brace line is tested, and the whole line is already consumed.
        if (!cleaned.empty()) return cleaned.front() == '{';
    }
    return false;
}

// m_dirs owns the child and m_nodes holds a plain pointer to it, taken before the move empties
// child. The caller sets m_parent.
void Adopt(TagDir& parent, std::unique_ptr<TagDir> child) {
    parent.m_nodes.push_back(child.get());
    parent.m_dirs.push_back(std::move(child));
}

// An empty file gives an empty string, not nullopt, so it counts as read and then fails in Parse
// for want of a header.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string text;
    char chunk[1 << 16];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;  // a directory opens but cannot be read
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace

// [SECTION] Text helpers

bool TagNode::IsValidTagName(std::string_view tag) {
    // all_of is true for an empty range, so the empty name is refused separately.
    if (tag.empty()) return false;
    return std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Takes one line off the front of buffer together with the whole run of line ends after it, so CR
// LF counts once and following empty lines vanish. An empty result from a non-empty buffer
// therefore means that it began with line ends. At least one character is consumed from a
// non-empty buffer, which is what ends the callers' loops. usedAppend receives the consumed text
// with its line ends.
std::string_view TagNode::GetLine(std::string_view& buffer, std::string* usedAppend) {
    size_t end = 0;
    while (end < buffer.size() && !IsLineEnd(buffer[end])) ++end;
    size_t consumed = end;
    while (consumed < buffer.size() && IsLineEnd(buffer[consumed])) ++consumed;
    const std::string_view line = buffer.substr(0, end);
    if (usedAppend) usedAppend->append(buffer.substr(0, consumed));
    buffer.remove_prefix(consumed);
    return line;
}

// Cuts the comment and the outer white space, returning a view into str. Only double quotes shield
// # and //: a "x#y" stays whole, while a 'x#y' is cut to a 'x. An unclosed double quote shields
// everything up to the end of the line.
std::string_view TagNode::CleanString(std::string_view str) {
    size_t begin = 0;
    while (begin < str.size() && IsWhiteSpace(str[begin])) ++begin;
    size_t end = str.size();
    bool quoted = false;
    for (size_t i = begin; i < str.size(); ++i) {
        const char c = str[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '#' || (c == '/' && i + 1 < str.size() && str[i + 1] == '/'))) {
            end = i;
            break;
        }
    }
    while (end > begin && IsWhiteSpace(str[end - 1])) --end;
    return str.substr(begin, end - begin);
}

// The tokens are copied to strings, so they do not depend on str afterwards. A blank or comment
// line returns false and leaves tokens empty.
bool TagNode::TokenizeLine(std::string_view str, std::vector<std::string>& tokens) {
    tokens.clear();
    const std::string_view cleaned = CleanString(str);
    if (cleaned.empty()) return false;
    std::vector<std::string_view> views;
    TokenizeCleaned(cleaned, views);
    tokens.assign(views.begin(), views.end());
    return true;
}

// Only looks ahead and consumes nothing. The first character that is not white space decides, so a
// comment line ahead of the brace gives false.
bool TagNode::FindBeginBracket(std::string_view buffer) {
    for (const char c : buffer) {
        if (!IsWhiteSpace(c)) return c == '{';
    }
    return false;
}

// Both fields are cleared first, so a line that fails to parse ends up empty instead of keeping
// its old content.
bool TagLine::ParseFromLine(std::string_view line) {
    m_tags.clear();
    m_name.clear();
    const std::string_view cleaned = CleanString(line);
    if (cleaned.empty()) return false;
    std::vector<std::string_view> tokens;
    TokenizeCleaned(cleaned, tokens);
    FillLine(*this, tokens);
    return true;
}

// [SECTION] Parsing

// Nested directories are read with an explicit stack rather than by recursion, so that a
// text of a million nested headers cannot overflow the call stack.
bool TagDir::ParseRecursive(std::string_view& buffer) {
    // One token list is reused for all lines and headers; its views are valid only until the next
    // tokenizing call refills it.
    std::vector<std::string_view> tokens;
    if (!ParseHeader(*this, buffer, tokens)) return false;

    // Sub-directories still being read, innermost last. Each joins its parent only once its
    // block is complete, so a fault drops the unfinished ones.
    std::vector<std::unique_ptr<TagDir>> open;
    // The directory that receives the next line: this one, or the last entry of open.
    TagDir* current = this;
    while (!buffer.empty()) {
        // Kept so that the line can be read a second time if it turns out to be a header.
        const std::string_view lineStart = buffer;
        const std::string_view cleaned = CleanString(GetLine(buffer));
        if (cleaned.empty()) continue;
        if (cleaned.front() == '}') {
            // This brace closes the directory the call started with; whatever follows its line
            // stays unread in buffer.
            if (open.empty()) return true;
            std::unique_ptr<TagDir> done = std::move(open.back());
            open.pop_back();
            // The parent is still alive at this point, as it is either this directory or an entry
            // further down in open.
            current = done->m_parent;
            Adopt(*current, std::move(done));
            continue;
        }
        TokenizeCleaned(cleaned, tokens);
        // The text after a line decides what the line is. Size 3 followed by an opening brace is a
        // directory Size with attribute 3; followed by anything else it is a line Size with one
        // tag. A line whose first token is not a valid name is kept as a line.
        if (IsValidTagName(tokens.front()) && FindBeginBracket(buffer)) {
            auto dir = std::make_unique<TagDir>();
            dir->m_parent = current;
            buffer = lineStart;  // the sub-directory reads its own header
            // Fails when the header has more than one attribute, and that ends the whole parse.
            // Lines and finished blocks that this directory already holds remain in it.
            if (!ParseHeader(*dir, buffer, tokens)) return false;
            // The pointer is taken before the move and stays good when open grows, because the
            // directory itself does not move on the heap.
            current = dir.get();
            open.push_back(std::move(dir));
            continue;
        }
        auto line = std::make_unique<TagLine>();
        line->m_parent = current;
        FillLine(*line, tokens);
        // m_nodes keeps lines and directories together in text order, while m_lines owns the line.
        // A directory joins when its block closes, which keeps the order, since its parent
        // receives nothing in between.
        current->m_nodes.push_back(line.get());
        current->m_lines.push_back(std::move(line));
    }
    // The text ended inside blocks: each open one is complete as read.
    while (!open.empty()) {
        // Innermost first, so that each directory is handed to a parent that is still held.
        std::unique_ptr<TagDir> done = std::move(open.back());
        open.pop_back();
        TagDir* parent = done->m_parent;
        Adopt(*parent, std::move(done));
    }
    return true;
}

// [SECTION] Tree building and look-ups

TagDir::~TagDir() { Clear(); }

// Releases sub-trees level by level instead of through nested destructors, for the same
// reason the parser keeps its own stack.
void TagDir::Clear() {
    std::vector<std::unique_ptr<TagDir>> doomed = std::move(m_dirs);
    m_dirs.clear();
    m_lines.clear();
    m_nodes.clear();
    while (!doomed.empty()) {
        std::unique_ptr<TagDir> dir = std::move(doomed.back());
        doomed.pop_back();
        // The children are lifted out before dir is destroyed at the end of this pass, so its
        // destructor finds no sub-tree to descend into.
        for (auto& sub : dir->m_dirs) doomed.push_back(std::move(sub));
        // The entries just moved from are null. The destructor of dir runs Clear again, which
        // would dereference them if they stayed.
        dir->m_dirs.clear();
    }
}

TagLine* TagDir::AddLine(std::string_view lineStr) {
    auto line = std::make_unique<TagLine>(std::string(lineStr));
    line->m_parent = this;
    m_nodes.push_back(line.get());
    m_lines.push_back(std::move(line));
    // The pointer stays valid while m_lines grows, until the line is removed or the directory is
    // cleared.
    return m_lines.back().get();
}

TagDir* TagDir::AddDir(std::string_view dirStr) {
    auto dir = std::make_unique<TagDir>(std::string(dirStr));
    dir->m_parent = this;
    Adopt(*this, std::move(dir));
    return m_dirs.back().get();
}

TagDir* TagDir::AddDir(std::string_view dirStr, std::string_view dirAtt) {
    TagDir* dir = AddDir(dirStr);
    // Sets an attribute even when dirAtt is empty, so the directory then matches an empty attr.
    dir->m_attribute.emplace(dirAtt);
    return dir;
}

// Finds the line by address among this directory's own lines; sub-directories are not searched,
// and an unknown pointer changes nothing.
void TagDir::RemoveLine(const TagLine* pLine) {
    const auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const auto& l) { return l.get() == pLine; });
    if (it == m_lines.end()) return;
    // The plain pointer goes first, because erasing the owner destroys the line and leaves pLine
    // dangling.
    std::erase(m_nodes, static_cast<const TagNode*>(pLine));
    m_lines.erase(it);
}

// Destroys the directory with its whole sub-tree, so pointers to anything below pDir dangle
// afterwards.
void TagDir::RemoveDir(const TagDir* pDir) {
    const auto it = std::find_if(m_dirs.begin(), m_dirs.end(), [&](const auto& d) { return d.get() == pDir; });
    if (it == m_dirs.end()) return;
    std::erase(m_nodes, static_cast<const TagNode*>(pDir));
    m_dirs.erase(it);
}

// Returns the first line with exactly this name, case included; GetNextTag continues from it.
const TagLine* TagDir::GetTag(std::string_view name) const {
    for (const auto& line : m_lines) {
        if (line->m_name == name) return line.get();
    }
    return nullptr;
}

TagLine* TagDir::GetTag(std::string_view name) {
    return const_cast<TagLine*>(std::as_const(*this).GetTag(name));
}

// Unlike GetTag, names compare ignoring case here, as they do for directories.
const TagLine* TagDir::GetNextTag(const TagLine* last) const {
    if (!last) return nullptr;
    // Compares addresses only, so last is not read until it is known to be in this list. Each call
    // searches from the front again.
    auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const auto& l) { return l.get() == last; });
    if (it == m_lines.end()) return nullptr;
    for (++it; it != m_lines.end(); ++it) {
        if (EqualsIgnoreCase((*it)->m_name, last->m_name)) return it->get();
    }
    return nullptr;
}

TagLine* TagDir::GetNextTag(const TagLine* last) {
    return const_cast<TagLine*>(std::as_const(*this).GetNextTag(last));
}

// Walks the path one segment per pass, with either slash as separator. For A/B it steps into the
// first A and then looks for B among that directory's children. An empty path means this
// directory, and attr applies only to the end of the path.
const TagDir* TagDir::GetDir(std::string_view path, std::optional<std::string_view> attr) const {
    const TagDir* dir = this;
    for (;;) {
        if (path.empty()) {
            if (!attr) return dir;
            // Also reached by a path with a trailing separator. A/ with an attr tests only the
            // first A, whereas A without the slash goes on to later directories of that name until
            // one matches.
            return AttributeMatches(dir->m_attribute, *attr) ? dir : nullptr;
        }
        const size_t sep = path.find_first_of("/\\");
        const std::string_view segment = path.substr(0, sep);
        if (sep == std::string_view::npos) {
            for (const auto& sub : dir->m_dirs) {
                if (EqualsIgnoreCase(sub->m_name, segment) && (!attr || AttributeMatches(sub->m_attribute, *attr))) {
                    return sub.get();
                }
            }
            return nullptr;
        }
        // Inner levels take the first directory of that name, with no attribute test.
        const auto next = std::find_if(dir->m_dirs.begin(), dir->m_dirs.end(),
                                       [&](const auto& sub) { return EqualsIgnoreCase(sub->m_name, segment); });
        // There is no way back: if the first A has no B, a second A is not tried.
        if (next == dir->m_dirs.end()) return nullptr;
        dir = next->get();
        path.remove_prefix(sep + 1);
    }
}

TagDir* TagDir::GetDir(std::string_view path, std::optional<std::string_view> attr) {
    return const_cast<TagDir*>(std::as_const(*this).GetDir(path, attr));
}

const TagDir* TagDir::GetNextDir(const TagDir* last, std::optional<std::string_view> attr) const {
    // Reads last, so it must still exist, unlike in GetNextTag where an unknown address is merely
    // not found.
    if (!last || last->m_parent != this) return nullptr;
    auto it = std::find_if(m_dirs.begin(), m_dirs.end(), [&](const auto& d) { return d.get() == last; });
    if (it == m_dirs.end()) return nullptr;
    for (++it; it != m_dirs.end(); ++it) {
        // The name comes from last, but attr comes from the caller; last itself need not match
        // attr.
        if (EqualsIgnoreCase((*it)->m_name, last->m_name) && (!attr || AttributeMatches((*it)->m_attribute, *attr))) {
            return it->get();
        }
    }
    return nullptr;
}

TagDir* TagDir::GetNextDir(const TagDir* last, std::optional<std::string_view> attr) {
    return const_cast<TagDir*>(std::as_const(*this).GetNextDir(last, attr));
}

// [SECTION] Documents

int TagFile::Load(const std::string& fileName, bool, bool) {
    // Returns 0 on success and 1 on failure, like the other loaders. When the file cannot be read,
    // the tree from an earlier load stays as it was, since only Parse clears it.
    const std::optional<std::string> text = ReadWholeFile(fileName);
    if (!text) {
        engine::Log::Warning("TagFile: cannot read " + fileName);
        return 1;
    }
    return Parse(*text, fileName);
}

int TagFile::AssetLoad(std::string_view fileName, bool, bool) {
    const std::optional<std::string> text = engine::Assets::LoadText(fileName);
    if (!text) {
        engine::Log::Warning("TagFile: no resource " + std::string(fileName));
        return 1;
    }
    return Parse(*text, fileName);
}

int TagFile::AssetLoad(const std::string* file, bool, bool) {
    if (!file) {
        engine::Log::Warning("TagFile: missing text asset");
        return 1;
    }
    return Parse(*file, "text asset");
}

int TagFile::LoadFromData(std::string_view data, bool, bool) { return Parse(data, "data"); }

int TagFile::Parse(std::string_view text, std::string_view source) {
    // Editors on some systems start UTF-8 files with a byte-order mark; it is not part of the header.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Pointers into the previous tree dangle from here on, even if the new text turns out to be
    // invalid.
    m_root.Clear();
    m_root.m_parent = nullptr;
    // After a fault the root can still hold what was read before it, so callers have to go by the
    // return value and not by whether the tree is empty.
    if (m_root.ParseRecursive(text)) return 0;
    engine::Log::Warning("TagFile: " + std::string(source) + " is not a valid tag file text");
    return 1;
}

TagDir* TagFile::GetNextDir(const TagDir* last, std::optional<std::string_view> attr) const {
    // The root has no parent and therefore no next directory.
    if (!last || !last->m_parent) return nullptr;
    return last->m_parent->GetNextDir(last, attr);
}

const TagLine* TagFile::GetTag(std::string_view path) const {
    if (path.empty() || path.back() == '/' || path.back() == '\\') return nullptr;
    // Splits at the last separator: A/B/x looks up directory A/B below the root and then tag x in
    // it. Directory names ignore case, the tag name does not. The path leaves out the root's own
    // name, and /x finds x in the root because the part before the slash is empty.
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos) return m_root.GetTag(path);
    const TagDir* dir = m_root.GetDir(path.substr(0, sep));
    return dir ? dir->GetTag(path.substr(sep + 1)) : nullptr;
}

TagLine* TagFile::GetTag(std::string_view path) {
    return const_cast<TagLine*>(std::as_const(*this).GetTag(path));
}

TagLine* TagFile::GetNextTag(const TagLine* last) const {
    if (!last || !last->m_parent) return nullptr;
    // Asks the line's own parent, so last may come from any depth of the tree.
    return last->m_parent->GetNextTag(last);
}

}  // namespace Zv
